// Link messages: one peer connection served by the real link (reader loop, message handlers, asset
// upload, writer) over a socket pair, fed a sequence of frames; every frame the link sends back
// must be whole and, for JSON frames, a JSON object naming its message type.
//
// Input: frames separated by 0x1F. A frame whose first byte is below 0x08 has that byte as its
// kind and the rest as payload; one starting with 0x08 is written as it is, without a header (a
// broken stream); anything else is a JSON frame of the whole piece.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "FuzzKit.h"
#include "host/ZvFrame.h"
#include "host/ZvLink.h"
#include "host/ZvLinkHost.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/net/FrameCodec.h"
#include "platform/net/Socket.h"

namespace {

class FuzzLinkHost : public ZvLinkHost {
 public:
  FuzzLinkHost() : dir(fuzzkit::ScratchDir() + "/link") { Reset(); }

  void Reset() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir + "/assets");
    std::lock_guard<std::mutex> g(lock);
    projJson.clear();
    project.reset();
  }

  std::string HostName() override { return "fuzz"; }
  std::string DataDir() override { return dir; }
  std::string AssetsDir() override { return dir + "/assets"; }
  std::string ProjectJsonPath() override { return dir + "/project.json"; }
  std::string ProjectJsonText() override {
    std::lock_guard<std::mutex> g(lock);
    return projJson;
  }
  void SetProjectJsonText(const std::string& t) override {
    std::lock_guard<std::mutex> g(lock);
    projJson = t;
  }
  std::shared_ptr<const ZvProject> CurrentProject() override {
    std::lock_guard<std::mutex> g(lock);
    return project;
  }
  std::string WelcomePageId() override { return "home"; }
  void ApplyProjectOnMain(std::shared_ptr<const ZvProject> p) override {
    std::lock_guard<std::mutex> g(lock);
    project = std::move(p);
  }
  void QueueLocalEvent(const std::string&, const std::string&, const std::string&) override {}
  void ApplyStateOnMain(const std::string&, ZvStateLook) override {}
  void ApplyReadOnMain(const std::string&, ZvReadLook) override {}
  void RunOnPool(std::function<void()> work) override { work(); }
  ZvSendResult SendToTarget(const std::string& target, const std::string& data, const std::string&) override {
    ZvSendResult r;
    r.ok = target == "dev1";
    r.text = r.ok ? data : "";
    r.error = r.ok ? "" : "目标不存在";
    return r;
  }
  ZvEchoEndpoint ResolveEcho(const std::string& target, bool on, int, int, int) override {
    ZvEchoEndpoint e;
    e.on = on;
    e.host = "127.0.0.1";
    e.port = 24692;
    e.name = target;
    return e;
  }
  void LogLine(const std::string&) override {}
  void LogWarning(const std::string&) override {}
  int64_t NowMs() override { return 1700000000000; }

  const std::string dir;
  std::mutex lock;
  std::string projJson;
  std::shared_ptr<const ZvProject> project;
};

void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "link_messages: %s %.*s\n", what, static_cast<int>(std::min<size_t>(detail.size(), 300)),
               detail.data());
  std::abort();
}

std::string Wire(std::string_view input) {
  std::string wire;
  for (std::string_view piece : fuzzkit::Pieces(input)) {
    if (!piece.empty() && static_cast<unsigned char>(piece[0]) == 0x08) {
      wire.append(piece.substr(1));
    } else if (!piece.empty() && static_cast<unsigned char>(piece[0]) < 0x08) {
      wire += platform::EncodeFrame(static_cast<uint8_t>(piece[0]), piece.substr(1));
    } else {
      wire += platform::EncodeFrame(ZvFrameKind::kJson, piece);
    }
  }
  return wire;
}

// Checks what the link sent: whole frames (the last one may be cut where the link closed the
// connection), JSON frames being objects with a text "t".
void CheckReplies(std::string_view got) {
  while (got.size() >= platform::kFrameHeaderSize) {
    const auto* p = reinterpret_cast<const unsigned char*>(got.data());
    size_t n = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    if (got.size() - platform::kFrameHeaderSize < n) return;
    std::string_view payload = got.substr(platform::kFrameHeaderSize, n);
    if (p[4] == ZvFrameKind::kJson) {
      std::string err;
      auto j = ZvJson::Parse(payload, &err);
      if (!j || !j->is_object()) Fail("reply is not a JSON object:", payload);
      auto t = j->find("t");
      if (t == j->end() || !t->is_string()) Fail("reply without a message type:", payload);
    } else if (p[4] != ZvFrameKind::kRaw) {
      Fail("reply of an unknown kind");
    }
    got.remove_prefix(platform::kFrameHeaderSize + n);
  }
}

// Writes the whole stream and reads the replies at the same time, so neither side can block the
// other on a full socket buffer; then half-closes and reads until the link closes.
std::string Exchange(int fd, std::string_view wire) {
  std::string got;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  size_t off = 0;
  bool halfClosed = false;
  char buf[65536];
  for (;;) {
    if (off == wire.size() && !halfClosed) {
      ::shutdown(fd, SHUT_WR);
      halfClosed = true;
    }
    pollfd pfd{fd, static_cast<short>(POLLIN | (halfClosed ? 0 : POLLOUT)), 0};
    // libFuzzer's time-out alarm interrupts the wait; a link that stays silent past its -timeout
    // is reported by libFuzzer with the input.
    int ready = ::poll(&pfd, 1, 60000);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) Fail("the link neither read nor answered for 60 s");
    if (pfd.revents & POLLOUT) {
      ssize_t n = ::send(fd, wire.data() + off, wire.size() - off, MSG_NOSIGNAL);
      if (n > 0) {
        off += static_cast<size_t>(n);
      } else if (n < 0 && errno != EAGAIN) {
        off = wire.size();  // the link closed its side; stop sending
      }
    }
    if (pfd.revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN)) return got;
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzLinkHost host;
  host.Reset();
  const std::string wire = Wire(fuzzkit::AsView(data, size));
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) fuzzkit::Die("socketpair");
  std::string replies;
  {
    ZvLink link(host);
    link.AddPeer(platform::Socket(sv[0]), "127.0.0.1");
    replies = Exchange(sv[1], wire);
    link.Stop();
  }
  ::close(sv[1]);
  CheckReplies(replies);
  return 0;
}
