// The shared name resolver: one lookup per name, a fixed number of threads, remembered answers.
#include "platform/net/NameResolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::NameAnswer;
using platform::NameResolver;

namespace {

constexpr auto kHang = std::chrono::seconds(10);  // only catches a hang

// A scripted system resolver: counts the lookups per name and holds them until opened. The
// resolver's lookup threads keep it alive (they are never joined).
class Dns : public std::enable_shared_from_this<Dns> {
 public:
  NameResolver::LookupFn Fn() {
    return [self = shared_from_this(), this](const std::string& name) {
      std::unique_lock lock(_mu);
      ++_calls[name];
      ++_running;
      _cv.notify_all();
      _cv.wait_for(lock, kHang, [this] { return _open; });
      --_running;
      NameAnswer a;
      if (name.rfind("bad", 0) == 0) {
        a.error = "Name or service not known";
      } else if (name.rfind("v6", 0) == 0) {
        a.kind = NameAnswer::Kind::OnlyOther;
      } else {
        a.kind = NameAnswer::Kind::Ipv4;
        a.ipv4 = "127.0.0." + std::to_string(_calls[name]);
      }
      return a;
    };
  }
  void Open() {
    std::lock_guard lock(_mu);
    _open = true;
    _cv.notify_all();
  }
  int Calls(const std::string& name) {
    std::lock_guard lock(_mu);
    return _calls[name];
  }
  bool WaitRunning(int n) {
    std::unique_lock lock(_mu);
    return _cv.wait_for(lock, kHang, [&] { return _running == n; });
  }
  int Running() {
    std::lock_guard lock(_mu);
    return _running;
  }

 private:
  std::mutex _mu;
  std::condition_variable _cv;
  std::map<std::string, int> _calls;
  int _running = 0;
  bool _open = false;
};

NameResolver::Options With(const std::shared_ptr<Dns>& dns) {
  NameResolver::Options o;
  o.lookup = dns->Fn();
  return o;
}

TEST(NameResolver, LiteralsAnswerAtOnceWithoutALookup) {
  auto dns = std::make_shared<Dns>();
  NameResolver r(With(dns));
  NameAnswer a = r.Resolve("127.0.0.7", 0);
  EXPECT_EQ(a.kind, NameAnswer::Kind::Ipv4);
  EXPECT_EQ(a.ipv4, "127.0.0.7");
  EXPECT_EQ(r.Resolve("::1", 0).kind, NameAnswer::Kind::OnlyOther);
  EXPECT_EQ(r.Resolve("", 1000).kind, NameAnswer::Kind::Failed);
  EXPECT_EQ(r.ThreadCount(), 0);
}

// Many askers of one name share one lookup; one that stops waiting at its limit does not stop
// the lookup, and the answer serves those that come later.
TEST(NameResolver, OneLookupPerNameLaterAskersWaitForIt) {
  auto dns = std::make_shared<Dns>();
  NameResolver r(With(dns));
  NameAnswer impatient = r.Resolve("pc-1", 30);
  EXPECT_EQ(impatient.kind, NameAnswer::Kind::Failed);
  EXPECT_EQ(impatient.error, "name resolution timed out");
  EXPECT_TRUE(impatient.timedOut);
  ASSERT_TRUE(dns->WaitRunning(1));
  std::vector<std::thread> askers;
  std::vector<NameAnswer> answers(6);
  for (size_t i = 0; i < answers.size(); ++i) askers.emplace_back([&, i] { answers[i] = r.Resolve("pc-1", 10000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let them queue up behind the lookup
  dns->Open();
  for (auto& t : askers) t.join();
  for (const auto& a : answers) {
    EXPECT_EQ(a.kind, NameAnswer::Kind::Ipv4);
    EXPECT_EQ(a.ipv4, "127.0.0.1");
  }
  EXPECT_EQ(dns->Calls("pc-1"), 1);
}

// A resolver that never answers: however many names wait, no more than the fixed number of
// threads exist, and the waiting names are looked up by those threads once they come free.
TEST(NameResolver, AHangingResolverNeverCostsMoreThreads) {
  auto dns = std::make_shared<Dns>();
  NameResolver::Options o = With(dns);
  o.threads = 3;
  NameResolver r(o);
  for (int i = 0; i < 40; ++i) {
    NameAnswer a = r.Resolve("pc-" + std::to_string(i), 1);
    EXPECT_EQ(a.kind, NameAnswer::Kind::Failed);
  }
  ASSERT_TRUE(dns->WaitRunning(3));
  EXPECT_EQ(r.ThreadCount(), 3);
  EXPECT_EQ(dns->Running(), 3);
  dns->Open();
  // Every waiting name gets its one lookup (asking again waits for it, or finds it remembered).
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(r.Resolve("pc-" + std::to_string(i), 10000).kind, NameAnswer::Kind::Ipv4) << i;
    EXPECT_EQ(dns->Calls("pc-" + std::to_string(i)), 1) << i;
  }
  EXPECT_EQ(r.ThreadCount(), 3);
}

TEST(NameResolver, AnswersAndFailuresAreRememberedBriefly) {
  auto dns = std::make_shared<Dns>();
  dns->Open();
  std::atomic<int64_t> now{1000};
  NameResolver::Options o = With(dns);
  o.answerMs = 10000;
  o.failureMs = 3000;
  o.nowMs = [&] { return now.load(); };
  NameResolver r(o);
  struct Step {
    int64_t at;
    const char* name;
    NameAnswer::Kind kind;
    int calls;  // lookups of the name so far
  };
  const Step steps[] = {
      {1000, "pc", NameAnswer::Kind::Ipv4, 1},        {1000, "bad-1", NameAnswer::Kind::Failed, 1},
      {1000, "v6-1", NameAnswer::Kind::OnlyOther, 1}, {3999, "bad-1", NameAnswer::Kind::Failed, 1},
      {4000, "bad-1", NameAnswer::Kind::Failed, 2},   {10999, "pc", NameAnswer::Kind::Ipv4, 1},
      {11000, "pc", NameAnswer::Kind::Ipv4, 2},       {11000, "v6-1", NameAnswer::Kind::OnlyOther, 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::to_string(s.at) + " " + s.name);
    now = s.at;
    NameAnswer a = r.Resolve(s.name, 10000);
    EXPECT_EQ(a.kind, s.kind);
    EXPECT_EQ(dns->Calls(s.name), s.calls);
  }
  EXPECT_EQ(r.Resolve("pc", 10000).ipv4, "127.0.0.2");  // the second lookup's answer
  EXPECT_EQ(r.Resolve("bad-1", 10000).error, "Name or service not known");
}

// The real system resolver behind the shared one: /etc/hosts names work.
TEST(NameResolver, SharedResolverAsksTheSystem) {
  NameAnswer a = NameResolver::Shared().Resolve("localhost", 5000);
  ASSERT_EQ(a.kind, NameAnswer::Kind::Ipv4) << a.error;
  EXPECT_EQ(a.ipv4.rfind("127.", 0), 0u);
  EXPECT_LE(NameResolver::Shared().ThreadCount(), NameResolver::kThreads);
}

}  // namespace
