// The desktop soft keyboard: keys and input-method text edit its field while it is open, its
// edges last one frame, Escape closes it instead of going back, closing ends a composition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiApp.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiDesktopKeyboard.h"

namespace {

using platform::UiImeEvent;
using platform::UiKey;
using platform::UiKeyEvent;

// The canvas callbacks record whatever gets past the keyboard to the panel. Empty `keys` and
// `imes` and a zero `backs` therefore show that the open keyboard took the input, while `changes`
// logs its openings and closings.
class SoftKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas.onBack = [&] { ++backs; };
    canvas.onKey = [&](const UiKeyEvent& k) { keys.push_back(k.text); };
    canvas.onInputMethod = [&](const UiImeEvent& e) { imes.push_back(e.composing + "|" + e.commit); };
    kb.onOpenChanged = [&](bool open) { changes.push_back(open); };
  }
  // Presses go in through the canvas and not straight to the keyboard, so the tests also cover who
  // receives them.
  void Down(UiKey key, std::string text = {}) { canvas.Key(UiKeyEvent{key, std::move(text), true}); }
  void Up(UiKey key) { canvas.Key(UiKeyEvent{key, {}, false}); }
  // One tick stands for the next frame; it is what ends the BackspaceDown, ReturnDown and Done
  // edges.
  void Tick() {
    t += 0.016;
    canvas.Tick(t, t);
  }

  // The canvas must be declared before `kb`, because members are initialised in order of
  // declaration and `kb` refers to the keyboard obtained from it.
  platform::UiCanvas canvas{400, 300};
  platform::UiDesktopKeyboard& kb = canvas.SoftKeyboard();
  double t = 0;
  int backs = 0;
  std::vector<std::string> keys, imes;
  std::vector<bool> changes;
};

TEST_F(SoftKeyboardTest, KeysEditTheFieldAtTheCaretAndTheirEdgesLastOneFrame) {
  // Opening puts the caret at the end of the given text, here 2.
  ASSERT_TRUE(kb.Open("ab", {}));
  EXPECT_TRUE(kb.IsActive());
  EXPECT_EQ(kb.Caret(), 2u);
  Down(UiKey::Text, "c");
  // This character is one code point but two UTF-16 units, so the caret goes from 3 to 5.
  Down(UiKey::Text, "😀");
  Up(UiKey::Text);
  EXPECT_EQ(kb.Text(), "abc😀");
  EXPECT_EQ(kb.Caret(), 5u) << "UTF-16 units";
  EXPECT_FALSE(kb.BackspaceDown());

  Down(UiKey::Backspace);
  EXPECT_EQ(kb.Text(), "abc") << "the pair goes whole";
  EXPECT_TRUE(kb.BackspaceDown());
  Tick();
  EXPECT_FALSE(kb.BackspaceDown());

  // Return in a single-line field neither adds a line break nor closes the keyboard; the owner
  // learns of it from the edges and decides.
  Down(UiKey::Return);
  EXPECT_TRUE(kb.ReturnDown());
  EXPECT_TRUE(kb.Done()) << "a single-line field is done in Return's frame";
  EXPECT_EQ(kb.Text(), "abc");
  EXPECT_TRUE(kb.IsActive());
  Tick();
  EXPECT_FALSE(kb.ReturnDown() || kb.Done());

  // An empty field still reports the key.
  kb.SetText("");
  // The edge reports the key press and not a change of text, so an owner can react to Backspace in
  // an empty field.
  Down(UiKey::Backspace);
  EXPECT_TRUE(kb.BackspaceDown());
  EXPECT_EQ(kb.Text(), "");

  EXPECT_TRUE(keys.empty()) << "keys went to the keyboard, not the panel";
  EXPECT_EQ(backs, 0);
}

TEST_F(SoftKeyboardTest, AMultiLineFieldTakesReturnAsANewLine) {
  platform::UiKeyboardOptions multi;
  multi.multiline = true;
  kb.Open("a", multi);
  // The same key that finishes a single-line field is text here, so ReturnDown is set but Done is
  // not.
  Down(UiKey::Return);
  EXPECT_EQ(kb.Text(), "a\n");
  EXPECT_TRUE(kb.ReturnDown());
  EXPECT_FALSE(kb.Done());
}

TEST_F(SoftKeyboardTest, SetTextKeepsTheCaretInsideAndNeverBetweenAPair) {
  kb.Open("", {});
  kb.SetText("hello");
  EXPECT_EQ(kb.Caret(), 0u) << "setting the text leaves the caret";
  kb.SetCaretToEnd();
  EXPECT_EQ(kb.Caret(), 5u);
  kb.SetText("a😀");  // the caret at 5 falls back to the end, 3
  EXPECT_EQ(kb.Caret(), 3u);
  // This text has 4 UTF-16 units: one for each letter and two for the pair.
  kb.SetText("a😀b");
  kb.SetCaretToEnd();
  kb.SetText("😀b");  // 4 is past the end: 3
  EXPECT_EQ(kb.Caret(), 3u);
  kb.SetText("xy");
  EXPECT_EQ(kb.Caret(), 2u);
  kb.SetText("x😀");  // 2 would split the pair
  EXPECT_EQ(kb.Caret(), 1u);
  // Typing shows where the caret really is: the dash lands at 1, in front of the whole pair.
  Down(UiKey::Text, "-");
  EXPECT_EQ(kb.Text(), "x-😀");
}

