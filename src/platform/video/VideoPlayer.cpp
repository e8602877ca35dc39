// The video player on libavformat, libavcodec and libswscale: one decode thread per playback,
// a hand-off slot of one picture, and events the UI thread takes when it polls.
#include "platform/video/VideoPlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <pthread.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/gfx/Texture.h"
#include "platform/sys/PlatformLog.h"
#include "platform/video/VideoClock.h"

namespace platform {
namespace {

constexpr int kW = VideoPlayer::kTextureWidth;
constexpr int kH = VideoPlayer::kTextureHeight;
// A frame handed over later than this past its time restarts the pacing from now, so the frames
// after a stall keep their spacing instead of rushing to catch up.
constexpr double kLateRebase = 0.1;
// A timestamp step beyond this (a broken or jumping clock in the file) counts as one frame.
constexpr double kMaxFrameGap = 5.0;
constexpr double kDefaultFrameStep = 1.0 / 25;
constexpr auto kJoinWait = std::chrono::seconds(2);
#if defined(__SANITIZE_THREAD__)
// The decoders' own threads hand buffers over with atomics in code the race detector does not
// see, so under it every frame would be reported; such builds decode on the one thread.
constexpr int kMaxDecodeThreads = 1;
#else
constexpr int kMaxDecodeThreads = 16;
#endif

std::string AvError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// What the decode thread and the UI thread share; the thread holds it alive, so a thread left to
// finish after a bounded join never touches a freed player.
struct Shared {
  std::atomic<bool> stop{false};
  std::atomic<bool> loop{true};
  std::shared_ptr<VideoClock> clock;

  std::mutex mu;
  std::condition_variable slotFree;  // the UI took the picture, or stop
  std::condition_variable done;
  // Guarded by mu.
  std::vector<VideoEvent> events;
  std::shared_ptr<Texture> ready;  // the hand-off slot's picture
  bool readyFresh = false;
  int64_t readyFrame = -1;
  double readyTime = 0;
  bool prepared = false;
  int width = 0, height = 0;
  double length = 0;
  bool playing = true;
  bool finished = false;
};

int InterruptCallback(void* opaque) { return static_cast<Shared*>(opaque)->stop.load() ? 1 : 0; }

bool SizeAllowed(int w, int h, const VideoPlayerSettings& settings) {
  return w > 0 && h > 0 && w <= settings.maxSide && h <= settings.maxSide &&
         int64_t(w) * int64_t(h) <= settings.maxPixels;
}

// One playback on the decode thread: opens, reports, decodes, paces and hands frames over.
class Playback {
 public:
  Playback(Shared& s, const VideoPlayerSettings& settings) : _s(s), _settings(settings) {}
  ~Playback() {
    sws_freeContext(_sws);
    av_frame_free(&_frame);
    av_packet_free(&_packet);
    avcodec_free_context(&_codec);
    avformat_close_input(&_fmt);
  }
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  void Run(const std::string& url) {
    if (!Open(url)) return;
    while (!_s.stop) {
      if (!PlayOnePass()) return;
      if (_s.stop) return;
      // A pass without a picture would loop without end.
      if (_passFrames == 0) {
        Fail("no picture could be decoded from " + _path);
        return;
      }
      if (!_s.loop) return;
      if (!Rewind()) return;
    }
  }

 private:
  void Push(VideoEvent e) {
    std::lock_guard lock(_s.mu);
    _s.events.push_back(std::move(e));
  }

  void Fail(std::string message) {
    VideoEvent e;
    e.kind = VideoEvent::Kind::Error;
    e.message = std::move(message);
    Push(std::move(e));
  }

  void Prepared(int w, int h, double length) {
    std::lock_guard lock(_s.mu);
    _s.prepared = true;
    _s.width = w;
    _s.height = h;
    _s.length = length;
    VideoEvent e;
    e.kind = VideoEvent::Kind::Prepared;
    e.width = w;
    e.height = h;
    e.length = length;
    _s.events.push_back(std::move(e));
  }

