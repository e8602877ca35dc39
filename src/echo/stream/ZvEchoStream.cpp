// Start and stop of an echo stream, its network thread and its decoding thread.
#include "echo/stream/ZvEchoStream.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <system_error>

#include "echo/stream/ZvEchoFrames.h"
#include "echo/stream/ZvEchoMessages.h"
#include "model/ZvLog.h"
#include "platform/gfx/JpegDecoder.h"
#include "platform/gfx/Texture.h"
#include "platform/net/FrameCodec.h"
#include "platform/net/SocketSlot.h"
#include "platform/net/Tcp.h"
#include "platform/net/TcpOptions.h"
#include "platform/net/Waker.h"

namespace {
constexpr uint8_t kKindJson = 1;
constexpr uint8_t kKindJpeg = 2;
constexpr size_t kReadChunk = 262144;

// Waits up to `ms` for a thread that reports its end through `done`; joins it when it ended,
// else lets it finish on its own (it holds only shared state).
template <class DoneWait>
void BoundedJoin(std::thread& t, DoneWait waitDone, int ms) {
  if (!t.joinable()) return;
  if (waitDone(ms))
    t.join();
  else
    t.detach();
}
}  // namespace

// What one start hands its network thread. Only that thread and the stream that started it
// touch it; the stream lets go of it at StopStream.
struct ZvEchoStream::Run {
  uint64_t gen = 0;
  std::string host;
  int port = kDefaultPort;
  std::string subscribe;  // a whole frame
  std::atomic<bool> stop{false};
  std::atomic<bool> paused{false};
  std::atomic<bool> connected{false};
  platform::SocketSlot sock;
  platform::Waker waker;      // queued input, pause changes, the stop
  platform::Waker stopWaker;  // the stop alone: ends a connect under way
  ZvEchoSendQueue queue;

  std::mutex doneLock;
  std::condition_variable doneCv;
  bool done = false;

  void Done() {
    {
      std::lock_guard<std::mutex> g(doneLock);
      done = true;
    }
    doneCv.notify_all();
  }
  bool WaitDone(int ms) {
    std::unique_lock<std::mutex> g(doneLock);
    return doneCv.wait_for(g, std::chrono::milliseconds(ms), [this] { return done; });
  }
};

double ZvEchoStream::SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

ZvEchoStream::ZvEchoStream(ZvEchoStreamDeps deps)
    : _limits(deps.limits),
      _connect(deps.connect ? std::move(deps.connect)
                            : ZvEchoConnect([](const std::string& host, int port, int timeoutMs,
                                               platform::Waker* cancel, std::string* err) {
                                auto connected = platform::TcpConnect(host, port, timeoutMs, cancel);
                                if (connected) return std::move(connected).Value();
                                if (err) *err = connected.Err().text;
                                return platform::Socket();
                              })),
      _frames(std::make_shared<ZvEchoFrames>(
          deps.decoder ? std::move(deps.decoder)
                       : std::shared_ptr<platform::JpegDecoder>(platform::MakeJpegDecoder()))) {}

ZvEchoStream::~ZvEchoStream() {
  StopStream();
  _frames->StopDecoding();
  auto frames = _frames;
  BoundedJoin(
      _decoder, [frames](int ms) { return frames->WaitDecoderDone(ms); }, _limits.joinMs);
}

bool ZvEchoStream::SetSource(const std::string& host, int port, int monitor) {
  if (host.empty()) return false;
  _host = host;
  _port = port > 0 ? port : kDefaultPort;
  _monitor = monitor > 0 ? monitor : 0;
  _needStart.store(true);
  ZvLog::I("回显源: {0}:{1} (显示器 {2})", _host, _port, _monitor);
  return true;
}

void ZvEchoStream::StartDecoder() {
  if (_decoder.joinable()) return;
  try {
    _decoder = std::thread(DecodeLoop, _frames);
  } catch (const std::system_error& e) {
    ZvLog::E("回显解码线程启动失败: {0}", e.what());
  }
}

