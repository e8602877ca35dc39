// One connected peer of the editor link: its frame queue and writer thread.
#include "host/ZvLinkPeer.h"

#include <algorithm>

#include "host/ZvFrame.h"
#include "platform/net/FrameCodec.h"
#include "platform/net/Tcp.h"
#include "platform/sys/Files.h"

namespace {

// Frames up to this size go out in one write together with their header.
constexpr size_t kCoalesceBelow = size_t{64} << 10;
// A file frame is read and sent in pieces of this size.
constexpr size_t kFilePiece = size_t{1} << 20;
// What a queued file counts against the queue cap: its record, not its bytes.
constexpr size_t kFileCost = 4096;

}  // namespace

ZvLinkPeer::ZvLinkPeer(platform::Socket sock, int conn, std::string ip, ZvLinkLimits limits)
    : _sock(std::move(sock)), _conn(conn), _ip(std::move(ip)), _limits(limits) {
  info.conn = conn;
  info.ip = _ip;
  upload.SetConnection(conn);
  _writer = std::thread([this] { WriterLoop(); });
}

ZvLinkPeer::~ZvLinkPeer() {
  upload.Close();
  StopWriter();
  _sock.Close();
}

void ZvLinkPeer::Queue(OutFrame f) {
  bool cut = false;
  {
    std::lock_guard<std::mutex> g(_sendLock);
    if (_stopWriter || _broken) return;
    if (_outBytes + f.cost > _limits.maxQueuedBytes) {
      _broken = true;
      _out.clear();
      _outBytes = 0;
      cut = true;
    } else {
      _outBytes += f.cost;
      _out.push_back(std::move(f));
    }
  }
  if (cut) {
    Shutdown();
  } else {
    _sendCv.notify_one();
  }
}

void ZvLinkPeer::SendRaw(uint8_t kind, std::string payload) {
  OutFrame f;
  f.header = platform::EncodeFrameHeader(static_cast<uint32_t>(payload.size()), kind);
  f.cost = f.header.size() + payload.size();
  f.payload = std::move(payload);
  Queue(std::move(f));
}

void ZvLinkPeer::SendFile(std::string path, uint32_t maxBytes, std::function<std::string(int64_t size)> announce) {
  OutFrame f;
  f.cost = kFileCost;
  f.path = std::move(path);
  f.maxBytes = maxBytes;
  f.announce = std::move(announce);
  Queue(std::move(f));
}

bool ZvLinkPeer::WriteFile(OutFrame& f) {
  platform::FileReader file;
  std::string err;
  if (!file.Open(f.path, &err) || file.Size() > static_cast<int64_t>(f.maxBytes)) return true;  // nothing sent
  const auto size = static_cast<uint64_t>(file.Size());
  std::string head;
  if (f.announce) head = platform::EncodeFrame(ZvFrameKind::kJson, f.announce(file.Size()));
  head += platform::EncodeFrameHeader(static_cast<uint32_t>(size), ZvFrameKind::kRaw);
  if (platform::SendAllPatiently(_sock, head, _limits.sendIdleMs, &err) != platform::IoStatus::Ok) return false;
  std::string piece(static_cast<size_t>(std::min<uint64_t>(size, kFilePiece)), '\0');
  uint64_t sent = 0;
  while (sent < size) {
    size_t got = 0;
    size_t want = static_cast<size_t>(std::min<uint64_t>(size - sent, piece.size()));
    // A file that shrank under us cannot fill the frame it announced: the stream is broken.
    if (!file.Read(piece.data(), want, &got, &err) || got == 0) return false;
    if (platform::SendAllPatiently(_sock, std::string_view(piece.data(), got), _limits.sendIdleMs, &err) !=
        platform::IoStatus::Ok) {
      return false;
    }
    sent += got;
  }
  return true;
}

void ZvLinkPeer::WriterLoop() {
  for (;;) {
    OutFrame f;
    {
      std::unique_lock<std::mutex> g(_sendLock);
      _sendCv.wait(g, [&] { return !_out.empty() || _stopWriter || _broken; });
      if (_out.empty() || _broken) return;
      f = std::move(_out.front());
      _out.pop_front();
      _outBytes -= f.cost;
    }
    bool fine;
    std::string err;
    if (!f.path.empty()) {
      fine = WriteFile(f);
    } else if (f.payload.size() < kCoalesceBelow) {
      f.header += f.payload;
      fine = platform::SendAllPatiently(_sock, f.header, _limits.sendIdleMs, &err) == platform::IoStatus::Ok;
    } else {
      fine = platform::SendAllPatiently(_sock, f.header, _limits.sendIdleMs, &err) == platform::IoStatus::Ok &&
             platform::SendAllPatiently(_sock, f.payload, _limits.sendIdleMs, &err) == platform::IoStatus::Ok;
    }
    if (!fine) {
      // Part of a frame may be out: the stream cannot go on. The reader finds the socket shut.
      {
        std::lock_guard<std::mutex> g(_sendLock);
        _broken = true;
        _out.clear();
        _outBytes = 0;
      }
      Shutdown();
      return;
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
