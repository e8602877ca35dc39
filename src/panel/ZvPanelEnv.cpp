// The panel environment's lookups of the page on screen.
#include "panel/ZvPanelEnv.h"

#include "model/ZvProject.h"

namespace {
const std::string kNoPage;
}

const std::string& ZvPanelEnv::CurPageId() const { return curPageId ? *curPageId : kNoPage; }

const ZvPage* ZvPanelEnv::CurrentPage() const {
  const ZvProject* p = Project();
  return p ? p->PageById(CurPageId()) : nullptr;
}