  bool Open(const std::string& url) {
    auto path = VideoPathOfUrl(url);
    if (!path) {
      Fail("not a local file URL: " + url);
      return false;
    }
    _path = *path;
    _fmt = avformat_alloc_context();
    _packet = av_packet_alloc();
    _frame = av_frame_alloc();
    _back = Texture::Filled(kW, kH, Color::Black());
    if (!_fmt || !_packet || !_frame || !_back) {
      Fail("out of memory opening " + _path);
      return false;
    }
    {
      std::lock_guard lock(_s.mu);
      _s.ready = Texture::Filled(kW, kH, Color::Black());
      if (!_s.ready) {
        Fail("out of memory opening " + _path);
        return false;
      }
    }
    _fmt->interrupt_callback.callback = InterruptCallback;
    _fmt->interrupt_callback.opaque = &_s;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a path that looks like another protocol a plain file.
    int rc = avformat_open_input(&_fmt, ("file:" + _path).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {  // the context is freed and _fmt is null
      Fail("cannot open " + _path + ": " + AvError(rc));
      return false;
    }
    rc = avformat_find_stream_info(_fmt, nullptr);
    if (rc < 0) {
      Fail("cannot read the streams of " + _path + ": " + AvError(rc));
      return false;
    }
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(_fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    for (unsigned i = 0; i < _fmt->nb_streams; ++i) {
      if (int(i) != index) _fmt->streams[i]->discard = AVDISCARD_ALL;  // sound is never read
    }
    double length = _fmt->duration > 0 ? double(_fmt->duration) / AV_TIME_BASE : 0.0;
    if (index < 0 || !codec) {
      PlatformLog(LogLevel::Warning, index < 0 ? "video: no picture stream in " + _path
                                               : "video: no decoder for the picture stream of " + _path);
      Prepared(0, 0, length);
      return false;
    }
    _stream = _fmt->streams[index];
    if (_stream->duration > 0 && _stream->duration != AV_NOPTS_VALUE) {
      length = double(_stream->duration) * av_q2d(_stream->time_base);
    }
    const int w = _stream->codecpar->width, h = _stream->codecpar->height;
    if (w <= 0 || h <= 0) {
      PlatformLog(LogLevel::Warning, "video: the picture stream of " + _path + " has no size");
      Prepared(0, 0, length);
      return false;
    }
    if (!SizeAllowed(w, h, _settings)) {
      Fail(TooLarge(w, h));
      return false;
    }
    _codec = avcodec_alloc_context3(codec);
    if (!_codec || avcodec_parameters_to_context(_codec, _stream->codecpar) < 0) {
      Fail("cannot set up the decoder for " + _path);
      return false;
    }
    _codec->max_pixels = _settings.maxPixels;
    _codec->thread_count = std::clamp(_settings.decodeThreads, 1, kMaxDecodeThreads);
    _codec->pkt_timebase = _stream->time_base;
    rc = avcodec_open2(_codec, codec, nullptr);
    if (rc < 0) {
      Fail("cannot open the " + std::string(codec->name) + " decoder: " + AvError(rc));
      return false;
    }
    const AVRational rate = av_guess_frame_rate(_fmt, _stream, nullptr);
    if (rate.num > 0 && rate.den > 0) _frameStep = std::clamp(av_q2d(av_inv_q(rate)), 1.0 / 240, 1.0);
    Prepared(w, h, length);
    return true;
  }

  std::string TooLarge(int w, int h) const {
    return "video frame too large: " + std::to_string(w) + "x" + std::to_string(h) + " (at most " +
           std::to_string(_settings.maxPixels) + " pixels, " + std::to_string(_settings.maxSide) + " a side)";
  }

  // Reads to the end of the file once; false on an error already reported or on stop.
  bool PlayOnePass() {
    _passFrames = 0;
    for (;;) {
      if (_s.stop) return false;
      const int rc = av_read_frame(_fmt, _packet);
      if (rc < 0) {
        if (rc != AVERROR_EOF && !_s.stop && !_readWarned) {
          // A damaged or cut file plays up to where it breaks.
          PlatformLog(LogLevel::Warning, "video: reading " + _path + " stopped: " + AvError(rc));
          _readWarned = true;
        }
        if (_s.stop) return false;
        avcodec_send_packet(_codec, nullptr);
        return Drain();
      }
      bool ok = true;
      if (_packet->stream_index == _stream->index) {
        // A packet the decoder refuses (damaged data) is skipped; what it has ready is taken either way.
        avcodec_send_packet(_codec, _packet);
        ok = Drain();
      }
      av_packet_unref(_packet);
      if (!ok) return false;
    }
  }

  // Takes every frame the decoder has ready; false on an error already reported or on stop.
  bool Drain() {
    for (;;) {
      const int rc = avcodec_receive_frame(_codec, _frame);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return true;  // a damaged frame: go on with the next packet
      const bool ok = Show(*_frame);
      av_frame_unref(_frame);
      if (!ok) return false;
    }
  }

  bool Rewind() {
    const int64_t start = _stream->start_time != AV_NOPTS_VALUE ? _stream->start_time : 0;
    const int rc = av_seek_frame(_fmt, _stream->index, start, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
      Fail("cannot go back to the start of " + _path + ": " + AvError(rc));
      return false;
    }
    avcodec_flush_buffers(_codec);
    return true;
  }

  bool Scale(const AVFrame& frame) {
    _sws = sws_getCachedContext(_sws, frame.width, frame.height, AVPixelFormat(frame.format), kW, kH, AV_PIX_FMT_RGB32,
                                SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!_sws) {
      Fail("cannot convert the pictures of " + _path);
      return false;
    }
    const int space = frame.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
    const int fullRange = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    if (space != _space || fullRange != _fullRange || _sws != _swsSet) {
      sws_setColorspaceDetails(_sws, sws_getCoefficients(space), fullRange, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                               1 << 16, 1 << 16);
      _space = space;
      _fullRange = fullRange;
      _swsSet = _sws;
    }
    // The texture's memory order is that of a native 32-bit ARGB word, as RGB32 is; video is opaque,
    // so premultiplied and straight alpha agree.
    QImage& image = _back->MutableImage();
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(_sws, frame.data, frame.linesize, 0, frame.height, dst, dstStride);
    return true;
  }

  bool Show(const AVFrame& frame) {
    if (_s.stop) return false;
    if (!SizeAllowed(frame.width, frame.height, _settings)) {
      Fail(TooLarge(frame.width, frame.height));
      return false;
    }
    const int64_t pts = frame.best_effort_timestamp;
    const double t = pts != AV_NOPTS_VALUE ? double(pts) * av_q2d(_stream->time_base) : _lastT + _frameStep;
    if (!Scale(frame)) return false;
    {
      std::unique_lock lock(_s.mu);
      _s.slotFree.wait(lock, [&] { return _s.stop.load() || !_s.readyFresh; });
      if (_s.stop) return false;
    }
    double due;
    if (!_anyShown) {
      due = _s.clock->Now();
    } else {
      double gap = _passFrames == 0 ? _frameStep : t - _lastT;
      if (gap < 0) gap = 0;
      if (gap > kMaxFrameGap) gap = _frameStep;
      due = _lastDue + gap;
    }
    if (_passFrames == 0) _t0 = t;
    _s.clock->WaitUntil(due, _s.stop);
    if (_s.stop) return false;
    const double now = _s.clock->Now();
    if (now - due > kLateRebase) due = now;
    {
      std::lock_guard lock(_s.mu);
      _s.ready->SwapPixels(*_back);
      _s.readyFresh = true;
      _s.readyFrame = _passFrames;
      _s.readyTime = std::max(0.0, t - _t0);
      if (!_anyShown) {
        VideoEvent e;
        e.kind = VideoEvent::Kind::Started;
        _s.events.push_back(std::move(e));
      }
    }
    _anyShown = true;
    _lastDue = due;
    _lastT = t;
    ++_passFrames;
    return true;
  }

  Shared& _s;
  const VideoPlayerSettings& _settings;
  std::string _path;
  AVFormatContext* _fmt = nullptr;
  AVCodecContext* _codec = nullptr;
  AVStream* _stream = nullptr;
  AVPacket* _packet = nullptr;
  AVFrame* _frame = nullptr;
  SwsContext* _sws = nullptr;
  SwsContext* _swsSet = nullptr;
  int _space = -1, _fullRange = -1;
  std::shared_ptr<Texture> _back;
  double _frameStep = kDefaultFrameStep;
  bool _anyShown = false;
  bool _readWarned = false;
  int64_t _passFrames = 0;
  double _t0 = 0, _lastT = 0, _lastDue = 0;
};

void DecodeMain(std::shared_ptr<Shared> s, std::string url, VideoPlayerSettings settings) {
  ::pthread_setname_np(::pthread_self(), "zv-video");
  {
    Playback playback(*s, settings);
    playback.Run(url);
  }
  std::lock_guard lock(s->mu);
  s->playing = false;
  s->finished = true;
  s->done.notify_all();
}

class LibavVideoPlayer : public VideoPlayer {
 public:
  explicit LibavVideoPlayer(VideoPlayerSettings settings) : _settings(std::move(settings)) {
    if (!_settings.clock) _settings.clock = MakeSteadyVideoClock();
  }
  ~LibavVideoPlayer() override { StopThread(); }

  void SetUrl(std::string url) override { _url = std::move(url); }
  const std::string& Url() const override { return _url; }
  void SetLooping(bool loop) override {
    _loop = loop;
    if (_shared) _shared->loop = loop;
  }
  bool Looping() const override { return _loop; }

  void Play() override {
    if (_shared) {
      std::lock_guard lock(_shared->mu);
      if (!_shared->finished) return;
    }
    StopThread();
    _shared = std::make_shared<Shared>();
    _shared->clock = _settings.clock;
    _shared->loop = _loop;
    _prepared = false;
    _width = _height = 0;
    _length = 0;
    _frame = -1;
    _time = 0;
    _playing = true;
    try {
      _thread = std::thread(DecodeMain, _shared, _url, _settings);
    } catch (const std::system_error& e) {
      VideoEvent ev;
      ev.kind = VideoEvent::Kind::Error;
      ev.message = std::string("cannot start the video thread: ") + e.what();
      std::lock_guard lock(_shared->mu);
      _shared->events.push_back(std::move(ev));
      _shared->playing = false;
      _shared->finished = true;
    }
  }

  bool Poll(Texture& target, std::vector<VideoEvent>* events) override {
    if (!_shared) return false;
    std::lock_guard lock(_shared->mu);
    if (events) {
      for (auto& e : _shared->events) events->push_back(std::move(e));
    }
    _shared->events.clear();
    bool changed = false;
    if (_shared->readyFresh) {
      if (target.EnsureSize(kW, kH)) {
        target.SwapPixels(*_shared->ready);
        changed = true;
      }
      _frame = _shared->readyFrame;
      _time = _shared->readyTime;
      _shared->readyFresh = false;
      _shared->slotFree.notify_all();
    }
    _prepared = _shared->prepared;
    _width = _shared->width;
    _height = _shared->height;
    _length = _shared->length;
    _playing = _shared->playing;
    return changed;
  }

  bool IsPrepared() const override { return _prepared; }
  bool IsPlaying() const override { return _playing; }
  int Width() const override { return _width; }
  int Height() const override { return _height; }
  double Length() const override { return _length; }
  int64_t Frame() const override { return _frame; }
  double Time() const override { return _time; }

 private:
  void StopThread() {
    if (!_shared) return;
    _shared->stop = true;
    {
      std::lock_guard lock(_shared->mu);
      _shared->slotFree.notify_all();
    }
    _shared->clock->Interrupt();
    bool finished;
    {
      std::unique_lock lock(_shared->mu);
      finished = _shared->done.wait_for(lock, kJoinWait, [&] { return _shared->finished; });
    }
    if (_thread.joinable()) {
      if (finished) {
        _thread.join();
      } else {
        PlatformLog(LogLevel::Warning, "video: the decode thread did not stop in time; it ends on its own");
        _thread.detach();
      }
    }
    _shared.reset();
  }

  VideoPlayerSettings _settings;
  std::shared_ptr<Shared> _shared;
  std::thread _thread;
  std::string _url;
  bool _loop = true;
  bool _prepared = false, _playing = false;
  int _width = 0, _height = 0;
  double _length = 0;
  int64_t _frame = -1;
  double _time = 0;
};

}  // namespace

std::unique_ptr<VideoPlayer> CreateVideoPlayer(VideoPlayerSettings settings) {
  static std::once_flag quiet;
  // Outcomes reach the operator as player events; the decoders' own chatter would only flood the log.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  return std::make_unique<LibavVideoPlayer>(std::move(settings));
}

std::optional<std::string> VideoPathOfUrl(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  if (!url.starts_with(kScheme)) return std::nullopt;
  url.remove_prefix(kScheme.size());
  std::string path;
  path.reserve(url.size());
  for (size_t i = 0; i < url.size(); ++i) {
    if (url.compare(i, 3, "%20") == 0) {
      path += ' ';
      i += 2;
    } else {
      path += url[i];
    }
  }
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  return path;
}

}  // namespace platform
