// Media lists on the run host: reply parsing in UTF-8 and GBK, the queries of a shown page, the
// distribution of a reply to every grid of its target, the manual refresh and the cell tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "host/HostTestKit.h"
#include "host/ZvMediaBridge.h"
#include "host/ZvMediaLists.h"
#include "model/ZvAction.h"
#include "platform/text/TextDecoder.h"

namespace {

using hosttest::HostFixture;
using Names = std::vector<std::string>;

// "开场.mp4" and "海报.png" in GBK.
const std::string kGbkOpen = "\xBF\xAA\xB3\xA1.mp4";
const std::string kGbkPoster = "\xBA\xA3\xB1\xA8.png";
const std::string kR = "\xEF\xBF\xBD";  // U+FFFD

class NoCodePages : public platform::CodePages {
 public:
  std::shared_ptr<const platform::TextDecoder> Open(int) override { return nullptr; }
};

TEST(ParseMediaList, SplitsTrimsAndDecodes) {
  platform::ResetGbkEnc(nullptr);
  struct Case {
    const char* what;
    std::string text, raw;
    Names names;
  };
  const Case cases[] = {
      {"one name", "a.mp4", "", {"a.mp4"}},
      {"doubled separators keep their neighbours", "a.mp4<<b.mp4", "", {"a.mp4", "b.mp4"}},
      {"blanks around names are trimmed", " a.mp4 \r\n<\tb c.mp4\n", "", {"a.mp4", "b c.mp4"}},
      {"separators and blanks only", "< \r\n<\t<", "", {}},
      {"empty reply", "", "", {}},
      {"ideographic space stays", "\xE3\x80\x80x\xE3\x80\x80", "", {"\xE3\x80\x80x\xE3\x80\x80"}},
      {"duplicates stay in order", "b<a<b", "", {"b", "a", "b"}},
      {"raw bytes win over the text", "ignored", "x<y", {"x", "y"}},
      {"UTF-8 Chinese", "", "开场.mp4<海报 1.png", {"开场.mp4", "海报 1.png"}},
      {"GBK", "", kGbkOpen + "<" + kGbkPoster, {"开场.mp4", "海报.png"}},
      // One byte that breaks UTF-8 makes the whole reply GBK: the valid "é" before it reads as "茅".
      {"one byte breaks UTF-8", "", "\xC3\xA9<\xC4\xE3", {"茅", "你"}},
      // A UTF-8 reply cut inside its last character is not UTF-8 (a full read can end there).
      {"cut lead byte at the end", "", "ab<\xE5\xBC", {"ab", "寮"}},
      {"invalid GBK bytes", "", "ok<\xFF\xFF", {"ok", kR + kR}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZvMediaLists::ParseMediaList(c.text, c.raw), c.names);
  }
}

TEST(ParseMediaList, UsableValidUtf8IsNeverReadAsGbk) {
  // "浣犲ソ" is "你好" in UTF-8 bytes read as GBK: valid in both, so it must stay UTF-8.
  EXPECT_EQ(ZvMediaLists::ParseMediaList("", "\xE4\xBD\xA0\xE5\xA5\xBD"), Names{"你好"});
}

TEST(IsValidUtf8, StructureOnly) {
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ascii", "GetMedia<a b", true},
      {"two, three and four bytes", "\xC3\xA9\xE5\xBC\x80\xF0\x9F\x8E\xAC", true},
      {"overlong form passes", "\xC0\x80", true},
      {"surrogate code point passes", "\xED\xA0\x80", true},
      {"above U+10FFFF passes", "\xF7\xBF\xBF\xBF", true},
      {"cut lead byte at the end", "ab\xE5\xBC", false},
      {"lone lead byte at the end", "ab\xC3", false},
      {"continuation byte first", "\x80", false},
      {"lead byte 11111xxx", "\xF8\x80\x80\x80\x80", false},
      {"lead without continuation",
       "\xC3"
       "a",
       false},
      {"GBK", kGbkOpen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ZvMediaLists::IsValidUtf8(c.bytes), c.valid);
  }
}

TEST(ParseMediaList, WithoutGbkDecodesAsUtf8AndWarnsOnce) {
  hosttest::LogCapture log;
  NoCodePages none;
  platform::ResetGbkEnc(&none);
  EXPECT_EQ(ZvMediaLists::ParseMediaList("", "ok<\xBA\xA3"), (Names{"ok", kR + kR}));
  EXPECT_EQ(ZvMediaLists::ParseMediaList("", kGbkPoster), Names{kR + kR + kR + kR + ".png"});
  EXPECT_EQ(log.Count(ZvMediaLists::kNoGbk), 1u);
  platform::ResetGbkEnc(nullptr);
}

