// Test and black-box hooks: input in canvas coordinates (y down), screenshots, tree dumps.
#pragma once

#include <string>

#include "platform/ui/UiTypes.h"

namespace platform {

class UiCanvas;
class UiObject;

class UiTestHooks {
 public:
  explicit UiTestHooks(UiCanvas& canvas) : _canvas(canvas) {}

  // Canvas coordinates with y down from the top-left corner, as a designer measures them.
  Vec2 ToScreen(Vec2 topLeftCanvas) const;
  void Down(Vec2 p, int pointerId = -1);
  void Move(Vec2 p, int pointerId = -1);
  void Up(Vec2 p, int pointerId = -1);
  void Tap(Vec2 p, int pointerId = -1);
  // Down at from, `steps` moves along the line, up at to.
  void Drag(Vec2 from, Vec2 to, int steps = 8, int pointerId = -1);
  void Scroll(Vec2 p, Vec2 delta);
  void Key(UiKey key, std::string text = {});

  // Renders if needed and writes the frame as PNG.
  bool SavePng(const std::string& path, std::string* err);
  // Renders if needed and reads one pixel, canvas coordinates y down.
  Color PixelAt(Vec2 topLeftCanvas);
  // Names, world rectangles (canvas units, y up: x, y, w, h), active flags, components with
  // their kind, enabled flag, colour and text.
  std::string DumpTree(int indent = 2) const;
  bool SaveTree(const std::string& path, std::string* err) const;

 private:
  UiCanvas& _canvas;
};

}  // namespace platform
