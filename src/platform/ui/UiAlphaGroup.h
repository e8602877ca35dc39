// Alpha, interactable and hit blocking for an object and its children.
#pragma once

#include "platform/ui/UiComponent.h"

namespace platform {

class UiAlphaGroup : public UiComponent {
 public:
  const char* KindName() const override { return "AlphaGroup"; }
  float Alpha() const { return _alpha; }
  void SetAlpha(float alpha) {
    // Clamped to 0..1; NaN reads as 0.
    float next = alpha > 0 ? (alpha < 1 ? alpha : 1) : 0;
    if (next == _alpha) return;
    _alpha = next;
    MarkDirty(UiDamage::Subtree);
  }
  bool Interactable() const { return _interactable; }
  void SetInteractable(bool on) { _interactable = on; }
  bool BlocksHits() const { return _blocksHits; }
  void SetBlocksHits(bool on) { _blocksHits = on; }
  // When set, groups above this one do not apply to it or its children.
  bool IgnoreParentGroups() const { return _ignoreParents; }
  void SetIgnoreParentGroups(bool on) {
    _ignoreParents = on;
    MarkDirty(UiDamage::Subtree);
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
