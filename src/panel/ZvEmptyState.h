// The empty state: a full-canvas backdrop with the title, the wait line and the host status,
// shown while the panel has no project.
#pragma once

#include <string>

#include "platform/ui/UiRef.h"

namespace platform {
class UiObject;
class UiText;
}  // namespace platform

class ZvEmptyState {
 public:
  // Builds "ZvEmptyState" under the canvas root.
  ZvEmptyState(platform::UiObject& canvasRoot, const std::string& title, const std::string& wait);

  // Shows or hides it; when shown it moves to the top of the canvas.
  void SetShown(bool shown);
  bool Shown() const;
  // Copies the status into the third line when it changed.
  void SetHostLine(const std::string& text);

  platform::UiObject* Root() const { return _root.Get(); }

 private:
  platform::UiRef<platform::UiObject> _root;
  platform::UiRef<platform::UiText> _hostLine;
  std::string _hostLast;
};