// A project of two pages: grids of targets A and B, a button that also names A as a grid, a grid
// without target and a label of A that is no grid.
class MediaListsTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    host->SetMediaSeam(MakeMediaBridge(*host));
    host->onMediaQuery = [this](const std::string& t, bool manual) {
      events.push_back("query " + t + (manual ? " manual" : ""));
    };
    host->onMediaList = [this](const std::string& id) { events.push_back("list " + id); };
    Use(ZvJson::Dump(Project("g1")));
    host->SetCurrentPage("p");
    events.clear();
  }

  static Json Project(const std::string& firstGridId) {
    auto grid = [](const std::string& id, const std::string& suite) {
      return Json{{"id", id}, {"name", "分组" + id}, {"type", "group"}, {"mediaGrid", true}, {"suite", suite}};
    };
    Json btn = grid("btn", "A");
    btn["type"] = "button";
    Json label = {{"id", "lbl"}, {"type", "label"}, {"suite", "A"}};
    Json p = {{"id", "p"},
              {"widgets", {grid(firstGridId, "A"), label, grid("g2", "A"), grid("g3", "B"), btn, grid("nos", "")}}};
    Json q = {{"id", "q"}, {"widgets", {grid("g4", "A")}}};
    Json targets = {{{"id", "A"}, {"proto", "tcp"}, {"ip", "127.0.0.8"}, {"port", 5000}},
                    {{"id", "B"}, {"proto", "tcp"}, {"ip", "127.0.0.9"}, {"port", 5000}}};
    return Json{{"name", "m"}, {"startPage", "p"}, {"pages", {p, q}}, {"targets", targets}};
  }

  Names ListOf(const std::string& id) {
    auto list = host->MediaOf(id);
    return list ? *list : Names{"<none>"};
  }
  std::vector<std::string> SentWithFormat() const {
    std::vector<std::string> out;
    for (const auto& s : devices->sent) out.push_back(s.target + ":" + s.command + ":" + s.format);
    return out;
  }
};

TEST_F(MediaListsTest, PageShowQueriesEachGridOnceAndShareOneListPerReply) {
  devices->replies["A"] = " a.mp4 <b.mp4";
  host->RequestMediaForPage();
  Settle();
  // One query per grid widget of the page, in document order; the widget's type is not tested.
  EXPECT_EQ(SentWithFormat(),
            (std::vector<std::string>{"A:GetMedia:ascii", "A:GetMedia:ascii", "B:GetMedia:ascii", "A:GetMedia:ascii"}));
  // The notices come first; each of the three replies of A reaches every grid of A on every page.
  std::vector<std::string> want = {"query A", "query A", "query B", "query A"};
  for (int i = 0; i < 3; ++i)
    for (const char* id : {"list g1", "list g2", "list btn", "list g4"}) want.push_back(id);
  EXPECT_EQ(events, want);
  EXPECT_EQ(ListOf("g1"), (Names{"a.mp4", "b.mp4"}));
  EXPECT_EQ(host->MediaOf("g1").get(), host->MediaOf("g4").get());
  EXPECT_EQ(ListOf("g3"), Names{"<none>"});  // its query failed
  EXPECT_EQ(ListOf("lbl"), Names{"<none>"});
  EXPECT_EQ(log.Count("媒体列表：A 回了 2 个媒体（更新 4 组）"), 3u);
  EXPECT_EQ(log.Count("媒体列表：查询 B 失败 offline"), 1u);
}

TEST_F(MediaListsTest, NothingToAskOrNothingAnswered) {
  host->SetCurrentPage("nowhere");
  host->RequestMediaForPage();
  Settle();
  EXPECT_TRUE(devices->sent.empty());
  EXPECT_TRUE(events.empty());

  // An answer of no bytes changes nothing and says nothing.
  host->SetCurrentPage("q");
  devices->replies["A"] = "";
  host->RequestMediaForPage();
  Settle();
  EXPECT_EQ(devices->Commands(), std::vector<std::string>{"A:GetMedia"});
  EXPECT_EQ(events, std::vector<std::string>{"query A"});
  EXPECT_EQ(ListOf("g4"), Names{"<none>"});
  EXPECT_FALSE(log.Has("回了"));
}

TEST_F(MediaListsTest, EmptyListsAreStoredAndUnknownTargetsReported) {
  host->Media().ApplyMediaList("A", "", "<\r\n < ");
  host->Media().ApplyMediaList("C", "x.mp4", "");
  Settle();
  EXPECT_EQ(ListOf("g2"), Names{});
  EXPECT_EQ(events, (std::vector<std::string>{"list g1", "list g2", "list btn", "list g4"}));
  EXPECT_TRUE(log.Has("媒体列表：A 回了 0 个媒体（更新 4 组）"));
  EXPECT_TRUE(log.Has("媒体列表：C 回了 1 个媒体（更新 0 组）"));
  EXPECT_TRUE(log.Has("媒体列表：工程里没有指向 C 的「Crendel 媒体」分组"));
}

