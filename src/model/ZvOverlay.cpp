// The overlay page rectangle and the scroll-viewport test.
#include "model/ZvPage.h"

#include <cstdint>

bool ZvPage::IsScrollViewport(const ZvWidget* w) {
  if (!w) return false;
  return (w->tabBox && w->type == ZvWidgetType::Group) || w->type == ZvWidgetType::ScrollList;
}

int ZvPage::PageW(int projectW) const { return (isOverlay && overlayW > 0) ? overlayW : projectW; }

int ZvPage::PageH(int projectH) const { return (isOverlay && overlayH > 0) ? overlayH : projectH; }

namespace {

// A negative position centres the page; the page is then kept inside the project.
int PlaceInRoom(int pos, int64_t room) {
  int64_t x = pos >= 0 ? pos : room / 2;
  if (x > room) x = room;
  if (x < 0) x = 0;
  return static_cast<int>(x);
}

}  // namespace

int ZvPage::PageX(int projectW) const { return PlaceInRoom(overlayX, int64_t{projectW} - PageW(projectW)); }

int ZvPage::PageY(int projectH) const { return PlaceInRoom(overlayY, int64_t{projectH} - PageH(projectH)); }
