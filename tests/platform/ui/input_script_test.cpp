// Input scripts: what the reader takes and refuses, time order, and playback through the app.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiApp.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiInputScript.h"

using platform::UiInputEvent;
using platform::UiKey;
using Type = UiInputEvent::Type;

// The script is already in rising time order, so e[i] below is the i-th entry as written. An entry
// added in the middle shifts each index after it.
TEST(InputScript, ReadsEveryKindOfEvent) {
  std::string err;
  auto events = platform::ParseInputScript(R"([
    {"at": 0, "type": "down", "id": 0, "x": 10.5, "y": 20},
    {"at": 16, "type": "move", "x": 11, "y": 21},
    {"at": 32, "type": "up", "id": -1, "x": 12, "y": 22},
    {"at": 40, "type": "cancel", "id": 3},
    {"at": 50, "type": "keydown", "key": "Escape"},
    {"at": 51, "type": "keyup", "key": "Back"},
    {"at": 52, "type": "keydown", "key": "Backspace"},
    {"at": 53, "type": "keydown", "key": "Enter"},
    {"at": 54, "type": "keyup", "key": "Return"},
    {"at": 55, "type": "keydown", "key": "字"},
    {"at": 56, "type": "keydown", "key": "😀"},
    {"at": 60, "type": "compose", "text": "ni"},
    {"at": 61, "type": "compose", "text": ""},
    {"at": 70, "type": "commit", "text": "你"}
  ])",
                                           &err);
  // This has to be an ASSERT: the lines below dereference the result and index into it, which a
  // failed parse would not allow.
  ASSERT_TRUE(events) << err;
  ASSERT_EQ(events->size(), 14u);
  const auto& e = *events;
  EXPECT_EQ(e[0].type, Type::PointerDown);
  EXPECT_EQ(e[0].pointerId, 0);
  EXPECT_FLOAT_EQ(e[0].x, 10.5f);
  EXPECT_FLOAT_EQ(e[0].y, 20.0f);
  EXPECT_EQ(e[1].type, Type::PointerMove);
  EXPECT_EQ(e[1].pointerId, 0) << "the id defaults to 0";
  // An id of -1 may be written out and is kept as it is. It is the lowest one taken, since the
  // refusal test below has -2 turned down.
  EXPECT_EQ(e[2].pointerId, -1);
  EXPECT_EQ(e[3].type, Type::PointerCancel);
  EXPECT_EQ(e[3].pointerId, 3);
  // What entries 4 to 10, the key events, should turn into.
  struct Key {
    UiKey key;
    std::string text;
    bool down;
  };
  // Names that share a key fold together: Escape and Back both give Back, Enter and Return both
  // give Return. Named keys leave the text empty. Any other key must be one character, counted as
  // a character and not in bytes: 字 takes three bytes in UTF-8 and 😀 four, yet both are accepted
  // as Text.
  const std::vector<Key> keys = {{UiKey::Back, "", true},   {UiKey::Back, "", false},   {UiKey::Backspace, "", true},
                                 {UiKey::Return, "", true}, {UiKey::Return, "", false}, {UiKey::Text, "字", true},
                                 {UiKey::Text, "😀", true}};
  // Keys start at entry 4, so i = 0 checks e[4] and i = 6 checks e[10]. The first compose follows
  // at e[11].
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(e[4 + i].key.key, keys[i].key);
    EXPECT_EQ(e[4 + i].key.text, keys[i].text);
    EXPECT_EQ(e[4 + i].key.down, keys[i].down);
  }
  EXPECT_EQ(e[11].type, Type::Compose);
  EXPECT_EQ(e[11].text, "ni");
  // An empty compose text is valid and stays an event of its own. If the reader dropped it, the
  // commit would not be at e[13].
  EXPECT_EQ(e[12].text, "");
  EXPECT_EQ(e[13].type, Type::Commit);
  EXPECT_EQ(e[13].text, "你");
}

// The two events at 10 are a press and a move. A sort that did not keep ties in written order
// could put the move before its press.
TEST(InputScript, PutsEventsInTimeOrderKeepingTiesAsWritten) {
  std::string err;
  auto events = platform::ParseInputScript(R"([
    {"at": 30, "type": "up", "x": 3, "y": 3},
    {"at": 10, "type": "down", "x": 1, "y": 1},
    {"at": 10, "type": "move", "x": 2, "y": 2}])",
                                           &err);
  ASSERT_TRUE(events) << err;
  std::vector<Type> order;
  for (const auto& ev : *events) order.push_back(ev.type);
  EXPECT_EQ(order, (std::vector<Type>{Type::PointerDown, Type::PointerMove, Type::PointerUp}));
}

