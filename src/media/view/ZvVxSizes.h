// The size rules of a media-player library panel, from its font size and design size.
#pragma once

#include <string_view>

struct ZvWidget;

// Project values are cleaned first: a font size as the widget kit draws it, design sizes finite
// and within 0..1e6.
struct ZvVxSizes {
  static float Fs(const ZvWidget& w);
  static float W(const ZvWidget& w);
  static float H(const ZvWidget& w);

  static float VxWinBtnH(const ZvWidget& w);
  static float VxWinBtnW(const ZvWidget& w);
  static float VxTabH(const ZvWidget& w);
  static float VxGrpH(const ZvWidget& w);
  static float VxKindBarH(const ZvWidget& w);
  static float VxRightGutter(const ZvWidget& w);
  // Estimated width of a text: per UTF-16 unit a space 0.3, another ASCII unit 0.55, anything
  // else 1 times the size.
  static float VxTextW(std::string_view s, float fs);

  // The bar font sizes, rounded to the nearest integer (halves to even).
  static int FsBtn(const ZvWidget& w);  // window and category buttons and options
  static int FsWin(const ZvWidget& w);  // window list
  static int FsTab(const ZvWidget& w);  // kind tabs
  static int FsGrp(const ZvWidget& w);  // group button, its list and "播放该组"

  // Grid insets: below 1 means 8.
  static float PadX(const ZvWidget& w);
  static float PadT(const ZvWidget& w);
};
