// The page on screen, looked up in the project shown.
#include "panel/kit/ZvPanelState.h"

#include "model/ZvProject.h"

const ZvPage* ZvPanelState::CurrentPage() const { return project ? project->PageById(curPageId) : nullptr; }
