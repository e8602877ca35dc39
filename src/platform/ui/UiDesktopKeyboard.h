// The soft keyboard on a desktop: a text field fed by the window's key and input-method events
// while it is open.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/UiSoftKeyboard.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class UiDesktopKeyboard final : public UiSoftKeyboard {
 public:
  bool Open(std::string_view text, const UiKeyboardOptions& options) override;
  void Close() override;
  uint64_t Session() const override { return _session; }
  bool IsActive() const override { return _open; }

  std::string Text() const override;
  void SetText(std::string_view text) override;
  void SetCaretToEnd() override;
  size_t Caret() const override { return _caret; }
  std::string Composition() const override { return _composition; }

  bool BackspaceDown() const override { return _backspaceDown; }
  bool ReturnDown() const override { return _returnDown; }
  bool Done() const override { return _done; }

  const UiKeyboardOptions& Options() const { return _options; }

  // A key of the window while open: Back (Escape) closes the keyboard, Backspace deletes the
  // character before the caret, Return reports done (a new line when multi-line), a character
  // is typed at the caret. True when the keyboard took the event (every key while open).
  bool HandleKey(const UiKeyEvent& event);
  // Input-method text while open: committed text is typed at the caret and ends the
  // composition; the composition is replaced by the event's. True when the keyboard took it.
  bool HandleInputMethod(const UiImeEvent& event);
  // The frame is over: the edges are cleared.
  void EndFrame();

  // Told when the keyboard opens (also on a take-over) or closes, so the window can switch the
  // system input method on and off and drop the composition it holds.
  std::function<void(bool open)> onOpenChanged;

 private:
  void Insert(std::u16string_view units);
  void ClearEdges();
  void Notify(bool open);

  bool _open = false;
  uint64_t _session = 0;
  UiKeyboardOptions _options;
  std::u16string _text;
  size_t _caret = 0;  // UTF-16 units, never inside a surrogate pair
  std::string _composition;
  bool _backspaceDown = false, _returnDown = false, _done = false;
};

}  // namespace platform
