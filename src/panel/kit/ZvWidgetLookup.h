// Widget lookups over a project: by id, the ancestor visibility walks and the build-order keys.
#pragma once

#include <string_view>
#include <vector>

struct ZvProject;
struct ZvPage;
struct ZvWidget;

class ZvWidgetLookup {
 public:
  static constexpr int kMaxZSteps = 32;       // a parentId chain is followed at most this far
  static constexpr int kMaxVisibleSteps = 8;  // ancestors looked at for visibility

  // First widget with that id, pages in order, widgets in document order; none for "" or no project.
  static const ZvWidget* FindWidgetById(const ZvProject* proj, std::string_view id);
  // False when one of the first 8 ancestors is hidden; the widget's own flag is not looked at.
  static bool ParentVisible(const ZvProject* proj, const ZvWidget* w);
  // The widget's own flag and its ancestors.
  static bool EffVisible(const ZvProject* proj, const ZvWidget* w);

  // First widget of the page with that id.
  static const ZvWidget* FindWidgetZ(const ZvPage& page, std::string_view id);
  // z of the widget's root on the same page, and the number of steps taken to it (at most 32).
  static int ZRootZ(const ZvPage& page, const ZvWidget& w);
  static int ZDepth(const ZvPage& page, const ZvWidget* w);
  // The page's widgets stable-sorted by (ZRootZ, ZDepth, z); ties keep document order.
  static std::vector<const ZvWidget*> BuildOrder(const ZvPage& page);
};
