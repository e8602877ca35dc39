// The keyboard bridge over a fake link and a fake soft keyboard, its messages read by an
// in-process echo server: what each change of the keyboard's text sends, Enter, composition,
// a stream that is down, closing, and the canvas's own keyboard driven by key events.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "echo/stream/EchoTestServer.h"
#include "echo/stream/ZvEchoStream.h"
#include "echo/view/ZvKeyboard.h"
#include "echo/view/ZvKeyboardLink.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiSoftKeyboard.h"
#include "support/LogCapture.h"
#include "support/Wait.h"

namespace {

using echotest::EchoTestServer;

const std::string kBsDown = R"({"t":"input","type":"key","vk":8,"down":true})";
const std::string kBsUp = R"({"t":"input","type":"key","vk":8,"down":false})";
const std::string kEnterDown = R"({"t":"input","type":"key","vk":13,"down":true})";
const std::string kEnterUp = R"({"t":"input","type":"key","vk":13,"down":false})";
const std::string kMark = R"({"t":"mark"})";
const std::string kSub = R"({"t":"sub","quality":60,"maxW":1920,"fps":30,"client":"ev1"})";

std::string Text(const std::string& s) { return R"({"t":"input","type":"text","s":")" + s + "\"}"; }
// Messages of n Backspace presses followed by `then`.
std::vector<std::string> Bs(int n, std::vector<std::string> then = {}) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    out.push_back(kBsDown);
    out.push_back(kBsUp);
  }
  out.insert(out.end(), then.begin(), then.end());
  return out;
}

std::u16string U(const std::string& utf8) { return platform::ToUtf16(utf8); }
std::u16string Pad(int n = ZvKeyboard::kSentinel) { return std::u16string(n, u'\u200B'); }

class FakeKeyboard : public platform::UiSoftKeyboard {
 public:
  bool Open(std::string_view t, const platform::UiKeyboardOptions& o) override {
    ++opens;
    options = o;
    if (refuse) return false;
    active = true;
    ++session;
    text = std::string(t);
    composition.clear();
    return true;
  }
  void Close() override { active = false; }
  uint64_t Session() const override { return session; }
  bool IsActive() const override { return active; }
  std::string Text() const override { return text; }
  void SetText(std::string_view t) override {
    text = std::string(t);
    ++setTexts;
  }
  void SetCaretToEnd() override { caretToEnd = true; }
  size_t Caret() const override { return 0; }
  std::string Composition() const override { return composition; }
  bool BackspaceDown() const override { return backspace; }
  bool ReturnDown() const override { return ret; }
  bool Done() const override { return done; }

  bool refuse = false, active = false, caretToEnd = false;
  int opens = 0, setTexts = 0;
  uint64_t session = 0;
  platform::UiKeyboardOptions options;
  std::string text, composition;
  bool backspace = false, ret = false, done = false;
};

class FakeLink : public ZvKeyboardLink {
 public:
  ZvEchoStream* EchoForCtrl(const std::string& ctrlId) override {
    lookups.push_back(ctrlId);
    return echo;
  }
  std::string ResolveKbdTarget(const std::string&) override { return resolved; }
  void BeginKeyboardSession(const std::string& ctrlId, const std::string& sourceId) override {
    sessions.push_back(ctrlId + " " + sourceId);
  }
  void DiagNote(std::string_view note) override { notes.emplace_back(note); }

