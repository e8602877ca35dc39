// Text helpers of the media-player panels: display cuts, time texts and placeholder replacement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct ZvVxText {
  // The longest text a panel element shows: a server's reply can be 16 MiB, and laid out as
  // text it would stall the UI thread; labels elsewhere in the panel are cut the same way.
  static constexpr size_t kMaxShownBytes = 4096;

  // The text cut to kMaxShownBytes at a character boundary.
  static std::string Shown(std::string_view text);
  // The first `units` UTF-16 units of well-formed UTF-8 text, never half a surrogate pair.
  static std::string Utf16Prefix(std::string_view text, size_t units);
  // Seconds cut to whole seconds towards zero as minutes, ":" and two-digit seconds; minutes
  // are not limited. Negative values show as 0:00.
  static std::string MinSec(double seconds);
  // Every occurrence of `what` replaced; the inserted text is not searched again.
  static std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);
};
