// Text helpers of the model: letter spacing baked into a caption.
#pragma once

#include <string>
#include <string_view>

struct ZvText {
  // Inserts n THIN SPACEs (U+2009) after each character but the last and any line feed, with
  // n = round-half-even(spacing / (max(fontSize, 1) * 0.2)) capped at 4; the text unchanged when
  // spacing <= 0, the text is empty or n < 1. A surrogate pair is one character.
  static std::string ApplyLetterSpacing(std::string_view text, float spacing, float fontSize);
};