void ZvEchoStream::StartStream(std::string subscribe) {
  StopStream();
  StartDecoder();
  auto run = std::make_shared<Run>();
  run->gen = _frames->NewGeneration();
  run->host = _host;
  run->port = _port;
  run->subscribe = platform::EncodeFrame(kKindJson, subscribe);
  run->paused.store(_paused.load());
  _frames->SetPictureShown(false);
  try {
    _thread = std::thread(NetworkLoop, _frames, run, _limits, _connect);
  } catch (const std::system_error& e) {
    ZvLog::E("回显网络线程启动失败: {0}", e.what());
    return;
  }
  {
    std::lock_guard<std::mutex> g(_runLock);
    _run = std::move(run);
  }
  _running.store(true);
}

void ZvEchoStream::StopStream() {
  _running.store(false);
  _needStart.store(false);
  std::shared_ptr<Run> run;
  {
    std::lock_guard<std::mutex> g(_runLock);
    run = std::move(_run);
  }
  if (!run) return;
  run->stop.store(true);
  run->queue.Clear();
  run->sock.Stop();
  run->waker.Notify();
  run->stopWaker.Notify();
  // From here on the old thread's frames, counts and connection notes are refused.
  _frames->NewGeneration();
  BoundedJoin(
      _thread, [run](int ms) { return run->WaitDone(ms); }, _limits.joinMs);
}

std::shared_ptr<ZvEchoStream::Run> ZvEchoStream::CurrentRun() const {
  std::lock_guard<std::mutex> g(_runLock);
  return _run;
}

bool ZvEchoStream::Connected() const {
  auto run = CurrentRun();
  return run && run->connected.load();
}

void ZvEchoStream::SetPaused(bool paused) {
  _paused.store(paused);
  if (auto run = CurrentRun()) {
    run->paused.store(paused);
    run->waker.Notify();
  }
}

void ZvEchoStream::EnqueueJson(std::string_view json, ZvEchoCoalesce coalesce) {
  if (!_running.load()) return;
  auto run = CurrentRun();
  if (!run) return;
  size_t queued = run->queue.Push(platform::EncodeFrame(kKindJson, json), coalesce);
  if (queued >= ZvEchoSendQueue::kBacklogWarnAt && !_warnedBacklog.exchange(true)) {
    ZvLog::W("回显通道: 输入队列积压到 {0} 条（网络线程跟不上）—— 已按\"只留最新位置\"合并", queued);
  }
  run->waker.Notify();
}

void ZvEchoStream::SendText(std::string_view text) {
  if (text.empty()) return;
  EnqueueJson(ZvEchoMessages::Text(text));
}

void ZvEchoStream::SendKey(int vk, bool down) { EnqueueJson(ZvEchoMessages::Key(vk, down)); }

bool ZvEchoStream::TakePicture(platform::Texture& tex, double* lastByteAt) {
  return _frames->TakePicture(tex, lastByteAt);
}
void ZvEchoStream::ClearNewest() { _frames->ClearNewest(); }
bool ZvEchoStream::PictureShown() const { return _frames->PictureShown(); }
void ZvEchoStream::SetPictureShown(bool shown) { _frames->SetPictureShown(shown); }
void ZvEchoStream::SetKeyboardBusy(bool busy) { _frames->SetKeyboardBusy(busy); }
bool ZvEchoStream::KeyboardBusy() const { return _frames->KeyboardBusy(); }
int ZvEchoStream::StatRx() { return _frames->StatRx(); }
int ZvEchoStream::StatDecode() { return _frames->StatDecode(); }
int ZvEchoStream::StatSkip() { return _frames->StatSkip(); }
double ZvEchoStream::DecodeMs() const { return _frames->DecodeMs(); }
int ZvEchoStream::RxSeen() const { return _frames->RxSeen(); }
uint64_t ZvEchoStream::Connections() const { return _frames->Connections(); }
bool ZvEchoStream::Pooling() const { return _frames->Pooling(); }
size_t ZvEchoStream::Queued() const {
  auto run = CurrentRun();
  return run ? run->queue.Size() : 0;
}