  ZvEchoStream* echo = nullptr;
  std::string resolved;
  std::vector<std::string> lookups, sessions, notes;
};

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stream = std::make_unique<ZvEchoStream>();
    stream->SetSource("127.0.0.1", server.Port(), 0);
    stream->StartStream(kSub);
    ASSERT_TRUE(server.WaitFrames(0, 1));
    link.echo = stream.get();
  }

  // One frame with the keyboard showing `text`; returns what went out during it. The edges
  // hold for this frame only, as the canvas's tick clears them.
  std::vector<std::string> Frame(const std::u16string& text, bool backspace = false, bool ret = false,
                                 bool done = false) {
    fake.text = platform::FromUtf16(text);
    fake.backspace = backspace;
    fake.ret = ret;
    fake.done = done;
    bridge.Update(16.7);
    fake.backspace = fake.ret = fake.done = false;
    return Drain();
  }
  // What the stream sent since the last drain: everything before a marker queued after it.
  std::vector<std::string> Drain() {
    stream->EnqueueJson(kMark);
    ++marks;
    EXPECT_TRUE(testwait::Eventually([&] {
      int seen = 0;
      for (const auto& f : server.Frames(0)) seen += f.payload == kMark;
      return seen >= marks;
    }));
    std::vector<std::string> out;
    auto frames = server.Frames(0);
    for (size_t i = taken; i < frames.size(); ++i) {
      taken = i + 1;
      if (frames[i].payload == kMark) break;
      out.push_back(frames[i].payload);
    }
    return out;
  }
  bool HasLine(const std::string& text) {
    for (const auto& l : log.Lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  void Open() {
    bridge.Open();
    Drain();
  }

  LogCapture log;
  EchoTestServer server;
  std::unique_ptr<ZvEchoStream> stream;
  FakeLink link;
  FakeKeyboard fake;
  ZvKeyboard bridge{link, fake, "kb1", ""};
  int marks = 0;
  size_t taken = 1;  // the subscription
};

TEST_F(KeyboardTest, OpenFillsThePadMarksTheStreamBusyAndLogs) {
  link.resolved = "pc-7";
  bridge.Open();
  EXPECT_TRUE(bridge.IsOpen());
  EXPECT_EQ(fake.text, platform::FromUtf16(Pad()));
  EXPECT_EQ(fake.setTexts, 1);
  EXPECT_TRUE(fake.caretToEnd);
  EXPECT_EQ(fake.options.layout, platform::UiKeyboardLayout::Default);
  EXPECT_FALSE(fake.options.autocorrection || fake.options.multiline || fake.options.secure || fake.options.alert);
  EXPECT_EQ(fake.options.placeholder, "");
  EXPECT_TRUE(stream->KeyboardBusy());
  EXPECT_EQ(link.sessions, (std::vector<std::string>{"kb1 pc-7"}));
  EXPECT_EQ(link.notes, (std::vector<std::string>{"键盘弹出（会盖住屏幕下方；下面 3 秒逐秒记最长帧）"}));
  EXPECT_TRUE(HasLine("[ZV] 键盘控件: 调出系统键盘（被控端 pc-7）"));

  // A second click while it is up changes nothing but asks for the session again.
  fake.text = "x";
  bridge.Open();
  EXPECT_EQ(fake.opens, 1);
  EXPECT_EQ(fake.text, "x");
  EXPECT_EQ(link.sessions.size(), 2u);
  EXPECT_TRUE(Drain().empty());
}

TEST_F(KeyboardTest, TheButtonsOwnSourceWinsAndNoEchoMeansNoSession) {
  link.echo = nullptr;
  ZvKeyboard own(link, fake, "kb2", "pc-own");
  own.Open();
  EXPECT_TRUE(link.sessions.empty());
  EXPECT_TRUE(HasLine("[ZV] 键盘控件: 调出系统键盘（被控端 pc-own）"));
  fake.Close();
  own.Update(16);
  ZvKeyboard byDefault(link, fake, "kb3", "");
  byDefault.Open();
  EXPECT_TRUE(HasLine("[ZV] 键盘控件: 调出系统键盘（被控端 (默认)）"));
}

// Each row: the text accounted for, the keyboard's next text, what goes out, whether the pad
// survives. Texts carry the pad as the keyboard holds it.
TEST_F(KeyboardTest, EachChangeOfTheTextSendsItsBackspacesAndText) {
  struct Case {
    const char* name;
    std::u16string sent, cur;
    std::vector<std::string> messages;
    bool padAfter = true;
    const char* warning = nullptr;
  };
  const std::vector<Case> cases = {
      {"a and b in one frame", Pad(), Pad() + u"ab", {Text("ab")}},
      {"visible delete", Pad() + u"ab", Pad() + u"a", Bs(1)},
      {"delete on an empty-looking field", Pad(), Pad(95), Bs(1)},
      {"surrogate emoji deleted", Pad() + U("a😀"), Pad() + u"a", Bs(1)},
      {"emoji swapped inside its pair", Pad() + U("😀"), Pad() + U("😁"), Bs(1, {Text("😁")})},
      {"hello into help", Pad() + u"hello", Pad() + u"help", Bs(2, {Text("p")})},
      {"chinese commit", Pad(), Pad() + U("你好"), {Text("你好")}},
      {"quote and backslash", Pad(), Pad() + u"a\"\\", {Text(R"(a\"\\)")}},
      {"eight deleted at once", Pad() + u"abcdefgh", Pad(), Bs(8)},
      {"nine deleted at once",
       Pad() + u"abcdefghi",
       Pad(),
       {},
       false,
       "[ZV] 键盘控件: 本地缓冲异常变化（要退 9 格）⇒ 改用退格按键兜底"},
      {"ten-letter word replaced",
       Pad() + u"abcdefghij",
       Pad() + u"ABCDEFGHIJ",
       {},
       false,
       "[ZV] 键盘控件: 本地缓冲异常变化（要退 10 格）⇒ 改用退格按键兜底"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvKeyboard kb(link, fake, "kb1", "");
    kb.Open();
    fake.text = platform::FromUtf16(c.sent);
    kb.Update(16);
    Drain();
    ASSERT_EQ(kb.Sent(), c.sent);
    const size_t before = log.Lines().size();
    fake.text = platform::FromUtf16(c.cur);
    kb.Update(16);
    EXPECT_EQ(Drain(), c.messages);
    EXPECT_EQ(kb.Sent(), c.cur);
    EXPECT_EQ(kb.PadUsable(), c.padAfter);
    std::vector<std::string> warnings;
    auto lines = log.Lines();
    for (size_t i = before; i < lines.size(); ++i)
      if (lines[i].find("⇒") != std::string::npos) warnings.push_back(lines[i]);
    EXPECT_EQ(warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    fake.Close();
  }
}

TEST_F(KeyboardTest, LettersInTwoFramesGoOutOneMessageEach) {
  Open();
  EXPECT_EQ(Frame(Pad() + u"a"), (std::vector<std::string>{Text("a")}));
  EXPECT_EQ(Frame(Pad() + u"ab"), (std::vector<std::string>{Text("b")}));
  EXPECT_TRUE(Frame(Pad() + u"ab").empty());
}

TEST_F(KeyboardTest, DeletingThePadSendsOneBackspaceEachUpTo96Times) {
  Open();
  for (int left = ZvKeyboard::kSentinel - 1; left >= 0; --left) {
    ASSERT_EQ(Frame(Pad(left)), Bs(1)) << left;
  }
  // The field is really empty now: the keyboard has nothing left to remove.
  EXPECT_TRUE(Frame(u"").empty());
  EXPECT_TRUE(bridge.PadUsable());
}

TEST_F(KeyboardTest, AnInputMethodThatDropsThePadTurnsItOffForGood) {
  Open();
  // Frames 1 to 4 after opening count; the keyboard comes up empty in the fourth.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Frame(Pad()).empty());
  const int setTexts = fake.setTexts;
  EXPECT_TRUE(Frame(u"").empty());
  EXPECT_FALSE(bridge.PadUsable());
  EXPECT_EQ(fake.setTexts, setTexts + 1);
  EXPECT_EQ(fake.text, "");
  EXPECT_TRUE(HasLine("[ZV] 键盘控件: 输入法不保留零宽哨兵 ⇒ 退格改用按键兜底"));

  // Then the hardware Backspace carries deletes: one press per key, even on an empty field.
  EXPECT_EQ(Frame(u"", true), Bs(1));
  EXPECT_EQ(Frame(u"a"), (std::vector<std::string>{Text("a")}));

  // Later keyboards open empty and say why.
  fake.Close();
  Frame(u"a");
  bridge.Open();
  EXPECT_EQ(fake.text, "");
  EXPECT_TRUE(HasLine("[ZV] 键盘控件: 调出系统键盘（被控端 (默认) / 哨兵不可用，退格走按键兜底）"));
}

TEST_F(KeyboardTest, ThePadEmptiedAfterFourFramesIsALargeChangeNotALostPad) {
  Open();
  for (int i = 0; i < 4; ++i) Frame(Pad());
  EXPECT_TRUE(Frame(u"").empty());
  EXPECT_FALSE(bridge.PadUsable());
  EXPECT_TRUE(HasLine("[ZV] 键盘控件: 本地缓冲异常变化（要退 96 格）⇒ 改用退格按键兜底"));
  EXPECT_FALSE(HasLine("零宽哨兵"));
}

TEST_F(KeyboardTest, AHardwareBackspaceTheFieldMissedDropsAWholeCodePoint) {
  Open();
  EXPECT_EQ(Frame(Pad() + U("a😀")), (std::vector<std::string>{Text("a😀")}));
  // The key went down but the field kept its text: one Backspace, and the emoji is gone whole.
  EXPECT_EQ(Frame(Pad() + U("a😀"), true), Bs(1));
  EXPECT_EQ(bridge.Sent(), Pad() + u"a");
  // The field catching up sends nothing more.
  EXPECT_TRUE(Frame(Pad() + u"a").empty());
}

TEST_F(KeyboardTest, ReturnSendsEnterOncePerFrameEvenWhenAlsoDone) {
  Open();
  EXPECT_EQ(Frame(Pad(), false, true, true), (std::vector<std::string>{kEnterDown, kEnterUp}));
  EXPECT_TRUE(HasLine("[ZV] 键盘控件: 回车 → 被控端（输入法完成键）"));
  EXPECT_EQ(Frame(Pad(), false, true), (std::vector<std::string>{kEnterDown, kEnterUp}));
  EXPECT_TRUE(HasLine("[ZV] 键盘控件: 回车 → 被控端（回车按键）"));
  // Typed text goes first, then Enter, in the same frame.
  EXPECT_EQ(Frame(Pad() + u"ok", false, true), (std::vector<std::string>{Text("ok"), kEnterDown, kEnterUp}));
  // A line feed that went out as text is the Enter itself.
  EXPECT_EQ(Frame(Pad() + u"ok\n", false, true), (std::vector<std::string>{Text("\\n")}));
  EXPECT_EQ(bridge.EnterCount(), 3);

  // Called again within one frame, Enter is not repeated.
  fake.ret = true;
  bridge.CheckEnter(Pad());
  bridge.CheckEnter(Pad());
  fake.ret = false;
  EXPECT_EQ(Drain(), (std::vector<std::string>{kEnterDown, kEnterUp}));
}

TEST_F(KeyboardTest, NothingGoesOutWhileTheInputMethodComposes) {
  Open();
  fake.composition = "ni";
  EXPECT_TRUE(Frame(Pad() + u"n").empty());
  fake.composition = "nihao";
  EXPECT_TRUE(Frame(Pad() + u"ni", false, true).empty()) << "no Enter either while composing";
  fake.composition.clear();
  EXPECT_EQ(Frame(Pad() + U("你好")), (std::vector<std::string>{Text("你好")}));
}

TEST_F(KeyboardTest, AStreamThatIsDownDropsTextSilentlyAndEnterWithAWarning) {
  ZvEchoStream stopped;
  Open();
  link.echo = &stopped;
  EXPECT_TRUE(Frame(Pad() + u"lost").empty());
  EXPECT_EQ(bridge.Sent(), Pad() + u"lost");
  EXPECT_TRUE(Frame(Pad() + u"lost", false, true).empty());
  EXPECT_TRUE(HasLine("[ZV] 键盘控件: 收到回车但回显通道未就绪，已丢弃"));
  link.echo = nullptr;
  Frame(Pad() + u"lost", false, true);
  EXPECT_EQ(bridge.EnterCount(), 0);
  // Back up: what was typed meanwhile is never sent later; only new typing is.
  link.echo = stream.get();
  EXPECT_TRUE(Frame(Pad() + u"lost").empty());
  EXPECT_EQ(Frame(Pad() + u"lost!"), (std::vector<std::string>{Text("!")}));
}

TEST_F(KeyboardTest, ClosingSyncsTheLastTextAndClearsTheBusyMark) {
  Open();
  EXPECT_EQ(Frame(Pad() + u"ab"), (std::vector<std::string>{Text("ab")}));
  fake.active = false;
  EXPECT_EQ(Frame(Pad() + u"abc"), (std::vector<std::string>{Text("c")}));
  EXPECT_FALSE(bridge.IsOpen());
  EXPECT_FALSE(stream->KeyboardBusy());
  EXPECT_TRUE(bridge.Sent().empty());
  EXPECT_EQ(link.notes.back(), "键盘收起：回显恢复满负荷");
  // Closed: the frame step does nothing at all.
  link.lookups.clear();
  EXPECT_TRUE(Frame(Pad() + u"abcd", true, true).empty());
  EXPECT_TRUE(link.lookups.empty());
}

TEST_F(KeyboardTest, AKeyboardThatDoesNotOpenLeavesTheStreamIdle) {
  fake.refuse = true;
  bridge.Open();
  EXPECT_FALSE(bridge.IsOpen());
  EXPECT_FALSE(stream->KeyboardBusy());
  EXPECT_TRUE(Frame(Pad() + u"a").empty());
}

TEST_F(KeyboardTest, AButtonWhoseKeyboardIsTakenOverLetsGoWithoutSendingTheOthersText) {
  ZvKeyboard other(link, fake, "kb2", "");
  Open();
  EXPECT_EQ(Frame(Pad() + u"mine"), (std::vector<std::string>{Text("mine")}));
  other.Open();
  fake.text = platform::FromUtf16(Pad() + u"theirs");
  other.Update(16);   // the new owner first ...
  bridge.Update(16);  // ... then the one that lost the keyboard
  EXPECT_FALSE(bridge.IsOpen());
  EXPECT_TRUE(other.IsOpen());
  EXPECT_EQ(Drain(), (std::vector<std::string>{Text("theirs")}));
  other.Update(16);
  EXPECT_TRUE(stream->KeyboardBusy()) << "the new owner keeps the shared stream marked";
}

TEST_F(KeyboardTest, TheFirstThreeSecondsAreReportedOncePerSecond) {
  Open();
  for (int i = 0; i < 400; ++i) bridge.Update(i == 10 ? 48.6 : 12.3);
  std::vector<std::string> notes(link.notes.begin() + 1, link.notes.end());
  EXPECT_EQ(notes, (std::vector<std::string>{"键盘会话 第1s：帧 79，最长帧 49 ms", "键盘会话 第2s：帧 82，最长帧 12 ms",
                                             "键盘会话 第3s：帧 82，最长帧 12 ms"}));
}

TEST(KeyboardCounts, CodePointsCountAPairOnce) {
  EXPECT_EQ(ZvKeyboard::CountCodePoints(U("a😀b"), 0), 3);
  EXPECT_EQ(ZvKeyboard::CountCodePoints(U("a😀b"), 1), 2);
  EXPECT_EQ(ZvKeyboard::CountCodePoints(U("a😀b"), 4), 0);
  EXPECT_EQ(ZvKeyboard::CountCodePoints(U("a😀b"), 9), 0);
  EXPECT_EQ(ZvKeyboard::CountCodePoints(u"\xD83D"
                                        u"a",
                                        0),
            2)
      << "a lone high surrogate counts alone";
  EXPECT_EQ(ZvKeyboard::CountCodePoints(u"\xDE00\xD83D", 0), 2);
}

// The canvas's own keyboard end to end: typing, composing, Escape.
TEST_F(KeyboardTest, TheCanvasKeyboardDrivenByKeysAndTheInputMethod) {
  platform::UiCanvas canvas(400, 300);
  int backs = 0;
  canvas.onBack = [&] { ++backs; };
  ZvKeyboard kb(link, canvas.SoftKeyboard(), "kb1", "");
  double t = 0;
  auto frame = [&] {
    kb.Update(16);
    t += 0.016;
    canvas.Tick(t, t);
    return Drain();
  };
  kb.Open();
  Drain();
  using platform::UiKey;
  canvas.Key({UiKey::Text, "h", true});
  canvas.Key({UiKey::Text, "i", true});
  EXPECT_EQ(frame(), (std::vector<std::string>{Text("hi")}));
  canvas.InputMethod({"ni", ""});
  EXPECT_TRUE(frame().empty());
  canvas.InputMethod({"", "你"});
  EXPECT_EQ(frame(), (std::vector<std::string>{Text("你")}));
  canvas.Key({UiKey::Backspace, "", true});
  EXPECT_EQ(frame(), Bs(1));
  canvas.Key({UiKey::Return, "", true});
  EXPECT_EQ(frame(), (std::vector<std::string>{kEnterDown, kEnterUp}));
  EXPECT_TRUE(frame().empty()) << "Return's edge ends with its frame";
  canvas.InputMethod({"hao", ""});
  canvas.Key({UiKey::Back, "", true});
  EXPECT_TRUE(frame().empty());
  EXPECT_FALSE(kb.IsOpen());
  EXPECT_EQ(backs, 0);
  EXPECT_FALSE(stream->KeyboardBusy());
  canvas.Key({UiKey::Back, "", true});
  EXPECT_EQ(backs, 1);
}

}  // namespace
