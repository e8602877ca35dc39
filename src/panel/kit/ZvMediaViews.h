// The media grids, player panels and followers as pages, builders and the frame loop call them;
// do-nothing until the media view code plugs in. UI thread only, but for WinOf.
#pragma once

#include <string>

class WidgetUI;
struct ZvPage;

class ZvMediaViews {
 public:
  virtual ~ZvMediaViews() = default;

  // A page rebuild emptied the built-widget table: the media grids of the last build go with it.
  virtual void ClearForRebuild() = 0;
  // A page was shown and built: its media grids ask for their lists.
  virtual void RequestMediaForPage(const ZvPage& page) = 0;
  // The run host's notices: a media-list query of a target is going out (manual: a refresh
  // action), and a list for a grid widget arrived.
  virtual void OnMediaQuery(const std::string& targetId, bool manual) = 0;
  virtual void OnMediaList(const std::string& gridId) = 0;
  // End of every page build: the all-panels poll starts the first time.
  virtual void EnsureVxPollAll() = 0;
  // Once per frame: the thumbnail downloads and decodes.
  virtual void PumpThumbs() = 0;
  // A label whose text holds placeholders and that names a media owner follows it.
  virtual void LabelFollow(WidgetUI& label) = 0;
  // A slider or progress bar with a seek action shows its owner's progress.
  virtual void ProgressFollow(WidgetUI& slider) = 0;
  // Any thread (the run host asks on the thread of an action): the window a player panel's live
  // state addresses, 0 when the panel has none.
  virtual int WinOf(const std::string& panelId) const = 0;
};

class ZvNullMediaViews : public ZvMediaViews {
 public:
  void ClearForRebuild() override {}
  void RequestMediaForPage(const ZvPage&) override {}
  void OnMediaQuery(const std::string&, bool) override {}
  void OnMediaList(const std::string&) override {}
  void EnsureVxPollAll() override {}
  void PumpThumbs() override {}
  void LabelFollow(WidgetUI&) override {}
  void ProgressFollow(WidgetUI&) override {}
  int WinOf(const std::string&) const override { return 0; }
};
