// Reading input scripts with Qt's JSON reader, and their playback by time.
#include "platform/ui/UiInputScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>
#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Turns JSON text into input events in time order and hands them out as time passes.
// ParseInputScript checks the document's form and has ReadEvent fill one event per list entry; the
// first bad entry rejects the whole script, with its index and the reason in the error text. The
// sort at the end is what UiInputPlayer relies on, since Due stops at the first event still ahead.
constexpr qsizetype kMaxEvents = 100000;

// Names match exactly, case included, so "escape" is refused. Anything else must be a single
// character, which takes two UTF-16 units when it lies outside the basic plane.
bool KeyFromName(const QString& name, UiKeyEvent* key) {
  if (name == "Escape" || name == "Back") {
    key->key = UiKey::Back;
  } else if (name == "Backspace") {
    key->key = UiKey::Backspace;
  } else if (name == "Return" || name == "Enter") {
    key->key = UiKey::Return;
  } else if (name.size() == 1 || (name.size() == 2 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate())) {
    // Refuses control characters such as a tab. Half of a surrogate pair is not printable by
    // itself, hence the exception for pairs.
    if (!name.at(0).isPrint() && !name.at(0).isHighSurrogate()) return false;
    key->key = UiKey::Text;
    key->text = name.toStdString();
  } else {
    return false;
  }
  return true;
}

// Returns false in every case, so a caller can report and leave in one statement; err may be null.
bool Fail(std::string* err, qsizetype index, const std::string& why) {
  if (err) *err = "input script event " + std::to_string(index) + ": " + why;
  return false;
}

bool ReadEvent(const QJsonValue& value, qsizetype index, UiInputEvent* ev, std::string* err) {
  if (!value.isObject()) return Fail(err, index, "not an object");
  QJsonObject o = value.toObject();
  QJsonValue at = o.value("at");
  // A missing "at" reads as undefined, which is not a number, so it is refused here as well.
  if (!at.isDouble() || !std::isfinite(at.toDouble()) || at.toDouble() < 0)
    return Fail(err, index, "\"at\" must be a number of milliseconds, 0 or more");
  ev->atMs = at.toDouble();
  const QString type = o.value("type").toString();
  using T = UiInputEvent::Type;
  static const std::pair<const char*, T> kTypes[] = {
      {"down", T::PointerDown}, {"move", T::PointerMove}, {"up", T::PointerUp},    {"cancel", T::PointerCancel},
      {"keydown", T::KeyDown},  {"keyup", T::KeyUp},      {"compose", T::Compose}, {"commit", T::Commit}};
  auto found = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const auto& t) { return type == t.first; });
  if (found == std::end(kTypes)) return Fail(err, index, "unknown type \"" + type.toStdString() + "\"");
  ev->type = found->second;
  switch (ev->type) {
    case T::PointerDown:
    case T::PointerMove:
    case T::PointerUp:
    case T::PointerCancel: {
      QJsonValue id = o.value("id");
      // Only a missing id falls back to 0; null, "1" and 1.5 are errors.
      if (!id.isUndefined() &&
          (!id.isDouble() || id.toDouble() != std::floor(id.toDouble()) || id.toDouble() < -1 || id.toDouble() > 1000))
        return Fail(err, index, "\"id\" must be a pointer number from -1 to 1000");
      ev->pointerId = id.isUndefined() ? 0 : id.toInt();
      // A cancel needs no position, so x and y are not read and stay 0.
      if (ev->type == T::PointerCancel) break;
      QJsonValue x = o.value("x"), y = o.value("y");
      if (!x.isDouble() || !y.isDouble() || !std::isfinite(x.toDouble()) || !std::isfinite(y.toDouble()))
        return Fail(err, index, "\"x\" and \"y\" must be numbers of window pixels");
      ev->x = float(x.toDouble());
      ev->y = float(y.toDouble());
      break;
    }
    case T::KeyDown:
    case T::KeyUp:
      if (!KeyFromName(o.value("key").toString(), &ev->key))
        return Fail(err, index, "\"key\" must be Escape, Back, Backspace, Return, Enter or one character");
      ev->key.down = ev->type == T::KeyDown;
      break;
    case T::Compose:
    case T::Commit:
      // Checks for a string, not for content: empty text is allowed, as it ends a composition.
      if (!o.value("text").isString()) return Fail(err, index, "\"text\" must be a string");
      ev->text = o.value("text").toString().toStdString();
      break;
  }
  return true;
}

}  // namespace

std::optional<std::vector<UiInputEvent>> ParseInputScript(std::string_view json, std::string* err) {
  QJsonParseError perr{};
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())), &perr);
  if (perr.error != QJsonParseError::NoError) {
    if (err) *err = "input script is not JSON: " + perr.errorString().toStdString();
    return std::nullopt;
  }
  if (!doc.isArray()) {
    if (err) *err = "input script must be a JSON list of events";
    return std::nullopt;
  }
  QJsonArray list = doc.array();
  // Checked before the event vector is allocated; exactly kMaxEvents entries still pass.
  if (list.size() > kMaxEvents) {
    if (err) *err = "input script has more than " + std::to_string(kMaxEvents) + " events";
    return std::nullopt;
  }
  std::vector<UiInputEvent> events(size_t(list.size()));
  for (qsizetype i = 0; i < list.size(); ++i) {
    if (!ReadEvent(list.at(i), i, &events[size_t(i)], err)) return std::nullopt;
  }
  // Stable, so a down and an up both at 100 ms keep the order in which the script lists them.
  std::stable_sort(events.begin(), events.end(),
                   [](const UiInputEvent& a, const UiInputEvent& b) { return a.atMs < b.atMs; });
  return events;
}

// Resumes where the last call stopped. With events at 0, 50 and 120, Due(60) returns two and
// Due(130) the third; after a long gap everything overdue comes in one batch.
std::vector<UiInputEvent> UiInputPlayer::Due(double elapsedMs) {
  std::vector<UiInputEvent> due;
  while (_next < _events.size() && _events[_next].atMs <= elapsedMs) due.push_back(_events[_next++]);
  return due;
}

}  // namespace platform
