// Text helpers of the model: letter spacing baked into a caption.
#include "model/ZvText.h"

#include <cmath>

#include "platform/text/Utf8.h"

std::string ZvText::ApplyLetterSpacing(std::string_view text, float spacing, float fontSize) {
  if (!(spacing > 0) || text.empty()) return std::string(text);
  const float unit = (fontSize > 1.0f ? fontSize : 1.0f) * 0.2f;
  const float q = std::nearbyint(spacing / unit);
  if (!(q >= 1.0f)) return std::string(text);
  const int n = q > 4.0f ? 4 : static_cast<int>(q);
  const std::u16string units = platform::ToUtf16(text);
  std::u16string out;
  out.reserve(units.size() * static_cast<size_t>(n + 1));
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    out += u;
    // A surrogate pair is one character: no spacing between its halves.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      out += units[++i];
    }
    if (i + 1 < units.size() && u != u'\n') out.append(static_cast<size_t>(n), u'\u2009');
  }
  return platform::FromUtf16(out);
}
