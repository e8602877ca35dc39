// One page (or overlay page) with its widgets and tabs, and the page's layout queries.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/ZvAction.h"
#include "model/ZvJson.h"
#include "model/ZvKeyIndex.h"
#include "model/ZvWidget.h"

// One tab of a tab bar.
struct ZvPageTab {
  std::string id;              // "id" (elements with an empty id are skipped)
  std::string title;           // "title"
  std::string owner;           // "own": tab bar id; empty = the page's first tab bar
  std::vector<ZvAction> acts;  // "acts"
  std::string contentDir;      // "contentDir"
  float contentH = 0;          // "ch"
  float padT = 0;
  float padR = 0;
  float padB = 0;
  float padL = 0;
  bool operator==(const ZvPageTab&) const = default;
};

// The active tab chosen on each tab bar: tab-bar widget id -> tab id.
using ZvTabChoice = std::unordered_map<std::string, std::string>;

struct ZvPage {
  std::string id;
  std::string name;
  bool isHome = false;
  std::string bgType = "color";     // "bg"."type"
  std::string bgColor = "#12161C";  // "bg"."color"
  std::string bgImage;              // "bg"."image"
  std::string bgFit = "fill";       // "bg"."fit"
  int bgOpacity = 100;              // "bg"."opacity", clamped to 0..100
  bool isOverlay = false;           // "overlay" when boolean, else "isOverlay" when boolean
  int overlayW = 0;
  int overlayH = 0;
  int overlayX = -1;
  int overlayY = -1;
  int overlayDim = 55;
  bool closeOnDim = false;
  bool passThrough = false;
  std::string parentPageId;
  float borderWidth = 0;
  std::string borderColor = "#39465A";
  float radius = 0;
  std::vector<ZvAction> onEnter;
  std::vector<ZvWidget> widgets;
  std::vector<ZvPageTab> tabs;

  // Layout of one tab bar's segments.
  struct TabLayout {
    float axis = 0;     // length of the bar along its direction
    float item = 0;     // length of one segment
    float total = 0;    // item * segment count
    float maxOff = 0;   // largest scroll offset, 0 when nothing may scroll
    bool fits = false;  // the segments fit (overflow at most 0.5)
    bool operator==(const TabLayout&) const = default;
  };

  // Content settings that apply to a scroll viewport.
  struct BoxCfg {
    std::string dir;  // "h" horizontal, anything else vertical
    float contentH = 0;
    float padT = 0;
    float padR = 0;
    float padB = 0;
    float padL = 0;
    bool operator==(const BoxCfg&) const = default;
  };

  // Scroll window of one scroll viewport.
  struct ContentWin {
    bool valid = false;
    bool hasCont = false;
    bool scrollableX = false;
    bool scrollableY = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    float spaceW = 0, spaceH = 0;
    float padT = 0, padR = 0, padB = 0, padL = 0;
    bool operator==(const ContentWin&) const = default;
  };

  // Reads one page object with its migrations and indexes its widgets. Throws ZvReadFault on a
  // fault of the page.
  static ZvPage FromJObject(const Json& o);
  // Builds the index of the widgets by id; a page never indexed is searched in order, one edited
  // after indexing must be indexed again.
  void Reindex();

  // First page widget with that id (nullptr when none; an empty id matches an empty id).
  const ZvWidget* WidgetOnPage(std::string_view widgetId) const;

  // Tab queries (first match in document order everywhere).
  int TabIndexOf(const std::string& tabId) const;
  std::string TabIdOfWidget(const ZvWidget* w) const;
  std::string FirstTabsBarId() const;
  std::string TabOwnerOf(const std::string& tabId) const;
  std::string TabBoxOwnerOf(const ZvWidget* w) const;
  std::vector<int> TabListOf(const std::string& barId) const;
  std::string ActiveTabId(const ZvTabChoice* act, const std::string& barId) const;
  std::string TabBoxActiveTab(const ZvWidget* w, const ZvTabChoice* act) const;
  bool IsUnder(const ZvWidget* w, const std::string& ancestorId) const;
  BoxCfg BoxCfgOf(const ZvWidget* w, const std::string& activeTabId) const;
  ContentWin ContentWindowOf(const ZvWidget* box, const std::string& activeTabId) const;
  // Whether the widget is shown under the tab choices: itself and up to 16 ancestors.
  bool WidgetInTab(const ZvWidget* w, const ZvTabChoice* act) const;
  // Whether the widget itself is shown under the tab choices (a tab box follows its bar).
  bool WidgetInTabSelf(const ZvWidget* w, const ZvTabChoice* act) const;

  static TabLayout TabLayoutOf(const ZvWidget* bar, int n, float axis);
  static float TabOffClamp(const TabLayout& l, float offset);
  static float TabOffEnsureVisible(const TabLayout& l, int n, float offset, int index, float pad);

  // A tab box ("group" with tabBox) or a "scrolllist".
  static bool IsScrollViewport(const ZvWidget* w);
  // Overlay rectangle in design pixels of the project.
  int PageW(int projectW) const;
  int PageH(int projectH) const;
  int PageX(int projectW) const;
  int PageY(int projectH) const;

  bool operator==(const ZvPage&) const = default;

 private:
  struct FollowMemo;
  bool WidgetInTabWalk(const ZvWidget* w, const ZvTabChoice* act, FollowMemo& memo) const;
  bool WidgetInTabSelfWalk(const ZvWidget* w, const ZvTabChoice* act, FollowMemo& memo) const;

  ZvKeyIndex _widgetIndex;
};
