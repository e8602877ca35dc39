// Silent playback of a local video file into a fixed-size picture that the UI thread takes each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Texture;
class VideoClock;

// What the decode thread reports, handed to the UI thread by VideoPlayer::Poll in order.
struct VideoEvent {
  enum class Kind { Prepared, Error, Started };
  Kind kind = Kind::Prepared;
  int width = 0;        // Prepared: the video's size; 0 x 0 when it has no picture the platform can decode
  int height = 0;       // Prepared
  double length = 0;    // Prepared: seconds, 0 when unknown
  std::string message;  // Error
};

struct VideoPlayerSettings {
  // A frame (or a stream's declared size) above this many pixels is an error, before any pixel
  // memory is taken for it.
  int64_t maxPixels = 4096LL * 2304;
  int maxSide = 8192;
  // Decoder threads of one player.
  int decodeThreads = 2;
  // What frames are paced by; nullptr: steady real time.
  std::shared_ptr<VideoClock> clock;
};

// One player: set the URL and looping, then Play. A decode thread opens the file, paces the frames
// by their timestamps and shows every frame in order (late rather than dropped); sound is never
// decoded. Everything but the constructor's thread is for the UI thread; nothing of the player
// calls back into it: events and frames arrive only through Poll.
class VideoPlayer {
 public:
  static constexpr int kTextureWidth = 1280;
  static constexpr int kTextureHeight = 720;

  // Stops the decode thread and joins it (bounded; past the bound it finishes on its own state).
  virtual ~VideoPlayer() = default;

  // A "file://" URL; read at the next Play.
  virtual void SetUrl(std::string url) = 0;
  virtual const std::string& Url() const = 0;
  // At the end: start again (true) or stop on the last frame. Takes effect at once.
  virtual void SetLooping(bool loop) = 0;
  virtual bool Looping() const = 0;
  // Opens and plays the URL; does nothing while a playback runs. After an end or an error it
  // plays again from the start.
  virtual void Play() = 0;

  // Once per UI frame: when a new frame is ready it goes into `target` (made kTextureWidth x
  // kTextureHeight, pixel memory reused), and the events since the last call are appended to
  // `events`. True when `target` changed. Started comes with the first frame it hands over.
  virtual bool Poll(Texture& target, std::vector<VideoEvent>* events) = 0;

  // As of the last Poll.
  virtual bool IsPrepared() const = 0;
  virtual bool IsPlaying() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual double Length() const = 0;  // seconds
  virtual int64_t Frame() const = 0;  // the frame on show, counted from 0 at each start; -1 before
  virtual double Time() const = 0;    // seconds of the frame on show from the start of the video
};

// The player on the platform's decoders.
std::unique_ptr<VideoPlayer> CreateVideoPlayer(VideoPlayerSettings settings = {});

// The file path of a "file://" URL, "%20" turned back into spaces; nothing for any other URL.
std::optional<std::string> VideoPathOfUrl(std::string_view url);

}  // namespace platform
