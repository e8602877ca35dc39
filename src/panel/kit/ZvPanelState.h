// What the panel shows: the project, the page on screen and the design size. Owned by the panel
// object, handed to its parts by reference; written by the page manager only. UI thread only.
#pragma once

#include <memory>
#include <string>

struct ZvPage;
struct ZvProject;

struct ZvPanelState {
  static constexpr int kDefaultDesignW = 1920;
  static constexpr int kDefaultDesignH = 1200;

  std::shared_ptr<const ZvProject> project;  // none until the first project is applied
  std::string curPageId;                     // the page on screen; empty at first
  // The last positive project size; 0 until a project sets it.
  int designW = 0;
  int designH = 0;

  // The design size in force: designW x designH, 1920 x 1200 where not set.
  int DesignW() const { return designW > 0 ? designW : kDefaultDesignW; }
  int DesignH() const { return designH > 0 ? designH : kDefaultDesignH; }
  const ZvProject* Project() const { return project.get(); }
  // The page of the project whose id is curPageId, or none.
  const ZvPage* CurrentPage() const;
};