TEST(InputScript, RefusesBrokenScriptsWithAReason) {
  const std::vector<std::pair<const char*, const char*>> bad = {
      {"not JSON", "[{"},
      {"not a list", R"({"at": 0, "type": "down"})"},
      {"not an object", "[1]"},
      {"no time", R"([{"type": "down", "x": 1, "y": 1}])"},
      {"negative time", R"([{"at": -1, "type": "down", "x": 1, "y": 1}])"},
      {"time as text", R"([{"at": "0", "type": "down", "x": 1, "y": 1}])"},
      {"unknown type", R"([{"at": 0, "type": "tap", "x": 1, "y": 1}])"},
      {"no position", R"([{"at": 0, "type": "down"}])"},
      {"position as text", R"([{"at": 0, "type": "move", "x": "1", "y": 1}])"},
      {"fractional id", R"([{"at": 0, "type": "down", "id": 1.5, "x": 1, "y": 1}])"},
      {"id below -1", R"([{"at": 0, "type": "cancel", "id": -2}])"},
      {"unknown key", R"([{"at": 0, "type": "keydown", "key": "F13"}])"},
      {"two characters", R"([{"at": 0, "type": "keydown", "key": "ab"}])"},
      {"no key", R"([{"at": 0, "type": "keyup"}])"},
      {"text not a string", R"([{"at": 0, "type": "commit", "text": 5}])"},
  };
  // A refusal has two halves: an empty result and a reason in err. The string is new for each
  // case, so a message from an earlier one cannot satisfy the check.
  for (const auto& [name, text] : bad) {
    SCOPED_TRACE(name);
    std::string err;
    EXPECT_FALSE(platform::ParseInputScript(text, &err));
    EXPECT_FALSE(err.empty());
  }
  std::string err;
  // An empty list is a valid script with no events. The result holds a value whose vector is
  // empty, unlike the refusals above, which hold no value.
  auto empty = platform::ParseInputScript("[]", &err);
  ASSERT_TRUE(empty) << err;
  EXPECT_TRUE(empty->empty());
}

TEST(InputScript, PlaysThroughTheAppsInputPathByTimeFromTheFirstFrame) {
  platform::UiAppOptions opt;
  opt.headless = true;
  opt.width = 400;
  opt.height = 300;
  platform::UiApp app(opt);
  double t = 100;  // the first frame's time: the script's zero
  // Both time functions read the same t by reference, so adding to t is all it takes to move the
  // app's clock.
  app.SetTimeSource([&] { return t; }, [&] { return t; });
  std::string err;
  auto script = platform::ParseInputScript(R"([
    {"at": 0, "type": "down", "id": 2, "x": 40, "y": 50},
    {"at": 20, "type": "move", "id": 2, "x": 60, "y": 70},
    {"at": 20, "type": "keydown", "key": "a"},
    {"at": 35, "type": "keyup", "key": "a"},
    {"at": 35, "type": "compose", "text": "zh"},
    {"at": 35, "type": "commit", "text": "中"},
    {"at": 50, "type": "up", "id": 2, "x": 60, "y": 70}])",
                                           &err);
  ASSERT_TRUE(script) << err;
  // The events are moved into the app, so script must not be read after this.
  app.PlayInput(std::move(*script));
  std::vector<std::string> seen;
  // Keys and input method events go into one list, so their order relative to each other is
  // checked too.
  app.Canvas().onKey = [&](const platform::UiKeyEvent& k) { seen.push_back((k.down ? "down " : "up ") + k.text); };
  app.Canvas().onInputMethod = [&](const platform::UiImeEvent& e) {
    seen.push_back("ime [" + e.composing + "] [" + e.commit + "]");
  };
  int backs = 0;
  app.Canvas().onBack = [&] { ++backs; };
  auto pointers = [&] { return app.Canvas().ActivePointers(); };

  // This frame runs at t = 100 and sets the script's zero, so the event at 0 is due at once.
  app.RunFrame();
  ASSERT_EQ(pointers().size(), 1u);
  EXPECT_EQ(pointers()[0].first, 2);
  // Window pixels from the top left become screen pixels from the bottom left.
  EXPECT_EQ(pointers()[0].second, platform::Vec2(40, 250));
  // Script times are milliseconds while t is in seconds: 19 ms have passed, one short of the move
  // at 20.
  t += 0.019;
  app.RunFrame();
  EXPECT_EQ(pointers()[0].second, platform::Vec2(40, 250)) << "not due yet";
  EXPECT_TRUE(seen.empty());
  // Now at 39 ms, so the events at 20 and 35 all fall due in this one frame and must arrive in
  // script order. The release at 50 still waits.
  t += 0.020;
  app.RunFrame();
  // The canvas is 300 high, so y = 70 from the top becomes 300 - 70 = 230 from the bottom.
  EXPECT_EQ(pointers()[0].second, platform::Vec2(60, 230));
  EXPECT_EQ(seen, (std::vector<std::string>{"down a", "up a", "ime [zh] []", "ime [] [中]"}));
  // Far beyond the last event at 50 ms: a late event is still delivered, and the release removes
  // the pointer.
  t += 0.5;
  app.RunFrame();
  EXPECT_TRUE(pointers().empty());
  EXPECT_EQ(backs, 0);
}

TEST(InputScript, BackCallsOnBackWhenPressedOnly) {
  platform::UiAppOptions opt;
  opt.headless = true;
  platform::UiApp app(opt);
  int backs = 0;
  app.Canvas().onBack = [&] { ++backs; };
  UiInputEvent ev;
  ev.type = Type::KeyDown;
  ev.key.key = UiKey::Back;
  app.Input(ev);
  // The same event object is used again, so both the type and the key's down flag must be changed
  // to make it a release.
  ev.type = Type::KeyUp;
  ev.key.down = false;
  app.Input(ev);
  // Counting the release as well would give 2.
  EXPECT_EQ(backs, 1);
}
