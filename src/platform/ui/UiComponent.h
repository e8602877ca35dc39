// Base of the parts attached to a UiObject; each can be switched off apart from its object.
#pragma once

#include "platform/ui/UiRef.h"
#include "platform/ui/UiTypes.h"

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
  // Records what a change of this part can alter on screen (see UiObject::MarkDirty); nothing
  // while the part is switched off.
  void MarkDirty(UiDamage kind) const;
  virtual void OnAttached() {}
  virtual void OnEnabledChanged() {}

 private:
  friend class UiObject;
  // Adding, removing or switching this part on or off.
  void MarkComponentChange() const;
  UiObject* _object = nullptr;
  bool _enabled = true;
};

}  // namespace platform
