// One connected peer of the editor link: its frame queue and writer thread.
#include "host/ZvLinkPeer.h"

#include "platform/net/FrameCodec.h"
#include "platform/net/Tcp.h"

namespace {

// Frames up to this size go out in one write together with their header.
constexpr size_t kCoalesceBelow = size_t{64} << 10;

}  // namespace

ZvLinkPeer::ZvLinkPeer(platform::Socket sock, int conn, std::string ip, ZvLinkSendLimits limits)
    : _sock(std::move(sock)), _conn(conn), _ip(std::move(ip)), _limits(limits) {
  info.conn = conn;
  info.ip = _ip;
  upload.SetConnection(conn);
  _writer = std::thread([this] { WriterLoop(); });
}

ZvLinkPeer::~ZvLinkPeer() {
  StopWriter();
  _sock.Close();
}

void ZvLinkPeer::SendRaw(uint8_t kind, std::string payload) {
  bool cut = false;
  {
    std::lock_guard<std::mutex> g(_sendLock);
    if (_stopWriter || _broken) return;
    size_t n = platform::kFrameHeaderSize + payload.size();
    if (_outBytes + n > _limits.maxQueuedBytes) {
      _broken = true;
      _out.clear();
      _outBytes = 0;
      cut = true;
    } else {
      _out.push_back(
          OutFrame{platform::EncodeFrameHeader(static_cast<uint32_t>(payload.size()), kind), std::move(payload)});
      _outBytes += n;
    }
  }
  if (cut) {
    Shutdown();
  } else {
    _sendCv.notify_one();
  }
}

void ZvLinkPeer::WriterLoop() {
  for (;;) {
    OutFrame f;
    {
      std::unique_lock<std::mutex> g(_sendLock);
      _sendCv.wait(g, [&] { return !_out.empty() || _stopWriter; });
      if (_out.empty()) return;
      f = std::move(_out.front());
      _out.pop_front();
      _outBytes -= f.header.size() + f.payload.size();
    }
    size_t n = f.header.size() + f.payload.size();
    int limit = _limits.sendBaseMs + static_cast<int>(n / 8192);
    std::string err;
    platform::IoStatus st;
    if (f.payload.size() < kCoalesceBelow) {
      f.header += f.payload;
      st = platform::SendAll(_sock, f.header, limit, &err);
    } else {
      st = platform::SendAll(_sock, f.header, limit, &err);
      if (st == platform::IoStatus::Ok) st = platform::SendAll(_sock, f.payload, limit, &err);
    }
    if (st != platform::IoStatus::Ok) {
      // Part of a frame may be out: the stream cannot go on. The reader finds the socket shut.
      {
        std::lock_guard<std::mutex> g(_sendLock);
        _broken = true;
        _out.clear();
        _outBytes = 0;
      }
      Shutdown();
    }
  }
}

void ZvLinkPeer::Shutdown() { _sock.Shutdown(); }

void ZvLinkPeer::StopWriter() {
  {
    std::lock_guard<std::mutex> g(_sendLock);
    _stopWriter = true;
  }
  _sendCv.notify_all();
  if (_writer.joinable() && _writer.get_id() != std::this_thread::get_id()) _writer.join();
}

size_t ZvLinkPeer::QueuedBytes() {
  std::lock_guard<std::mutex> g(_sendLock);
  return _outBytes;
}
