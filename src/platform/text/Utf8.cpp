// UTF-8 validation, lossy decoding and UTF-16 conversion without any locale.
#include "platform/text/Utf8.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// Decodes, checks and converts UTF-8 by hand. SequenceAt judges one sequence strictly;
// ForEachCodePoint walks a text with it and feeds the lossy conversions, while IsValidUtf8 stops
// at its first failure. HasUtf8Structure has a looser test of its own, so bytes can pass it and
// still get U+FFFD from DecodeUtf8Lossy.
constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence starting at i, or 0 when the bytes there are ill-formed.
// On 0, *bad holds the length of the maximal ill-formed prefix to replace by one U+FFFD.
size_t SequenceAt(std::string_view s, size_t i, char32_t* cp, size_t* bad) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    *cp = b0;
    return 1;
  }
  size_t need;
  // Bounds for the second byte only. E0 and F0 raise the lower one to bar overlong forms, ED
  // lowers the upper one to bar surrogates, and F4 lowers it to stay within U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value;
  // C0 and C1 could only start overlong forms, so they fall through to the ill-formed case.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  size_t k = 1;
  // k ends as the number of bytes accepted. For E2 82 41 it stops at 2, so E2 82 becomes one
  // U+FFFD and 41 is read anew as a letter.
  for (; k <= need; ++k) {
    if (i + k >= s.size()) break;
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char l = (k == 1) ? lo : 0x80;
    const unsigned char h = (k == 1) ? hi : 0xBF;
    if (b < l || b > h) break;
    // Six bits per continuation byte: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  if (k <= need) {
    *bad = k;
    return 0;
  }
  *cp = value;
  return need + 1;
}

// Calls f(codePoint) for each code point, ill-formed parts as U+FFFD.
template <class F>
void ForEachCodePoint(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    size_t bad = 0;
    const size_t n = SequenceAt(s, i, &cp, &bad);
    if (n == 0) {
      f(kReplacement);
      // bad is at least 1 here, so the loop always moves on.
      i += bad;
    } else {
      f(cp);
      i += n;
    }
  }
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII eight bytes at a time: most of a project or a message is ASCII.
    uint64_t word;
    while (i + sizeof word <= bytes.size()) {
      // memcpy reads the word without needing aligned data.
      std::memcpy(&word, bytes.data() + i, sizeof word);
      // The mask holds the top bit of each byte, so one non-ASCII byte ends the run; SequenceAt
      // then steps up to it.
      if (word & 0x8080808080808080ull) break;
      i += sizeof word;
    }
    if (i >= bytes.size()) break;
    char32_t cp;
    size_t bad;
    const size_t n = SequenceAt(bytes, i, &cp, &bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool HasUtf8Structure(std::string_view bytes) {
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    size_t need;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      need = 1;
    } else if ((b & 0xF0) == 0xE0) {
      need = 2;
    } else if ((b & 0xF8) == 0xF0) {
      need = 3;
    } else {
      return false;
    }
    // The lead byte counts too: with two bytes left, need = 2 fails. This also keeps the loop
    // below inside the text.
    if (need >= n - i) return false;
    for (size_t k = 1; k <= need; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += need + 1;
  }
  return true;
}

std::string DecodeUtf8Lossy(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  ForEachCodePoint(bytes, [&](char32_t cp) { AppendUtf8(out, cp); });
  return out;
}

std::u16string ToUtf16(std::string_view bytes) {
  std::u16string out;
  // Enough for any input, since no sequence yields more units than it has bytes.
  out.reserve(bytes.size());
  ForEachCodePoint(bytes, [&](char32_t cp) {
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper and lower ten bits give D83D and DE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  });
  return out;
}

std::string FromUtf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      const char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      AppendUtf8(out, cp);
      // The low surrogate was consumed together with the high one.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

// With "a" followed by E2 82 AC and a limit of 3, cut steps back from 3 to 1 and only "a" is
// returned. text[cut] is readable because the text is longer than maxBytes.
std::string_view Utf8Head(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  auto continuation = [&](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
  size_t cut = maxBytes;
  // Back to the lead byte of the sequence the limit falls into: at most three bytes back.
  for (size_t back = 0; cut > 0 && back < 3 && continuation(cut); ++back) --cut;
  return text.substr(0, continuation(cut) ? maxBytes : cut);
}

size_t Utf16Length(std::string_view bytes) {
  size_t n = 0;
  ForEachCodePoint(bytes, [&](char32_t cp) { n += cp >= 0x10000 ? 2 : 1; });
  return n;
}

}  // namespace platform
