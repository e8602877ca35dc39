// Project-wide lookups: first match in document order, pages first, then widgets; the ones by id
// go through the project's indexes.
#include "host/ZvLookup.h"

using zvlookup::Ref;

const ZvWidget* ZvLookup::FindWidget(const ZvProject& project, const std::string& widgetId) {
  return project.FindWidget(widgetId);
}

const std::vector<ZvAction>* ZvLookup::ActionsFor(const ZvWidget& widget, const std::string& event) {
  for (const auto& [name, list] : widget.actions)
    if (name == event) return &list;
  return nullptr;
}

const std::vector<ZvAction>* ZvLookup::ClickActionsOf(const ZvProject& project, const std::string& pageId,
                                                      const std::string& widgetId) {
  const ZvWidget* w = project.FindWidgetOn(pageId, widgetId);
  return w ? ActionsFor(*w, "click") : nullptr;
}

int ZvLookup::CountRunActions(const ZvProject& project) {
  int n = 0;
  for (const auto& p : project.pages)
    for (const auto& w : Ref(p).widgets)
      for (const auto& [name, list] : Ref(w).actions)
        for (const auto& a : list)
          if (Ref(a).kind == ZvActionKind::Run) ++n;
  return n;
}

const ZvPage* ZvLookup::FindPage(const ZvProject& project, const std::string& pageId) {
  return project.PageById(pageId);
}

const ZvWidget* ZvLookup::FirstVxPlayer(const ZvProject& project) {
  for (const auto& p : project.pages)
    for (const auto& w : Ref(p).widgets)
      if (Ref(w).type == ZvWidgetType::Vexlo || Ref(w).type == ZvWidgetType::Qzora) return &Ref(w);
  return nullptr;
}

const ZvCmdSet* ZvLookup::FindCmdSet(const ZvProject& project, const std::string& setId) {
  return project.FindCmdSet(setId);
}
