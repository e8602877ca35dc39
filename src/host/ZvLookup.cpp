// Project-wide lookups: first match in document order, pages first, then widgets.
#include "host/ZvLookup.h"

using zvlookup::Ref;

const ZvWidget* ZvLookup::FindWidget(const ZvProject& project, const std::string& widgetId) {
  for (const auto& p : project.pages)
    for (const auto& w : Ref(p).widgets)
      if (Ref(w).id == widgetId) return &Ref(w);
  return nullptr;
}

const std::vector<ZvAction>* ZvLookup::ActionsFor(const ZvWidget& widget, const std::string& event) {
  for (const auto& [name, list] : widget.actions)
    if (name == event) return &list;
  return nullptr;
}

const std::vector<ZvAction>* ZvLookup::ClickActionsOf(const ZvProject& project, const std::string& pageId,
                                                      const std::string& widgetId) {
  if (widgetId.empty()) return nullptr;
  for (const auto& p : project.pages) {
    const ZvPage& page = Ref(p);
    if (!pageId.empty() && page.id != pageId) continue;
    for (const auto& w : page.widgets)
      if (Ref(w).id == widgetId) return ActionsFor(Ref(w), "click");
  }
  return nullptr;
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
  for (const auto& p : project.pages)
    if (Ref(p).id == pageId) return &Ref(p);
  return nullptr;
}

const ZvWidget* ZvLookup::FirstVxPlayer(const ZvProject& project) {
  for (const auto& p : project.pages)
    for (const auto& w : Ref(p).widgets)
      if (Ref(w).type == ZvWidgetType::Vexlo || Ref(w).type == ZvWidgetType::Qzora) return &Ref(w);
  return nullptr;
}

const ZvCmdSet* ZvLookup::FindCmdSet(const ZvProject& project, const std::string& setId) {
  if (setId.empty()) return nullptr;
  for (const auto& s : project.cmdSets)
    if (Ref(s).id == setId) return &Ref(s);
  return nullptr;
}
