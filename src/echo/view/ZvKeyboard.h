// The keyboard bridge of one "keyboard" button: opens the soft keyboard and forwards what is
// typed to the PC agent of the echo view the button serves, as text and key messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class UiSoftKeyboard;
}
class ZvKeyboardLink;

// The soft keyboard reports only its whole text, so each new text is diffed against what was
// already sent: removed characters become Backspace presses, added ones text. The keyboard is
// opened over a pad of invisible zero-width spaces, so a delete on an empty-looking field still
// changes the text. UI thread only.
class ZvKeyboard {
 public:
  static constexpr int kSentinel = 96;
  static constexpr int kMaxBackspace = 8;
  static constexpr int kVkBackspace = 8;
  static constexpr int kVkEnter = 13;
  // kSentinel times U+200B.
  static const std::u16string& Pad();

  // `echoClientId`: the button's own source id, empty to ask the link.
  ZvKeyboard(ZvKeyboardLink& link, platform::UiSoftKeyboard& keyboard, std::string ctrlId, std::string echoClientId);
  // Closes the soft keyboard when it still shows this button's session.
  ~ZvKeyboard();
  ZvKeyboard(const ZvKeyboard&) = delete;
  ZvKeyboard& operator=(const ZvKeyboard&) = delete;

  // The button was clicked.
  void Open();
  // Once per frame, with the frame's unscaled duration; nothing while closed.
  void Update(double unscaledFrameMs);
  bool IsOpen() const { return _kb != nullptr; }

  // Accounts for the keyboard's text `cur`: Backspaces for what was removed since `_sent`,
  // then what was added as one text message; only while the served stream runs.
  void Sync(std::u16string_view cur);
  // `count` Backspace presses (down and up) to the served stream.
  void SendBackspace(int count);
  // Sends Enter at most once per frame when Return went down or the keyboard is done.
  void CheckEnter(std::u16string_view cur);
  // Code points of `text` from `start` to the end; a surrogate pair counts once.
  static int CountCodePoints(std::u16string_view text, size_t start);

  bool PadUsable() const { return _padUsable; }
  int EnterCount() const { return _enterCount; }
  const std::u16string& Sent() const { return _sent; }

 private:
  bool Mine() const;
  void Closed(bool finalSync);
  void TrackFrame(double ms);

  ZvKeyboardLink& _link;
  platform::UiSoftKeyboard& _keyboard;
  std::string _ctrlId;
  std::string _echoClientId;

  std::u16string _sent;
  platform::UiSoftKeyboard* _kb = nullptr;  // the open keyboard, or none
  uint64_t _session = 0;                    // the keyboard's session this button opened
  bool _wasActive = false;
  bool _padUsable = true;
  int64_t _frames = 0;
  int64_t _enterFrame = -1;
  int _enterCount = 0;

  // Frame times of the first 3 s after opening, reported once a second.
  bool _sessTracking = false;
  double _sessSec = 0;  // unscaled seconds since opening
  double _sessReportAt = 0;
  int _sessFrames = 0;
  double _sessMaxMs = 0;
};
