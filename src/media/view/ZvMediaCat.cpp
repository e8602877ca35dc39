// File categories of the media-player library panels.
#include "media/view/ZvMediaCat.h"

#include <array>
#include <initializer_list>

namespace {

struct CatRow {
  int cat;
  std::initializer_list<const char*> exts;
  std::initializer_list<const char*> keywords;
  const char* name;
};

const std::array<CatRow, 4> kRows = {{
    {1,
     {".mp4", ".avi", ".mkv", ".mov", ".wmv", ".flv", ".webm", ".ts", ".m4v", ".mpg", ".mpeg", ".rmvb", ".3gp", ".vob",
      ".rm"},
     {"视频", "video"},
     "视频"},
    {2,
     {".jpg", ".jpeg", ".png", ".bmp", ".gif", ".webp", ".tif", ".tiff", ".svg", ".heic", ".ico"},
     {"图片", "图像", "image", "photo"},
     "图片"},
    {3, {".ppt", ".pptx", ".pps", ".ppsx", ".odp"}, {"ppt", "幻灯"}, "PPT"},
    {4, {".html", ".htm", ".mht", ".mhtml", ".url", ".xhtml"}, {"网页", "web", "html"}, "网页"},
}};

}  // namespace

std::string ZvMediaCat::VxLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

int ZvMediaCat::VxMediaCatOfExt(std::string_view extIn) {
  std::string ext = VxLowerAscii(extIn);
  if (ext.empty()) return 0;
  if (ext.front() != '.') ext.insert(ext.begin(), '.');
  for (const CatRow& row : kRows)
    for (const char* e : row.exts)
      if (ext == e) return row.cat;
  return 0;
}

int ZvMediaCat::VxMediaCatOf(std::string_view ext, std::string_view kindText, std::string_view name) {
  if (int c = VxMediaCatOfExt(ext); c > 0) return c;
  if (!kindText.empty()) {
    const std::string kind = VxLowerAscii(kindText);
    for (const CatRow& row : kRows)
      for (const char* k : row.keywords)
        if (kind.find(k) != std::string::npos) return row.cat;
  }
  const size_t dot = name.rfind('.');
  if (name.empty() || dot == std::string_view::npos) return kOther;
  const int c = VxMediaCatOfExt(name.substr(dot));
  return c > 0 ? c : kOther;
}

int ZvMediaCat::VxMediaCatView(bool noWin, int cat) { return noWin && cat > 2 ? kOther : cat; }

std::string ZvMediaCat::VxMediaCatName(int cat) {
  for (const CatRow& row : kRows)
    if (row.cat == cat) return row.name;
  return "其他";
}
