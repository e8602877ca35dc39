// Text decoding of device replies and project texts: lossy UTF-8, the GBK (code page 936) decoder
// and the choice between them. Every output is well-formed UTF-8; lossy UTF-8 gives one U+FFFD
// per maximal ill-formed subsequence and GBK one per byte it cannot read, which is checked
// against decoders written here from the definitions (UTF-8) and from one-character iconv
// conversions (GBK).
//
// Input: the bytes to decode.
#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzKit.h"
#include "platform/text/TextDecoder.h"
#include "platform/text/Utf8.h"

namespace {

const std::string kReplacement = "\xEF\xBF\xBD";

void Fail(const char* what) {
  std::fprintf(stderr, "text_decode: %s\n", what);
  std::abort();
}

void AppendUtf8(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    out->push_back(char(cp));
  } else if (cp < 0x800) {
    out->push_back(char(0xC0 | (cp >> 6)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(char(0xE0 | (cp >> 12)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(char(0xF0 | (cp >> 18)));
    out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(char(0x80 | (cp & 0x3F)));
  }
}

// The length of the sequence a lead byte announces (0: not a lead byte).
size_t Announced(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 0;
}

// The value of a lead byte and continuation bytes, the missing ones completed with `fill`.
char32_t ValueOf(std::string_view seq, size_t len, unsigned char fill) {
  const unsigned char masks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t v = static_cast<unsigned char>(seq[0]) & masks[len];
  for (size_t k = 1; k < len; ++k) v = (v << 6) | ((k < seq.size() ? static_cast<unsigned char>(seq[k]) : fill) & 0x3F);
  return v;
}

// Whether some well-formed sequence of length len starts with these bytes: a scalar value that
// needs exactly len bytes lies between their completions with the smallest and the largest
// continuation bytes.
bool StartsWellFormed(std::string_view prefix, size_t len) {
  for (size_t k = 1; k < prefix.size(); ++k)
    if ((static_cast<unsigned char>(prefix[k]) & 0xC0) != 0x80) return false;
  const char32_t lo = ValueOf(prefix, len, 0x80), hi = ValueOf(prefix, len, 0xBF);
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  const char32_t most[] = {0, 0x7F, 0x7FF, 0xFFFF, 0x10FFFF};
  const char32_t from = std::max(lo, least[len]), to = std::min(hi, most[len]);
  if (from > to) return false;
  return !(from >= 0xD800 && to <= 0xDFFF);  // not surrogates only
}

// Lossy UTF-8 by the definition: at each position the longest start of a well-formed sequence;
// whole, it is the character, cut short (or none: one byte), it is one U+FFFD.
std::string ReferenceUtf8(std::string_view in) {
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    const size_t len = Announced(static_cast<unsigned char>(in[i]));
    size_t good = 0;
    if (len > 0)
      for (size_t k = 1; k <= len && i + k <= in.size() && StartsWellFormed(in.substr(i, k), len); ++k) good = k;
    if (good == len && len > 0) {
      AppendUtf8(&out, ValueOf(in.substr(i, len), len, 0));
      i += len;
    } else {
      out += kReplacement;
      i += std::max<size_t>(good, 1);
    }
  }
  return out;
}

// One conversion of exactly these bytes; true when all of them became exactly one character.
bool OneCharacter(iconv_t cd, std::string_view bytes, std::string* out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buf[16];
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  if (iconv(cd, &in, &inLeft, &dst, &dstLeft) == size_t(-1) || inLeft != 0) return false;
  if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == size_t(-1)) return false;
  std::string got(buf, sizeof buf - dstLeft);
  if (got.empty() || Announced(static_cast<unsigned char>(got[0])) != got.size()) return false;
  *out += got;
  return true;
}

// GBK character by character: two bytes that make one character, else one byte that does, else
// one U+FFFD for the byte.
std::string ReferenceGbk(iconv_t cd, std::string_view in) {
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    if (static_cast<unsigned char>(in[i]) < 0x80) {
      out.push_back(in[i++]);
    } else if (i + 1 < in.size() && OneCharacter(cd, in.substr(i, 2), &out)) {
      i += 2;
    } else if (OneCharacter(cd, in.substr(i, 1), &out)) {
      i += 1;
    } else {
      out += kReplacement;
      i += 1;
    }
  }
  return out;
}

std::shared_ptr<const platform::TextDecoder> gGbk;
iconv_t gReference = reinterpret_cast<iconv_t>(-1);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::QuietLogs();
  gGbk = platform::SystemCodePages().Open(936);
  gReference = iconv_open("UTF-8", "CP936");
  if (!gGbk || gReference == reinterpret_cast<iconv_t>(-1)) std::fprintf(stderr, "text_decode: no GBK here\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in = fuzzkit::AsView(data, size);
  const std::string utf8 = platform::DecodeUtf8Lossy(in);
  if (!platform::IsValidUtf8(utf8)) Fail("lossy UTF-8 is not UTF-8");
  if (utf8 != ReferenceUtf8(in)) Fail("lossy UTF-8 differs from one U+FFFD per maximal ill-formed subsequence");
  if (platform::IsValidUtf8(in) != (utf8 == in)) Fail("well-formed UTF-8 was changed, or ill-formed kept");
  if (platform::DecodeUtf8OrFallback(in, nullptr) != utf8) Fail("no fallback but not lossy UTF-8");
  if (!gGbk || gReference == reinterpret_cast<iconv_t>(-1)) return 0;
  const std::string gbk = gGbk->Decode(in);
  if (!platform::IsValidUtf8(gbk)) Fail("GBK gave text that is not UTF-8");
  if (gbk != ReferenceGbk(gReference, in)) Fail("GBK differs from one U+FFFD per byte it cannot read");
  const std::string chosen = platform::DecodeUtf8OrFallback(in, gGbk.get());
  if (chosen != (platform::HasUtf8Structure(in) ? utf8 : gbk)) Fail("the choice between UTF-8 and GBK");
  return 0;
}
