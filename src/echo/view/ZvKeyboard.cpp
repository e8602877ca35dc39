// The keyboard bridge: open, the frame step, and the diff of the keyboard's text against what was sent.
#include "echo/view/ZvKeyboard.h"

#include <algorithm>
#include <cmath>

#include "echo/stream/ZvEchoStream.h"
#include "echo/view/ZvKeyboardLink.h"
#include "model/ZvLog.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiSoftKeyboard.h"

namespace {
bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The common start of two texts in UTF-16 units, never ending between the halves of a pair.
size_t CommonPrefix(std::u16string_view a, std::u16string_view b) {
  const size_t m = std::min(a.size(), b.size());
  size_t p = 0;
  while (p < m && a[p] == b[p]) ++p;
  if (p > 0 && IsHigh(a[p - 1]) && ((p < a.size() && IsLow(a[p])) || (p < b.size() && IsLow(b[p])))) --p;
  return p;
}

// Drops the last code point of the text (a surrogate pair whole); nothing when it is empty.
void DropLastCodePoint(std::u16string& text) {
  if (text.empty()) return;
  size_t n = text.size() >= 2 && IsLow(text.back()) && IsHigh(text[text.size() - 2]) ? 2 : 1;
  text.resize(text.size() - n);
}
}  // namespace

const std::u16string& ZvKeyboard::Pad() {
  static const std::u16string pad(kSentinel, u'\u200B');
  return pad;
}

ZvKeyboard::ZvKeyboard(ZvKeyboardLink& link, platform::UiSoftKeyboard& keyboard, std::string ctrlId,
                       std::string echoClientId)
    : _link(link), _keyboard(keyboard), _ctrlId(std::move(ctrlId)), _echoClientId(std::move(echoClientId)) {}

ZvKeyboard::~ZvKeyboard() {
  // A keyboard nobody reads would go on taking the panel's keys.
  if (Mine() && _kb->IsActive()) _kb->Close();
}

bool ZvKeyboard::Mine() const { return _kb && _kb->Session() == _session; }

int ZvKeyboard::CountCodePoints(std::u16string_view text, size_t start) {
  int n = 0;
  for (size_t i = start; i < text.size(); ++i) {
    ++n;
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) ++i;
  }
  return n;
}

void ZvKeyboard::Open() {
  const std::string src = !_echoClientId.empty() ? _echoClientId : _link.ResolveKbdTarget(_ctrlId);
  if (_link.EchoForCtrl(_ctrlId)) _link.BeginKeyboardSession(_ctrlId, src);
  if (Mine() && _kb->IsActive()) return;

  _sent = _padUsable ? Pad() : std::u16string();
  _enterCount = 0;
  _frames = 0;
  _enterFrame = -1;
  _wasActive = true;
  _sessTracking = true;
  _sessSec = 0;
  _sessReportAt = 1;
  _sessFrames = 0;
  _sessMaxMs = 0;

  ZvEchoStream* echo = _link.EchoForCtrl(_ctrlId);
  if (echo) echo->SetKeyboardBusy(true);
  _link.DiagNote("键盘弹出（会盖住屏幕下方；下面 3 秒逐秒记最长帧）");

  const std::string text = platform::FromUtf16(_sent);
  if (_keyboard.Open(text, platform::UiKeyboardOptions{})) {
    _kb = &_keyboard;
    _session = _keyboard.Session();
    _keyboard.SetText(text);
    _keyboard.SetCaretToEnd();
  } else {
    // No keyboard, no frame step that would ever clear the mark.
    _kb = nullptr;
    if (echo) echo->SetKeyboardBusy(false);
  }
  ZvLog::I("键盘控件: 调出系统键盘（被控端 {0}{1}）", src.empty() ? std::string("(默认)") : src,
           _padUsable ? "" : " / 哨兵不可用，退格走按键兜底");
}

