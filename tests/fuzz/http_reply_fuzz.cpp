// HTTP bodies: an HTTP device on loopback answers the target's request with the input's bytes as
// its whole reply (status line, headers, body, or anything else) and closes; the device transport
// fetches and decodes it as it does for every "http" target.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzKit.h"
#include "devices/ZvDeviceTransport.h"
#include "model/ZvProject.h"
#include "platform/text/Utf8.h"

namespace {
constexpr uint16_t kPort = 8080;
fuzzkit::ScriptedPeer* gDevice = nullptr;
std::shared_ptr<ZvProject> gProject;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogs();
  fuzzkit::EnterPrivateNetwork();
  gDevice = new fuzzkit::ScriptedPeer(kPort, fuzzkit::ScriptedPeer::Start::ReadHttpRequest);
  std::string err;
  gProject = ZvProject::FromText(
      R"({"targets":[{"id":"h","proto":"http","ip":"127.0.0.1/status","port":)" + std::to_string(kPort) + "}]}", &err);
  if (!gProject) fuzzkit::Die("the target project does not read");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  gDevice->SetScript(fuzzkit::AsView(data, size));
  ZvSendResult r = ZvDeviceTransport::SendToTarget(gProject.get(), "h", "", "ascii", fuzzkit::ScratchDir());
  if (!platform::IsValidUtf8(r.text)) {
    std::fprintf(stderr, "http_reply: the reply text is not valid UTF-8\n");
    std::abort();
  }
  if (r.ok == !r.error.empty()) {
    std::fprintf(stderr, "http_reply: ok %d with error \"%s\"\n", r.ok, r.error.c_str());
    std::abort();
  }
  return 0;
}
