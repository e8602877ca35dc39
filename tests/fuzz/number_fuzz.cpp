// The number formatter: digit patterns on doubles and integers, the shortest invariant texts
// (which must read back as the same number) and the strict parsers.
//
// Input: significant-digits byte (signed), 8 bytes of a double (little-endian bits), then
// pattern 0x1F text to parse.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzKit.h"
#include "platform/text/Number.h"

using namespace platform;

namespace {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "number: %s: %s\n", what, detail.c_str());
  std::abort();
}

// A pattern of digit placeholders and at most one point only; its number of fraction places.
bool PurePattern(std::string_view p, int* frac) {
  bool point = false;
  *frac = 0;
  for (char c : p) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c == '0' || c == '#') {
      if (point) ++*frac;
    } else {
      return false;
    }
  }
  return p.find_first_of("0#") != std::string_view::npos;
}

void CheckDouble(double v, std::string_view pattern, int sig) {
  const std::string out = FormatNumber(v, pattern, sig);
  if (!IsNumberPattern(pattern) && out != FormatInvariant(v)) Fail("a refused pattern not written invariantly", out);
  if (!std::isfinite(v)) return;

  const std::string inv = FormatInvariant(v);
  auto back = ParseDouble(inv);
  if (!back || *back != v) Fail("the invariant text does not read back", inv);

  const auto f = static_cast<float>(v);
  if (std::isfinite(f)) {
    const std::string invF = FormatInvariantFloat(f);
    auto backF = ParseDouble(invF);
    if (!backF || static_cast<float>(*backF) != f) Fail("the invariant float text does not read back", invF);
  }

  int frac = 0;
  if (PurePattern(pattern, &frac) && frac <= 20 && std::fabs(v) < 1e15) {
    // Written to frac places, rounded on 15 significant digits at least: within half a place.
    const std::string rounded = FormatNumber(v, pattern, 15);
    const double got = rounded.empty() ? 0.0 : ParseDouble(rounded).value_or(NAN);
    const double slack = 0.5 * std::pow(10.0, -frac) + std::fabs(v) * 1e-14 + 1e-300;
    if (!(std::fabs(got - v) <= slack)) Fail("a pattern result off by more than half a place", rounded);
  }
}

void CheckInteger(int64_t i, std::string_view pattern) {
  if (FormatInteger(i, "0") != std::to_string(i)) Fail("integer with \"0\"", FormatInteger(i, "0"));
  const int64_t kExact = int64_t{1} << 53;
  if (i > -kExact && i < kExact) {
    const std::string a = FormatInteger(i, pattern);
    const std::string b = FormatNumber(static_cast<double>(i), pattern, 17);
    if (IsNumberPattern(pattern) && a != b) Fail("integer and double forms differ", a + " / " + b);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  const int sig = static_cast<int8_t>(data[0]);
  uint64_t bits = 0;
  std::memcpy(&bits, data + 1, 8);
  double v = 0;
  std::memcpy(&v, &bits, 8);
  int64_t i = 0;
  std::memcpy(&i, &bits, 8);
  const auto fields = fuzzkit::Fields(fuzzkit::AsView(data + 9, size - 9), 2);
  const std::string_view pattern = fields[0], text = fields[1];

  CheckDouble(v, pattern, sig);
  CheckInteger(i, pattern);

  const auto pd = ParseDouble(text);
  if (pd && !std::isfinite(*pd)) Fail("ParseDouble gave a value that is not finite", std::string(text));
  if (const auto pi = ParseInt(text)) {
    if (!pd) Fail("an integer ParseDouble refuses", std::string(text));
    if (*pi > -(int64_t{1} << 53) && *pi < (int64_t{1} << 53) && *pd != static_cast<double>(*pi))
      Fail("ParseInt and ParseDouble differ", std::string(text));
    CheckDouble(static_cast<double>(*pi), pattern, sig);
  }
  if (pd) CheckDouble(*pd, pattern, sig);
  return 0;
}