void ZvEchoStream::DecodeLoop(std::shared_ptr<ZvEchoFrames> frames) {
  std::string err;
  std::shared_ptr<platform::Texture> back = platform::Texture::Filled(2, 2, platform::Color::Clear(), &err);
  while (back && frames->WaitNewest()) {
    ZvEchoFrames::StepInfo info;
    if (frames->DecodeStep(*back, &info) == ZvEchoFrames::Step::Decoded) frames->Publish(*back, info);
  }
  frames->DecoderDone();
}

namespace {

// One connection of a network thread, from the connect to its end. Returns the reason to log,
// empty for a quiet end (the peer closed, or the stream was stopped).
class EchoConnection {
 public:
  EchoConnection(ZvEchoFrames& frames, const ZvEchoLimits& limits, uint64_t gen, std::atomic<bool>& stop,
                 std::atomic<bool>& paused, std::atomic<bool>& connected, platform::SocketSlot& slot,
                 platform::Waker& waker, platform::Waker& stopWaker, ZvEchoSendQueue& queue)
      : _frames(frames),
        _limits(limits),
        _gen(gen),
        _stop(stop),
        _paused(paused),
        _connected(connected),
        _slot(slot),
        _waker(waker),
        _stopWaker(stopWaker),
        _queue(queue),
        _reader(static_cast<uint32_t>(ZvEchoStream::kMaxReceiveBuffer - platform::kFrameHeaderSize)) {}

  std::string Run(const std::string& host, int port, const std::string& subscribe, const ZvEchoConnect& connect) {
    const double t0 = ZvEchoStream::SteadySeconds();
    std::string err;
    platform::Socket sock = connect(host, port, _limits.connectMs, &_stopWaker, &err);
    if (_stop.load()) return {};
    if (!sock.Valid()) {
      if ((ZvEchoStream::SteadySeconds() - t0) * 1000.0 >= _limits.connectMs) return "连接超时";
      return err.empty() ? std::string("连接失败") : err;
    }
    platform::SetNoDelay(sock, nullptr);
    platform::SetReceiveBufferSize(sock, ZvEchoStream::kSocketReceiveBuffer);
    if (!_slot.Replace(std::move(sock))) return {};
    if (!_frames.NoteConnected(_gen)) return {};
    _connected.store(true);
    ZvLog::I("回显通道已连接 {0}:{1}", host, port);
    if (!_paused.load() && !Send(subscribe)) return Failed("发送失败");
    return Loop();
  }

 private:
  bool Send(std::string_view frame) {
    std::string err;
    return platform::SendAll(_slot.Get(), frame, _limits.sendMs, &err) == platform::IoStatus::Ok;
  }
  std::string Failed(std::string reason) { return _stop.load() ? std::string() : reason; }

  std::string Loop() {
    platform::Socket& sock = _slot.Get();
    double lastData = ZvEchoStream::SteadySeconds();
    double idle = _limits.idleFirstSec;
    for (;;) {
      if (_stop.load()) return {};
      // A frame that cannot go out whole leaves the stream unreadable for the agent: the
      // connection ends.
      while (auto frame = _queue.Pop()) {
        if (_stop.load()) return {};
        if (!Send(*frame)) return Failed("发送失败");
      }
      if (_paused.load()) {
        std::string err;
        platform::ReadState state = platform::PeekReadState(sock, &err);
        if (state == platform::ReadState::Closed) return Failed("连接已断开（暂停态）");
        if (state == platform::ReadState::Error) return Failed(err);
        _waker.Wait(_limits.pausedPollMs);
        lastData = ZvEchoStream::SteadySeconds();
        continue;
      }
      double left = lastData + idle - ZvEchoStream::SteadySeconds();
      int waitMs = left > 0 ? static_cast<int>(left * 1000.0) + 1 : 0;
      platform::WakeResult woke = platform::WaitReadableOrWoken(sock, _waker, waitMs);
      if (_stop.load()) return {};
      if (woke == platform::WakeResult::Woken) continue;
      if (woke == platform::WakeResult::Timeout) {
        if (ZvEchoStream::SteadySeconds() - lastData > idle) return Failed("无数据超时");
        continue;
      }
      std::span<char> room = _reader.WriteRoom(kReadChunk);
      size_t got = 0;
      std::string err;
      platform::IoStatus st = platform::RecvSome(sock, room.data(), room.size(), 0, &got, &err);
      if (st == platform::IoStatus::Closed) return {};  // the peer ended the stream
      if (st == platform::IoStatus::Timeout) continue;
      if (st == platform::IoStatus::Error) return Failed(err);
      lastData = ZvEchoStream::SteadySeconds();
      _reader.Commit(got);
      std::string fault = TakeFrames(lastData, &idle);
      if (!fault.empty()) return Failed(fault);
    }
  }

