// A read-value case as the read-value fuzz target takes it, for the inputs it found: flags byte
// (bits 0-3 hexConv, invert, readInt, wantNumber; bits 4-7 n: the reply repeated 2^n times, up
// to 64 KiB), then readKey 0x1F readSpanKey 0x1F readRegex 0x1F "min max ctlMin ctlMax" 0x1F
// template 0x1F reply bytes. Texts are decoded as the project reader decodes them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "devices/ZvDeviceTransport.h"
#include "devices/ZvReadValue.h"
#include "platform/text/Number.h"
#include "platform/text/Utf8.h"

struct ReadValueInput {
  ZvReadSpec how;
  std::string raw;   // the reply's bytes
  std::string text;  // as the transport hands them on
};

inline ReadValueInput ParseReadValueInput(std::string_view in) {
  ReadValueInput out;
  if (in.empty()) return out;
  const auto flags = static_cast<uint8_t>(in[0]);
  in.remove_prefix(1);
  std::vector<std::string_view> f;
  while (f.size() < 5) {
    size_t at = in.find('\x1f');
    if (at == std::string_view::npos) break;
    f.push_back(in.substr(0, at));
    in.remove_prefix(at + 1);
  }
  f.push_back(in);
  f.resize(6);
  out.how.hexConv = flags & 1;
  out.how.invert = flags & 2;
  out.how.readInt = flags & 4;
  out.how.wantNumber = flags & 8;
  out.how.readKey = platform::DecodeUtf8Lossy(f[0]);
  out.how.readSpanKey = platform::DecodeUtf8Lossy(f[1]);
  out.how.readRegex = platform::DecodeUtf8Lossy(f[2]);
  std::istringstream numbers{std::string(f[3])};
  double* fields[] = {&out.how.readMin, &out.how.readMax, &out.how.ctlMin, &out.how.ctlMax};
  out.how.readMin = out.how.readMax = out.how.ctlMin = 0;
  out.how.ctlMax = 100;
  for (double* v : fields) {
    std::string word;
    if (!(numbers >> word)) break;
    if (auto d = platform::ParseDouble(word)) *v = *d;
  }
  size_t times = size_t{1} << (flags >> 4);
  if (!f[5].empty()) times = std::max<size_t>(1, std::min(times, (size_t{64} << 10) / f[5].size()));
  for (size_t i = 0; i < times; ++i) out.raw.append(f[5]);
  out.text = ZvDeviceTransport::BytesToText(out.raw);
  return out;
}
