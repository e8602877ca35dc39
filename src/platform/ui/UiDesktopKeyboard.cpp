// The desktop soft keyboard: a UTF-16 text field with a caret, edited by keys and input-method text.
#include "platform/ui/UiDesktopKeyboard.h"

#include <algorithm>

#include "platform/text/Utf8.h"
#include "platform/ui/UiThread.h"

namespace platform {

namespace {
// Edits one UTF-16 buffer at a caret from key and input-method events. While open it takes every
// event, and while closed it returns false so the canvas can pass the event on. Backspace, Return
// and done are edges that last until EndFrame, so they must be read before it. Close keeps the
// text, which stays readable until the next Open.
bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// A caret of at most `pos` that does not split a surrogate pair.
size_t CaretAt(const std::u16string& text, size_t pos) {
  pos = std::min(pos, text.size());
  // A caret of 1 between the two halves of a pair moves back to 0.
  if (pos > 0 && pos < text.size() && IsHigh(text[pos - 1]) && IsLow(text[pos])) --pos;
  return pos;
}
}  // namespace

bool UiDesktopKeyboard::Open(std::string_view text, const UiKeyboardOptions& options) {
  ZV_ASSERT_UI_THREAD();
  _open = true;
  // Also raised when already open, so an earlier user can tell that the keyboard was taken over.
  ++_session;
  _options = options;
  _text = ToUtf16(text);
  _caret = _text.size();
  _composition.clear();
  // Keys of this frame that came before the keyboard were not typed into it.
  ClearEdges();
  Notify(true);
  return true;
}

void UiDesktopKeyboard::Close() {
  ZV_ASSERT_UI_THREAD();
  if (!_open) return;
  _open = false;
  _composition.clear();
  Notify(false);
}

std::string UiDesktopKeyboard::Text() const { return FromUtf16(_text); }

void UiDesktopKeyboard::SetText(std::string_view text) {
  ZV_ASSERT_UI_THREAD();
  if (!_open) return;
  _text = ToUtf16(text);
  // The caret keeps its place where it can: 5 becomes 3 if the new text has three units.
  _caret = CaretAt(_text, _caret);
}

void UiDesktopKeyboard::SetCaretToEnd() {
  if (_open) _caret = _text.size();
}

void UiDesktopKeyboard::Insert(std::u16string_view units) {
  _text.insert(_caret, units);
  _caret += units.size();
}

bool UiDesktopKeyboard::HandleKey(const UiKeyEvent& event) {
  ZV_ASSERT_UI_THREAD();
  if (!_open) return false;
  // Releases are swallowed too, but change nothing.
  if (!event.down) return true;
  switch (event.key) {
    case UiKey::Back:
      Close();
      break;
    case UiKey::Backspace:
      // Set even when the caret is at 0 and there is nothing to delete.
      _backspaceDown = true;
      if (_caret > 0) {
        // Removes both halves of a surrogate pair, as half a character would be left otherwise.
        size_t n = _caret >= 2 && IsLow(_text[_caret - 1]) && IsHigh(_text[_caret - 2]) ? 2 : 1;
        _text.erase(_caret - n, n);
        _caret -= n;
      }
      break;
    case UiKey::Return:
      _returnDown = true;
      if (_options.multiline)
        Insert(u"\n");
      else
        _done = true;
      break;
    case UiKey::Text:
      Insert(ToUtf16(event.text));
      break;
    case UiKey::Other:
      break;
  }
  return true;
}

bool UiDesktopKeyboard::HandleInputMethod(const UiImeEvent& event) {
  ZV_ASSERT_UI_THREAD();
  if (!_open) return false;
  if (!event.commit.empty()) Insert(ToUtf16(event.commit));
  // Kept apart from the text until committed. An event with no composing text ends the
  // composition.
  _composition = event.composing;
  return true;
}

void UiDesktopKeyboard::EndFrame() { ClearEdges(); }

void UiDesktopKeyboard::ClearEdges() { _backspaceDown = _returnDown = _done = false; }

void UiDesktopKeyboard::Notify(bool open) {
  if (onOpenChanged) {
    auto fn = onOpenChanged;
    fn(open);
  }
}

}  // namespace platform
