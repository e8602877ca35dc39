// Scripted input for black-box runs: a JSON list of timed pointer, key and input-method events,
// played through the same path as the window's own input.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/UiTypes.h"

namespace platform {

// One input event as the window delivers it, or a script. Pointer positions are window pixels
// with the origin at the top left.
struct UiInputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, PointerCancel, KeyDown, KeyUp, Compose, Commit };
  double atMs = 0;  // scripts: after the first frame
  Type type = Type::PointerDown;
  int pointerId = 0;  // -1 is the mouse
  float x = 0, y = 0;
  UiKeyEvent key;    // key events
  std::string text;  // Compose (the composition so far; empty ends it) and Commit
};

// The script's text: a JSON array of objects
//   {"at": ms, "type": "down" | "move" | "up", "id": pointer (0 when left out), "x": px, "y": px}
//   {"at": ms, "type": "cancel", "id": pointer}
//   {"at": ms, "type": "keydown" | "keyup", "key": "Escape" | "Back" | "Backspace" | "Return" |
//                                                  "Enter" | one character}
//   {"at": ms, "type": "compose" | "commit", "text": text}
// Events come out in time order (a stable sort). Nothing, with the reason in *err, for text
// that breaks these rules.
std::optional<std::vector<UiInputEvent>> ParseInputScript(std::string_view json, std::string* err);

// Hands out the events of a script as their time comes.
class UiInputPlayer {
 public:
  explicit UiInputPlayer(std::vector<UiInputEvent> events) : _events(std::move(events)) {}
  // The events due `elapsedMs` after the first frame, each once.
  std::vector<UiInputEvent> Due(double elapsedMs);
  bool Done() const { return _next >= _events.size(); }

 private:
  std::vector<UiInputEvent> _events;
  size_t _next = 0;
};

}  // namespace platform
