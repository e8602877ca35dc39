// The four small buttons that serve an echo view: "keyboard", "echozoom", "echoreset" and
// "echofull": their base, drawn icon and label, and the handlers their clicks call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "echo/view/ZvEchoPanel.h"
#include "platform/gfx/Color.h"
#include "platform/ui/UiPointer.h"
#include "platform/ui/UiRef.h"

namespace platform {
class UiImage;
class UiObject;
}  // namespace platform
class WidgetUI;
class ZvWidgetFactory;
struct ZvWidget;

struct ZvEchoButtons {
  static constexpr platform::Color kIconFallback{0.6f, 0.66f, 0.72f, 1};
  static constexpr platform::Color kXColor{0.91f, 0.93f, 0.96f, 1};

  // The builder of the four types (the type picks the icon and the handler).
  static void Build(ZvEchoPanel& panel, ZvWidgetFactory& factory, WidgetUI& rec);
  // A part of an icon: a child image pivoted at the box centre, size and position relative to it
  // (y up), turned by `degrees`, no touch.
  static platform::UiImage* IconBar(platform::UiObject& box, const char* name, float w, float h, float x, float y,
                                    float degrees, const platform::Color& color);
};

// Base of the handlers: a click on the widget calls Click.
class ZvEchoButton : public platform::UiPointerTarget {
 public:
  uint32_t HandledEvents() const override { return platform::kPointerClick; }
  void OnPointerClick(platform::UiPointerEvent&) override { Click(); }
  virtual void Click() = 0;

  ZvEchoPanel::Handle client;
  std::shared_ptr<const ZvWidget> def;
  std::string ctrlId;
};

// "keyboard": opens the keyboard bridge of the served view.
class ZvKeyboardButton : public ZvEchoButton {
 public:
  const char* KindName() const override { return "EchoKeyboard"; }
  void Click() override;
};

// "echozoom": switches the served view's local zoom mode; its own state, recoloured.
class ZvEchoZoom : public ZvEchoButton {
 public:
  static constexpr platform::Color kOnColor{0.24f, 0.74f, 0.96f, 1};
  static constexpr platform::Color kOffColor{0.62f, 0.68f, 0.76f, 1};

  const char* KindName() const override { return "EchoZoom"; }
  void Click() override { Toggle(); }
  void Toggle();
  void SetOn(bool on);
  bool IsOn() const { return _on; }
  void Apply();

  std::shared_ptr<WidgetUI> ui;
  std::vector<platform::UiRef<platform::UiImage>> tint;  // the five icon parts

 private:
  bool _on = false;
};

// "echoreset": resets the served view's zoom and pan.
class ZvEchoReset : public ZvEchoButton {
 public:
  const char* KindName() const override { return "EchoReset"; }
  void Click() override { Fire(); }
  void Fire();
};

// "echofull": shows the served view full screen, or leaves it.
class ZvEchoFull : public ZvEchoButton {
 public:
  static constexpr platform::Color kOnColor{0.24f, 0.74f, 0.96f, 1};
  static constexpr platform::Color kOffColor{0.6f, 0.66f, 0.72f, 1};

  const char* KindName() const override { return "EchoFull"; }
  void Click() override { Fire(); }
  void Fire();
  void SetOn(bool on);
  bool IsOn() const { return _on; }
  void Apply();

  std::vector<platform::UiRef<platform::UiImage>> tint;   // the eight corner bars
  std::vector<platform::UiRef<platform::UiImage>> tintX;  // the two bars of the X

 private:
  bool _on = false;
};
