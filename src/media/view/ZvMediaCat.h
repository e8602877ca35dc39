// File categories of the media-player library panels: from an extension, a kind text or a name.
#pragma once

#include <string>
#include <string_view>

// Categories: 1 video, 2 image, 3 PPT, 4 web page, 5 other; 0 only from an extension not known.
struct ZvMediaCat {
  static constexpr int kVideo = 1;
  static constexpr int kImage = 2;
  static constexpr int kPpt = 3;
  static constexpr int kWeb = 4;
  static constexpr int kOther = 5;

  // A to Z lowered, every other byte unchanged.
  static std::string VxLowerAscii(std::string_view s);
  // 0 to 4: the category of an extension, with or without its leading ".".
  static int VxMediaCatOfExt(std::string_view extIn);
  // 1 to 5: the extension decides, else a keyword of the kind text, else the name's last extension.
  static int VxMediaCatOf(std::string_view ext, std::string_view kindText, std::string_view name);
  // A panel without windows (Qzora) knows only video, image and other.
  static int VxMediaCatView(bool noWin, int cat);
  // The display name; "其他" for any value outside 1 to 4.
  static std::string VxMediaCatName(int cat);
};
