// Alpha, interactable and hit blocking for an object and its children.
#pragma once

#include "platform/ui/UiComponent.h"

namespace platform {

class UiAlphaGroup : public UiComponent {
 public:
  const char* KindName() const override { return "AlphaGroup"; }
  float Alpha() const { return _alpha; }
  void SetAlpha(float alpha) {
    _alpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
    MarkDirty();
  }
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool on) { _interactable = on; }
  bool BlocksHits() const { return _blocksHits; }
  void SetBlocksHits(bool on) { _blocksHits = on; }
  // When set, groups above this one do not apply to it or its children.
  bool IgnoreParentGroups() const { return _ignoreParents; }
  void SetIgnoreParentGroups(bool on) {
    _ignoreParents = on;
    MarkDirty();
  }

  // Whether controls on this object are interactable under the groups above and on it.
  static bool InteractableAt(const class UiObject* object);

 private:
  float _alpha = 1;
  bool _interactable = true;
  bool _blocksHits = true;
  bool _ignoreParents = false;
};

}  // namespace platform
