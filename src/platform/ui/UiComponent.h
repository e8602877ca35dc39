// Base of the parts attached to a UiObject; each can be switched off apart from its object.
#pragma once

#include "platform/ui/UiRef.h"

namespace platform {

class UiObject;

class UiComponent : public UiTracked {
 public:
  ~UiComponent() override = default;
  UiObject* Object() const { return _object; }
  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  // Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  // A short kind name for tree dumps ("Image", "Text", ...).
  virtual const char* KindName() const = 0;

 protected:
  UiComponent() = default;
  // Marks the canvas for repainting (and layout).
  void MarkDirty() const;
  virtual void OnAttached() {}
  virtual void OnEnabledChanged() {}

 private:
  friend class UiObject;
  UiObject* _object = nullptr;
  bool _enabled = true;
};

}  // namespace platform
