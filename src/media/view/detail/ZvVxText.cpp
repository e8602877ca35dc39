// Text helpers of the media-player panels.
#include "media/view/detail/ZvVxText.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Utf8.h"

std::string ZvVxText::Shown(std::string_view text) { return std::string(platform::Utf8Head(text, kMaxShownBytes)); }

std::string ZvVxText::Utf16Prefix(std::string_view text, size_t units) {
  size_t i = 0, taken = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    const size_t need = len == 4 ? 2 : 1;  // a character beyond U+FFFF is a surrogate pair
    if (taken + need > units) break;
    taken += need;
    i += len;
  }
  return std::string(text.substr(0, std::min(i, text.size())));
}

std::string ZvVxText::MinSec(double seconds) {
  // Beyond this a server's number is nonsense anyway; the cap keeps the conversion defined.
  constexpr double kMaxSeconds = 1.0e9;
  const double s = std::isfinite(seconds) ? std::clamp(std::trunc(seconds), 0.0, kMaxSeconds) : 0.0;
  const auto whole = static_cast<long long>(s);
  const long long sec = whole % 60;
  return std::to_string(whole / 60) + ":" + (sec < 10 ? "0" : "") + std::to_string(sec);
}

std::string ZvVxText::ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  if (what.empty()) return std::string(text);
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
    out.append(text.substr(from, at - from));
    out.append(with);
    from = at + what.size();
  }
  out.append(text.substr(from));
  return out;
}
