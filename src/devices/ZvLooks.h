// What a device result shows on a widget: the look of a state and the look of a read value.
#pragma once

#include <string>

// A bound widget's side with the text, fill and image of that side.
struct ZvStateLook {
  bool on = false;
  std::string text, fill, image;
};

// A read value: the display text and its colour, and the control value and span when found.
struct ZvReadLook {
  std::string text, textColor;
  bool hasVal = false;
  double val = 0;
  bool hasSpan = false;
  double span = 0;
};
