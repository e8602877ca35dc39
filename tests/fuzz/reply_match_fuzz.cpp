// Device replies through the match rules: a rule (mode and value) against a reply's bytes, by
// both entry points, which must agree, and the hex helpers on their own.
//
// Input: mode 0x1F value 0x1F reply bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzKit.h"
#include "devices/ZvDeviceTransport.h"
#include "devices/ZvReplyMatch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto f = fuzzkit::Fields(fuzzkit::AsView(data, size), 3);
  const std::string_view mode = f[0], value = f[1], raw = f[2];
  const std::string text = ZvDeviceTransport::BytesToText(raw);

  const ZvReplyForms forms(text, raw);
  const bool byForms = ZvReplyMatch::MatchRule(mode, value, forms);
  const bool byViews = ZvReplyMatch::MatchRule(mode, value, text, raw);
  if (byForms != byViews) {
    std::fprintf(stderr, "reply_match: the two MatchRule forms disagree\n");
    std::abort();
  }
  if (ZvReplyMatch::HexFormHit(mode, value, raw) != ZvReplyMatch::HexFormHit(mode, value, ZvReplyForms(raw, raw))) {
    std::fprintf(stderr, "reply_match: the two HexFormHit forms disagree\n");
    std::abort();
  }
  ZvReplyMatch::MatchHexPattern(value, raw);
  const std::string norm = ZvReplyMatch::NormHexStr(value);
  if (norm.size() > value.size()) {
    std::fprintf(stderr, "reply_match: NormHexStr grew its input\n");
    std::abort();
  }
  return 0;
}
