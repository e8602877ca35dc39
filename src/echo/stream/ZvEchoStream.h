// The network side of one echo view: its connection to a PC agent's echo server, the network
// thread that subscribes and receives JPEG frames, the send queue of input messages, and the
// decoding thread that hands the newest picture to the view's frame step.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "echo/stream/ZvEchoSendQueue.h"

namespace platform {
class JpegDecoder;
class Socket;
class Texture;
class Waker;
}  // namespace platform

class ZvEchoFrames;

// Time limits of the network thread; tests shorten them.
struct ZvEchoLimits {
  int connectMs = 3000;
  double idleFirstSec = 6.0;  // no byte for this long before the first picture of a connection
  double idleSec = 5.0;       // ... and after it
  int retryMs = 500;          // pause before connecting again after a failure or an end
  int pausedPollMs = 15;
  int sendMs = 2000;  // one whole frame; a send that runs out ends the connection
  int joinMs = 400;   // how long StopStream and the destructor wait for a thread
};

// Makes the connection; `cancel` is notified when the stream stops meanwhile.
using ZvEchoConnect = std::function<platform::Socket(const std::string& host, int port, int timeoutMs,
                                                     platform::Waker* cancel, std::string* err)>;

struct ZvEchoStreamDeps {
  std::shared_ptr<platform::JpegDecoder> decoder;  // none: TurboJPEG
  ZvEchoConnect connect;                           // none: platform::TcpConnect, cancelled by a stop
  ZvEchoLimits limits;
};

// Called on the UI thread unless a method says otherwise. The threads hold only shared state
// and their own start's token, never the stream: one that outlives StopStream's bounded join
// ends on its own and changes nothing of the stream, even after a new start.
class ZvEchoStream {
 public:
  static constexpr int kDefaultPort = 24692;
  // Longest payload the length check lets through; a frame must also fit the receive buffer.
  static constexpr uint32_t kMaxFrameLength = 33554432;
  static constexpr size_t kMaxReceiveBuffer = 8388608;
  static constexpr int kSocketReceiveBuffer = 131072;

  explicit ZvEchoStream(ZvEchoStreamDeps deps = {});
  ~ZvEchoStream();
  ZvEchoStream(const ZvEchoStream&) = delete;
  ZvEchoStream& operator=(const ZvEchoStream&) = delete;

  // The agent's echo server. Ignored (false) for an empty host. A port that is not positive
  // means 24692, a monitor below 0 means 0. Asks for a start (NeedStart) and logs the source.
  bool SetSource(const std::string& host, int port, int monitor);
  const std::string& Host() const { return _host; }
  int Port() const { return _port; }
  int Monitor() const { return _monitor; }

  // Stops any running stream, then starts a network thread for the current source that sends
  // `subscribe` (a JSON message) on each connection made while not paused.
  void StartStream(std::string subscribe);
  // Stream off, start request off, queue emptied; waits at most joinMs for the thread.
  void StopStream();
  bool Ready() const { return _running.load(); }
  // Any thread.
  bool Connected() const;

  // "Start wanted": any thread may ask; the UI thread acts on it.
  void RequestStart() { _needStart.store(true); }
  bool NeedStart() const { return _needStart.load(); }
  void ClearNeedStart() { _needStart.store(false); }

  // The view is hidden: a connected stream keeps its socket but reads nothing.
  void SetPaused(bool paused);
  bool Paused() const { return _paused.load(); }

  // Queues one kind-1 frame for the network thread; dropped unless the stream runs. Any thread.
  void EnqueueJson(std::string_view json, ZvEchoCoalesce coalesce = ZvEchoCoalesce::No);
  void SendText(std::string_view text);
  void SendKey(int vk, bool down);

  // The frame step: gives `tex` the newest decoded picture (trading pixels, no copy) and counts
  // it decoded; `lastByteAt` gets the steady time (SteadySeconds) its last byte was read.
  bool TakePicture(platform::Texture& tex, double* lastByteAt = nullptr);
  // Drops the frame and the picture that wait (hiding a view).
  void ClearNewest();
  // Whether a picture of this stream has been shown; the skip rule acts only then.
  bool PictureShown() const;
  void SetPictureShown(bool shown);
  // The keyboard bridge is open: the skip rule's threshold is lower.
  void SetKeyboardBusy(bool busy);
  bool KeyboardBusy() const;

  // Frames received, decoded (handed to the view) and skipped since the last read; each read
  // resets its counter.
  int StatRx();
  int StatDecode();
  int StatSkip();
  // Smoothed decode time, ms.
  double DecodeMs() const;
  // Pictures received in this stream's life (the watchdog's count) and connections made.
  int RxSeen() const;
  uint64_t Connections() const;
  bool Pooling() const;
  size_t Queued() const;

  static double SteadySeconds();

 private:
  struct Run;
  static void NetworkLoop(std::shared_ptr<ZvEchoFrames> frames, std::shared_ptr<Run> run, ZvEchoLimits limits,
                          ZvEchoConnect connect);
  static void DecodeLoop(std::shared_ptr<ZvEchoFrames> frames);
  void StartDecoder();
  std::shared_ptr<Run> CurrentRun() const;

  ZvEchoLimits _limits;
  ZvEchoConnect _connect;
  std::shared_ptr<ZvEchoFrames> _frames;

  std::string _host;
  int _port = kDefaultPort;
  int _monitor = 0;

  std::atomic<bool> _running{false}, _paused{false}, _needStart{false};
  std::atomic<bool> _warnedBacklog{false};
  mutable std::mutex _runLock;  // _run, read by senders on any thread
  std::shared_ptr<Run> _run;
  std::thread _thread;
  std::thread _decoder;
};