void ZvKeyboard::TrackFrame(double ms) {
  if (!_sessTracking) return;
  if (!std::isfinite(ms) || ms < 0) ms = 0;
  _sessSec += ms / 1000.0;
  ++_sessFrames;
  _sessMaxMs = std::max(_sessMaxMs, ms);
  if (_sessSec < _sessReportAt) return;
  _link.DiagNote(ZvLog::Format("键盘会话 第{0:0}s：帧 {1}，最长帧 {2:0} ms", _sessSec, _sessFrames, _sessMaxMs));
  _sessFrames = 0;
  _sessMaxMs = 0;
  if (_sessSec >= 3)
    _sessTracking = false;
  else
    _sessReportAt = _sessSec + 1;
}

void ZvKeyboard::Update(double unscaledFrameMs) {
  if (!_kb) return;
  ++_frames;
  TrackFrame(unscaledFrameMs);
  if (!Mine()) {
    // Another button opened the keyboard over this one's: its text is no longer ours.
    Closed(false);
    return;
  }
  if (_kb->IsActive()) {
    // Kept up every frame: a button that gave the keyboard up may have cleared the mark of a
    // stream both serve.
    if (ZvEchoStream* echo = _link.EchoForCtrl(_ctrlId)) echo->SetKeyboardBusy(true);
  }
  if (!_kb->Composition().empty()) return;

  const std::u16string cur = platform::ToUtf16(_kb->Text());
  if (_padUsable && !_sent.empty() && cur.empty() && _frames <= 4) {
    _padUsable = false;
    _sent.clear();
    _kb->SetText("");
    ZvLog::W("键盘控件: 输入法不保留零宽哨兵 ⇒ 退格改用按键兜底");
    return;
  }
  if (cur != _sent) {
    Sync(cur);
  } else if (_kb->BackspaceDown()) {
    SendBackspace(1);
    DropLastCodePoint(_sent);
  }
  CheckEnter(cur);
  if (!_kb->IsActive() && _wasActive) Closed(true);
}

void ZvKeyboard::Closed(bool finalSync) {
  _wasActive = false;
  if (finalSync) Sync(platform::ToUtf16(_kb->Text()));
  _kb = nullptr;
  _sent.clear();
  _sessTracking = false;
  if (ZvEchoStream* echo = _link.EchoForCtrl(_ctrlId)) echo->SetKeyboardBusy(false);
  _link.DiagNote("键盘收起：回显恢复满负荷");
}

void ZvKeyboard::Sync(std::u16string_view cur) {
  ZvEchoStream* echo = _link.EchoForCtrl(_ctrlId);
  if (echo && echo->Ready()) {
    const size_t p = CommonPrefix(_sent, cur);
    const int n = CountCodePoints(_sent, p);
    if (n <= kMaxBackspace) {
      SendBackspace(n);
      if (cur.size() > p) echo->SendText(platform::FromUtf16(cur.substr(p)));
    } else if (_padUsable) {
      _padUsable = false;
      ZvLog::W("键盘控件: 本地缓冲异常变化（要退 {0} 格）⇒ 改用退格按键兜底", n);
    }
  }
  // Text typed while the stream is down is never sent later.
  _sent = std::u16string(cur);
}

void ZvKeyboard::SendBackspace(int count) {
  if (count <= 0) return;
  ZvEchoStream* echo = _link.EchoForCtrl(_ctrlId);
  if (!echo) return;
  for (int i = 0; i < count; ++i) {
    echo->SendKey(kVkBackspace, true);
    echo->SendKey(kVkBackspace, false);
  }
}

void ZvKeyboard::CheckEnter(std::u16string_view cur) {
  // A line feed typed into the field went out as text already.
  if (!cur.empty() && (cur.back() == u'\n' || cur.back() == u'\r')) return;
  if (!_kb) return;
  const bool done = _kb->Done();
  if (!done && !_kb->ReturnDown()) return;
  if (_enterFrame == _frames) return;
  _enterFrame = _frames;
  ZvEchoStream* echo = _link.EchoForCtrl(_ctrlId);
  if (!echo || !echo->Ready()) {
    ZvLog::W("键盘控件: 收到回车但回显通道未就绪，已丢弃");
    return;
  }
  echo->SendKey(kVkEnter, true);
  echo->SendKey(kVkEnter, false);
  ++_enterCount;
  ZvLog::I("键盘控件: 回车 → 被控端（{0}）", done ? "输入法完成键" : "回车按键");
}
