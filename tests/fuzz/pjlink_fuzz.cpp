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
  switch ((data[0] >> 1) & 3) {
    case 1:
    case 2: {
      auto r = ZvPjlink::PjlinkSetPower("127.0.0.1", pwd, ((data[0] >> 1) & 3) == 1);
      const std::string& reply = r ? *r : r.Err().reply;
      if (reply.size() > ZvPjlink::kMaxLineBytes || (!r && r.Err().text.empty())) {
        std::fprintf(stderr, "pjlink: a reply line longer than the line cap\n");
        std::abort();
      }
      break;
    }
    default: {
      auto r = ZvPjlink::PjlinkQueryPower("127.0.0.1", pwd);
      const int state = r.ValueOr(-1);
      if (state < -1 || state > 3 || r.Ok() == !r.Err().text.empty()) {
        std::fprintf(stderr, "pjlink: state %d with error \"%s\"\n", state, r.Err().text.c_str());
        std::abort();
      }
    }
  }
  return 0;
}