TEST_F(SoftKeyboardTest, TheInputMethodComposesThenCommitsAtTheCaret) {
  kb.Open("a", {});
  canvas.InputMethod({"ni", ""});
  EXPECT_EQ(kb.Composition(), "ni");
  EXPECT_EQ(kb.Text(), "a") << "a composition is not part of the text";
  canvas.InputMethod({"", "你"});
  EXPECT_EQ(kb.Composition(), "") << "a commit ends the composition";
  EXPECT_EQ(kb.Text(), "a你");
  canvas.InputMethod({"hao", ""});
  // An event with neither part cancels the composition: "hao" disappears and the committed text
  // stays.
  canvas.InputMethod({"", ""});
  EXPECT_EQ(kb.Composition(), "");
  EXPECT_EQ(kb.Text(), "a你");
  EXPECT_TRUE(imes.empty());
}

TEST_F(SoftKeyboardTest, EscapeClosesTheKeyboardInsteadOfGoingBack) {
  kb.Open("a", {});
  canvas.InputMethod({"zh", ""});
  Down(UiKey::Back);
  EXPECT_FALSE(kb.IsActive());
  EXPECT_EQ(kb.Composition(), "") << "closing ends the composition";
  EXPECT_EQ(kb.Text(), "a") << "the last text stays readable";
  EXPECT_EQ(backs, 0);
  // The keyboard is already closed, so this release goes to the panel. It is the first empty
  // string in `keys`, and since `backs` ends at 1 it does not count as going back.
  Up(UiKey::Back);

  // Closed, keys and input-method text go to the panel again and the field stays as it was.
  Down(UiKey::Back);
  Down(UiKey::Text, "b");
  canvas.InputMethod({"", "c"});
  // Setting the text of a closed keyboard is ignored, so the final text is still "a".
  kb.SetText("zzz");
  EXPECT_EQ(backs, 1);
  // The entries are the release of Back, the new press of Back and the typed "b". The press of
  // Back reaches onKey as well as onBack.
  EXPECT_EQ(keys, (std::vector<std::string>{"", "", "b"}));
  EXPECT_EQ(imes, (std::vector<std::string>{"|c"}));
  EXPECT_EQ(kb.Text(), "a");
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(SoftKeyboardTest, OpeningAgainTakesOverAsANewSession) {
  kb.Open("first", {});
  const uint64_t first = kb.Session();
  canvas.InputMethod({"zh", ""});
  // This leaves a composition and a Return edge pending in the first session; the next Open has to
  // clear both.
  Down(UiKey::Return);
  kb.Open("second", {});
  EXPECT_GT(kb.Session(), first);
  EXPECT_EQ(kb.Text(), "second");
  EXPECT_EQ(kb.Caret(), 6u);
  EXPECT_EQ(kb.Composition(), "");
  EXPECT_FALSE(kb.ReturnDown()) << "a key before the open was not typed into it";
  // Taking over an open keyboard reports `true` again without a `false` in between, so a listener
  // cannot rely on the values alternating.
  EXPECT_EQ(changes, (std::vector<bool>{true, true}));
  kb.Close();
  // Closing twice reports only one change.
  kb.Close();
  EXPECT_EQ(changes, (std::vector<bool>{true, true, false}));
}

// A script's keys reach the keyboard through the app's input path before the frame's own step,
// and their edges are gone in the frame after.
TEST(SoftKeyboardScript, ScriptedKeysAndTextReachTheOpenKeyboard) {
  platform::UiAppOptions opt;
  opt.headless = true;
  opt.width = 400;
  opt.height = 300;
  platform::UiApp app(opt);
  double t = 10;
  // Both time sources read the test's `t`, so script events come due only when the test moves it,
  // whatever the speed of the machine.
  app.SetTimeSource([&] { return t; }, [&] { return t; });
  std::string err;
  // The `at` values are milliseconds: each step of 0.021 s below passes the next mark, 20 and then
  // 40.
  auto script = platform::ParseInputScript(R"([
    {"at": 0, "type": "keydown", "key": "h"},
    {"at": 0, "type": "compose", "text": "ni"},
    {"at": 0, "type": "commit", "text": "你"},
    {"at": 20, "type": "keydown", "key": "Backspace"},
    {"at": 20, "type": "keydown", "key": "Enter"},
    {"at": 40, "type": "keydown", "key": "Escape"}])",
                                           &err);
  ASSERT_TRUE(script) << err;
  app.PlayInput(std::move(*script));
  platform::UiDesktopKeyboard& kb = app.Canvas().SoftKeyboard();
  int backs = 0;
  app.Canvas().onBack = [&] { ++backs; };
  std::vector<std::string> seen;
  // The state is sampled inside the frame, while the edges of keys delivered in that same frame
  // can still be read.
  app.onFrame = [&](double, double) {
    seen.push_back(kb.Text() + (kb.BackspaceDown() ? " bs" : "") + (kb.ReturnDown() ? " ret" : "") +
                   (kb.Done() ? " done" : "") + (kb.IsActive() ? "" : " closed"));
  };
  // The keyboard must be open before the first frame, because the events at 0 are delivered in it
  // and would otherwise go to the panel.
  kb.Open("", {});
  app.RunFrame();
  t += 0.021;
  app.RunFrame();
  // Time has not moved, so no new key arrives; this frame shows the edges gone and the text "h"
  // kept.
  app.RunFrame();
  t += 0.021;
  app.RunFrame();
  // The first frame types "h" and commits the character, the second removes it and presses Enter,
  // the third is idle and the fourth closes on Escape.
  EXPECT_EQ(seen, (std::vector<std::string>{"h你", "h bs ret done", "h", "h closed"}));
  EXPECT_EQ(backs, 0);
}

}  // namespace
