// The system soft keyboard as the panel sees it: one text field edited by the keyboard and its
// input method, read whole once per frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class UiKeyboardLayout { Default };

struct UiKeyboardOptions {
  UiKeyboardLayout layout = UiKeyboardLayout::Default;
  bool autocorrection = false;
  bool multiline = false;
  bool secure = false;
  bool alert = false;
  std::string placeholder;
};

// UI thread only. The per-frame edges (BackspaceDown, ReturnDown, Done) hold during the frame
// that follows the input and are gone after the canvas's next tick.
class UiSoftKeyboard {
 public:
  virtual ~UiSoftKeyboard() = default;

  // Shows the keyboard over `text` (UTF-8). An open keyboard is taken over: its composition
  // ends and a new session begins. False when the platform could not show it.
  virtual bool Open(std::string_view text, const UiKeyboardOptions& options) = 0;
  // Hides the keyboard; a composition in progress is dropped. The text stays readable.
  virtual void Close() = 0;
  // Counts the opens; a reader compares it with the one its own Open gave to learn whether
  // someone else has opened the keyboard since.
  virtual uint64_t Session() const = 0;
  virtual bool IsActive() const = 0;

  // The field's committed text (UTF-8); an input method's composition is not part of it.
  virtual std::string Text() const = 0;
  // Replaces the text of an open keyboard; the caret stays where it was, within the new text.
  virtual void SetText(std::string_view text) = 0;
  virtual void SetCaretToEnd() = 0;
  // Caret position in UTF-16 units.
  virtual size_t Caret() const = 0;
  // The input method's composition in progress (UTF-8), empty when there is none.
  virtual std::string Composition() const = 0;

  // This frame: the hardware Backspace key went down; Return or the keypad Enter went down;
  // the keyboard reported that the user is done (Return on a single-line field).
  virtual bool BackspaceDown() const = 0;
  virtual bool ReturnDown() const = 0;
  virtual bool Done() const = 0;
};

}  // namespace platform
