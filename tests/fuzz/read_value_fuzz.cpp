// Read values and substitution: a device reply read for one widget (keys, span key, regex, range
// mapping, hex conversion), and the "{value}" / "{v}" / "{time}" substitution of its result and
// of the raw reply into a template.
//
// Input: flags byte (bits 0-3 the switches; bits 4-7 n: the reply is repeated 2^n times, up to
// 64 KiB), then readKey 0x1F readSpanKey 0x1F readRegex 0x1F "min max ctlMin ctlMax"
// 0x1F template 0x1F reply bytes. Texts that come from a project are decoded as the project
// reader decodes them (bad bytes as U+FFFD).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzKit.h"
#include "devices/ZvDeviceTransport.h"
#include "devices/ZvReadValue.h"
#include "platform/text/Number.h"
#include "platform/text/Utf8.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "read_value: %s\n", what);
  std::abort();
}

// One pass over the template: each placeholder is replaced by the value, which is never searched.
std::string SubstReference(std::string_view text, std::string_view value) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 7, "{value}") == 0) {
      out.append(value);
      i += 7;
    } else if (text.compare(i, 3, "{v}") == 0) {
      out.append(value);
      i += 3;
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

void CheckSubst(std::string_view text, std::string_view value) {
  // A template of many placeholders times a reply of megabytes is large by nature, not by fault.
  if ((text.size() / 3) * value.size() > (size_t{1} << 20)) return;
  const std::string out = ZvReadValue::SubstValue(text, value);
  // Every placeholder is at least 3 bytes and becomes the value or a duration of at most 24.
  const size_t bound = text.size() + (text.size() / 3) * std::max<size_t>(value.size(), 24);
  if (out.size() > bound) Fail("substitution grew past one value per placeholder");
  if (text.find("{time}") == std::string_view::npos && out != SubstReference(text, value))
    Fail("substitution differs from one pass over the template");
  if (platform::IsValidUtf8(text) && platform::IsValidUtf8(value) && !platform::IsValidUtf8(out))
    Fail("substitution of valid texts gave invalid UTF-8");
}

double Number(std::istringstream& in, double def) {
  std::string word;
  if (!(in >> word)) return def;
  return platform::ParseDouble(word).value_or(def);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogs();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t flags = data[0];
  const auto f = fuzzkit::Fields(fuzzkit::AsView(data + 1, size - 1), 6);
  ZvReadSpec how;
  how.hexConv = flags & 1;
  how.invert = flags & 2;
  how.readInt = flags & 4;
  how.wantNumber = flags & 8;
  how.readKey = platform::DecodeUtf8Lossy(f[0]);
  how.readSpanKey = platform::DecodeUtf8Lossy(f[1]);
  how.readRegex = platform::DecodeUtf8Lossy(f[2]);
  std::istringstream numbers{std::string(f[3])};
  how.readMin = Number(numbers, 0);
  how.readMax = Number(numbers, 0);
  how.ctlMin = Number(numbers, 0);
  how.ctlMax = Number(numbers, 100);
  const std::string templ = platform::DecodeUtf8Lossy(f[4]);
  const std::string rawBytes = fuzzkit::Repeated(f[5], flags >> 4);
  const std::string_view raw = rawBytes;
  const std::string text = ZvDeviceTransport::BytesToText(raw);

  const ZvReadResult r = ZvReadValue::ResolveReadValue(text, raw, how);
  if (!platform::IsValidUtf8(r.text)) Fail("read text is not valid UTF-8");
  if (r.hasSpan && !(r.span > 0)) Fail("a span that is not positive");
  ZvReadValue::ParseReadNumber(text, raw, how.hexConv, how.readKey, how.readRegex);
  ZvReadValue::ExtractFirstNumber(raw);
  std::string percent;
  ZvReadValue::ValueToPercent(r.text, how.ctlMin, how.ctlMax, &percent);

  CheckSubst(templ, r.text);
  CheckSubst(templ, text);
  CheckSubst(templ, f[5]);
  return 0;
}
