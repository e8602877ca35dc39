// Project-wide lookups shared by the host, the action engine and the command-set runner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/ZvProject.h"

namespace zvlookup {

// Lists of the model may hold records or pointers to them; these read either.
template <class T>
const T& Ref(const T& v) {
  return v;
}
template <class T>
const T& Ref(const std::shared_ptr<T>& v) {
  return *v;
}
template <class T>
const T& Ref(const std::unique_ptr<T>& v) {
  return *v;
}

}  // namespace zvlookup

struct ZvLookup {
  // First widget with exactly this id over the pages in order (an empty id matches too).
  static const ZvWidget* FindWidget(const ZvProject& project, const std::string& widgetId);
  // The widget's list for an event, or none.
  static const std::vector<ZvAction>* ActionsFor(const ZvWidget& widget, const std::string& event);
  // The "click" list of the first widget with that id, on the named page only when one is given.
  static const std::vector<ZvAction>* ClickActionsOf(const ZvProject& project, const std::string& pageId,
                                                     const std::string& widgetId);
  // Number of "run" actions in every event list of every widget.
  static int CountRunActions(const ZvProject& project);
  // First page with that id.
  static const ZvPage* FindPage(const ZvProject& project, const std::string& pageId);
  // First media-player panel ("vexlo" or "qzora").
  static const ZvWidget* FirstVxPlayer(const ZvProject& project);
  // First command set with that id; none for an empty id.
  static const ZvCmdSet* FindCmdSet(const ZvProject& project, const std::string& setId);
};
