// Agent acks: a PC agent on loopback answers every command with the input's bytes (a framed
// "sys.ack", or anything else) and closes; the command reads them.
//
// Input: operation byte (an index into the agent's operations; past them an unknown one), step
// byte (signed), then the bytes the agent sends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "devices/ZvSysCtl.h"

namespace {
fuzzkit::ScriptedPeer* gAgent = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogs();
  fuzzkit::EnterPrivateNetwork();
  gAgent = new fuzzkit::ScriptedPeer(ZvSysCtl::kPort, fuzzkit::ScriptedPeer::Start::Speak);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  gAgent->SetScript(fuzzkit::AsView(data + 2, size - 2));
  const size_t which = data[0] % (ZvSysCtl::kAgentOps.size() + 1);
  const std::string op = which < ZvSysCtl::kAgentOps.size() ? std::string(ZvSysCtl::kAgentOps[which]) : "wake";
  auto r = ZvSysCtl::SysCtlSend("127.0.0.1", op, static_cast<int8_t>(data[1]));
  if (!r && r.Err().text.empty()) {
    std::fprintf(stderr, "sysctl: a failure without a text\n");
    std::abort();
  }
  const std::string msg = r.ValueOr("");
  if (msg.size() > ZvSysCtl::kMaxAckBytes * 3) {
    std::fprintf(stderr, "sysctl: a message longer than any ack\n");
    std::abort();
  }
  return 0;
}