  std::string TakeFrames(double now, double* idle) {
    for (;;) {
      platform::FrameReader::Frame f;
      platform::FrameReader::Result r = _reader.Next(&f);
      if (r == platform::FrameReader::Result::NeedMore) return {};
      if (r == platform::FrameReader::Result::TooLong) {
        platform::FrameHeader h;
        _reader.FrontHeader(&h);
        if (h.length > ZvEchoStream::kMaxFrameLength) {
          return "帧长度非法 " + std::to_string(static_cast<int32_t>(h.length));
        }
        return "接收缓冲异常";
      }
      if (f.kind == kKindJson) {
        if (auto ok = ZvEchoMessages::ReadSubOk(f.payload); ok && !_stop.load()) {
          ZvLog::I("订阅成功 {0}x{1} 质量{2}", ok->w, ok->h, ok->quality);
        }
      } else if (f.kind == kKindJpeg) {
        *idle = _limits.idleSec;
        if (f.payload.empty()) {
          _frames.CountEmpty(_gen);
          continue;
        }
        ZvJpegBuffer buf = _frames.Rent(f.payload.size());
        if (!buf) continue;
        std::memcpy(buf.data.get(), f.payload.data(), f.payload.size());
        _frames.Put(_gen, std::move(buf), f.payload.size(), now);
      }
    }
  }

  ZvEchoFrames& _frames;
  const ZvEchoLimits& _limits;
  uint64_t _gen;
  std::atomic<bool>& _stop;
  std::atomic<bool>& _paused;
  std::atomic<bool>& _connected;
  platform::SocketSlot& _slot;
  platform::Waker& _waker;
  platform::Waker& _stopWaker;
  ZvEchoSendQueue& _queue;
  platform::FrameReader _reader;
};

}  // namespace

void ZvEchoStream::NetworkLoop(std::shared_ptr<ZvEchoFrames> frames, std::shared_ptr<Run> run, ZvEchoLimits limits,
                               ZvEchoConnect connect) {
  try {
    while (!run->stop.load()) {
      std::string reason;
      {
        EchoConnection conn(*frames, limits, run->gen, run->stop, run->paused, run->connected, run->sock, run->waker,
                            run->stopWaker, run->queue);
        reason = conn.Run(run->host, run->port, run->subscribe, connect);
      }
      if (!reason.empty() && !run->stop.load()) ZvLog::W("回显通道: {0}", reason);
      run->connected.store(false);
      run->sock.Reset();
      frames->ClearNewest(run->gen);
      // Input queued meanwhile wakes the wait early; only the stop ends it.
      const double until = SteadySeconds() + limits.retryMs / 1000.0;
      for (double left = limits.retryMs / 1000.0; left > 0 && !run->stop.load(); left = until - SteadySeconds()) {
        run->waker.Wait(static_cast<int>(left * 1000.0) + 1);
      }
    }
  } catch (const std::exception& e) {
    if (!run->stop.load()) ZvLog::E("回显网络线程异常: {0}", e.what());
  } catch (...) {
  }
  run->connected.store(false);
  run->Done();
}
