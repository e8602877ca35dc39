// PJLink lines: a projector on loopback answers every session with the input's bytes (greeting,
// reply, or anything else) and closes; the power query and both power commands read them.
//
// Input: flags byte (bit 0: a password is set; bits 1-2: 0 query, 1 power on, 2 power off), then
// the bytes the projector sends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "devices/ZvPjlink.h"

namespace {
fuzzkit::ScriptedPeer* gProjector = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogs();
  fuzzkit::EnterPrivateNetwork();
  gProjector = new fuzzkit::ScriptedPeer(ZvPjlink::kPort, fuzzkit::ScriptedPeer::Start::Speak);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  gProjector->SetScript(fuzzkit::AsView(data + 1, size - 1));
  const std::string pwd = (data[0] & 1) ? "secret" : "";
  std::string error;
  switch ((data[0] >> 1) & 3) {
    case 1:
    case 2: {
      std::string reply = ZvPjlink::PjlinkSetPower("127.0.0.1", pwd, ((data[0] >> 1) & 3) == 1, &error);
      if (reply.size() > ZvPjlink::kMaxLineBytes) {
        std::fprintf(stderr, "pjlink: a reply line longer than the line cap\n");
        std::abort();
      }
      break;
    }
    default: {
      int state = ZvPjlink::PjlinkQueryPower("127.0.0.1", pwd, &error);
      if (state < -1 || state > 3 || (state == -1) == error.empty()) {
        std::fprintf(stderr, "pjlink: state %d with error \"%s\"\n", state, error.c_str());
        std::abort();
      }
    }
  }
  return 0;
}
