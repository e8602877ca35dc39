// The media grids of "group" widgets with mediaGrid set: a scrolling grid of the names a media
// server reported, each cell with its thumbnail, border, name and tap; the hint while there is no
// list; and the thumbnail addresses and query notices of the grids' servers.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiObject;
class UiText;
enum class TextAnchor;
}  // namespace platform
class WidgetUI;
class ZvVxPanels;
struct ZvWidget;

// Where the cells of a grid go, in design pixels of the widget.
struct ZvMediaGridLayout {
  float lh = 0;      // name row height
  float W = 0;       // inner width
  float cw = 0;      // cell width
  float ch = 0;      // cell height
  float gx = 0;      // column gap
  float gy = 0;      // row gap
  int cols = 1;      // columns
  int rows = 0;      // rows for the cell count
  float thumbH = 0;  // thumbnail height
  float left = 0;    // left offset that centres the columns
  float contentH = 0;

  // The layout of n cells in the grid of group g.
  static ZvMediaGridLayout Of(const ZvWidget& g, size_t n);
  // Top-left corner of cell i in the content (y up from the content's top edge).
  platform::Vec2 CellPos(size_t i) const;
};

// UI thread only.
class ZvMediaGrids {
 public:
  static constexpr const char* kHint = "点「刷新列表」获取媒体列表（运行时自动生成按钮）";
  static constexpr int kDefaultThumbPort = 1368;
  // The most cells one grid builds: a list may hold millions of names (an HTTP target's 16 MiB
  // reply), and that many cells would freeze the UI thread and exhaust memory.
  static constexpr size_t kMaxCells = 4096;
  static constexpr size_t kNameUnits = 16;

  explicit ZvMediaGrids(ZvVxPanels& panels) : _p(panels) {}

  // After a "group" with mediaGrid was built: its grid, filled from the stored list at once.
  void BuildMediaGrid(WidgetUI& ui);
  // Rebuilds every cell of a grid from the host's list (the hint when there is none).
  void FillMediaGrid(const std::string& gid);
  // The host queries the target: refresh (manual) or retry its servers' thumbnails.
  void OnMediaQuery(const std::string& targetId, bool manual);
  void OnMediaList(const std::string& gid);
  // A page rebuild: the grids of the last build are forgotten.
  void Clear() { _mediaGrids.clear(); }
  bool Has(const std::string& gid) const { return _mediaGrids.count(gid) != 0; }

  // "http://ip:port/zthumbnail/media/<name escaped>.jpg"; "" without grid, suite target or ip.
  std::string ThumbUrlOf(const std::string& gid, const std::string& mediaName) const;

  // s itself when it has max UTF-16 units or fewer, else its first max units (max - 1 when the
  // last would split a surrogate pair) and "…".
  static std::string Ellipsis(const std::string& s, size_t max);
  // Every UTF-8 byte but letters, digits, "-", "_", ".", "~" as "%" and two upper-case hex digits.
  static std::string EscapeDataString(std::string_view s);
  // A "Text" child across parent's width at its bottom (atBottom) or top edge, h high, in the
  // proto widget's font; the text overflows its box and takes no touches.
  static platform::UiText* MakeGridText(platform::UiObject& parent, const ZvWidget& proto, const std::string& s,
                                        float fontSize, const platform::Color& col, platform::TextAnchor anchor,
                                        float h, platform::Vec2 pos, bool atBottom);

 private:
  struct MediaGridView {
    std::shared_ptr<const ZvWidget> group;
    platform::UiRef<platform::UiObject> content;
  };

  ZvVxPanels& _p;
  std::map<std::string, MediaGridView, std::less<>> _mediaGrids;
};