TEST_F(MediaListsTest, AHugeReplyIsCountedWholeButStoredCapped) {
  std::string reply;
  for (size_t i = 0; i < ZvMediaLists::kMaxStoredNames + 10; ++i) reply += "m<";
  host->Media().ApplyMediaList("B", "", reply);
  Settle();
  EXPECT_EQ(ListOf("g3").size(), ZvMediaLists::kMaxStoredNames);
  EXPECT_TRUE(
      log.Has("媒体列表：B 回了 " + std::to_string(ZvMediaLists::kMaxStoredNames + 10) + " 个媒体（更新 1 组）"));
  EXPECT_TRUE(log.Has("媒体列表：B 的列表只保留前 65536 个"));
}

TEST_F(MediaListsTest, ManualRefreshNoticeComesBeforeItsLists) {
  devices->replies["B"] = "x.mp4";
  host->RunOneAction(ZvAction::FromJObject(Json{{"kind", "send"}, {"target", "B"}, {"data", "GetMedia"}}), 0, nullptr,
                     "");
  Settle();
  EXPECT_EQ(events, (std::vector<std::string>{"query B manual", "list g3"}));
  EXPECT_EQ(ListOf("g3"), Names{"x.mp4"});
  EXPECT_TRUE(devices->deviceData.empty());  // the list takes the place of the ordinary reply
}

TEST_F(MediaListsTest, ListsOutliveProjectUploads) {
  host->Media().ApplyMediaList("A", "old.mp4", "");
  Settle();
  Use(ZvJson::Dump(Project("fresh")));
  EXPECT_EQ(ListOf("g2"), Names{"old.mp4"});
  EXPECT_EQ(ListOf("fresh"), Names{"<none>"});
}

TEST_F(MediaListsTest, TapsSendTheFullNameAsUtf8) {
  host->SendMedia("ghost", "a.mp4");
  host->SendMedia("g1", "");
  host->SendMedia("nos", "a.mp4");
  Settle();
  EXPECT_TRUE(devices->sent.empty());
  EXPECT_TRUE(log.Has("媒体列表：找不到分组 ghost"));
  EXPECT_EQ(events, std::vector<std::string>{"toast 「分组nos」还没选通讯目标（右侧「控制套件 → 通讯目标」）"});
  events.clear();

  const std::string name = ZvMediaLists::ParseMediaList("", kGbkOpen).at(0);  // arrived in GBK
  host->SendMedia("g4", name);
  Settle();
  EXPECT_EQ(SentWithFormat(), std::vector<std::string>{"A:开场.mp4:ascii"});
  EXPECT_TRUE(log.Has("媒体列表：点「开场.mp4」⇒ 发给 A"));

  // A medium named like the query is sent like any name, and its answer is read as a list.
  devices->sent.clear();
  devices->replies["A"] = "z.mp4";
  host->SendMedia("g1", "GetMedia");
  Settle();
  EXPECT_EQ(devices->Commands(), std::vector<std::string>{"A:GetMedia"});
  EXPECT_EQ(events.at(0), "query A manual");
  EXPECT_EQ(ListOf("g1"), Names{"z.mp4"});
}

TEST_F(MediaListsTest, RepliesAppliedOnWorkersWhileTheUiThreadReads) {
  constexpr int kWorkers = 4, kReplies = 50;
  std::atomic<bool> done{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < kWorkers; ++t)
    workers.emplace_back([this, t] {
      for (int i = 0; i < kReplies; ++i)
        host->Media().ApplyMediaList(t % 2 ? "A" : "B", "", "w" + std::to_string(t) + "<" + std::to_string(i));
    });
  std::thread joiner([&] {
    for (auto& w : workers) w.join();
    done = true;
  });
  while (!done) {
    // A stored list is whole and never changes under the reader.
    for (const char* id : {"g1", "g3"})
      if (auto list = host->MediaOf(id)) {
        ASSERT_EQ(list->size(), 2u);
      }
    host->Tick();
  }
  joiner.join();
  host->Tick();
  EXPECT_EQ(ListOf("g1").size(), 2u);
  EXPECT_EQ(ListOf("g3").size(), 2u);
  EXPECT_EQ(std::count(events.begin(), events.end(), "list g3"), kReplies * kWorkers / 2);
}

TEST_F(MediaListsTest, NothingRunsAfterStop) {
  devices->replies["A"] = "a.mp4";
  host->RequestMediaForPage();
  host->Stop();
  Settle();
  EXPECT_TRUE(devices->sent.empty());
  EXPECT_EQ(ListOf("g1"), Names{"<none>"});
}

}  // namespace
