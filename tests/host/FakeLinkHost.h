// A recording stand-in for the run host, for the link and discovery tests.
#pragma once

#include <chrono>
#include <thread>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "host/ZvLinkHost.h"
#include "model/ZvProject.h"

// Answers the link code with canned values and keeps what it is told in lists a test can compare
// as text. Applied projects and local events go through Post into mainQueue and take effect only
// when the test calls RunMain, while state looks, read looks and log lines are recorded at once on
// the calling thread. Pool work runs inside RunOnPool unless holdPool keeps it for RunPool. One
// non-recursive mutex guards the project, the records and both queues, so queued work runs with it
// released, and a test reads fields through Get while other threads are active.
class FakeLinkHost : public ZvLinkHost {
 public:
  FakeLinkHost() {
    static std::atomic<int> n{0};
    // Process id and counter keep folders apart between processes and between hosts in one
    // process: process 4711 makes zv_link_4711_0, then zv_link_4711_1.
    dir =
        (std::filesystem::temp_directory_path() / ("zv_link_" + std::to_string(::getpid()) + "_" + std::to_string(n++)))
            .string();
    // Process ids are reused, so a folder left by an earlier run could otherwise lend its files to
    // this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/assets");
    assetsDir = dir + "/assets";
    projectPath = dir + "/project.json";
  }
  ~FakeLinkHost() override {
    std::error_code ec;
    // A test may have taken rights from the folder; without them its entries cannot be removed.
    // The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }

  std::string HostName() override { return "测试 Pad端"; }
  std::string DataDir() override { return dir; }
  std::string AssetsDir() override { return assetsDir; }
  std::string ProjectJsonPath() override { return projectPath; }
  std::string ProjectJsonText() override {
    std::lock_guard<std::mutex> g(lock);
    return projJson;
  }
  void SetProjectJsonText(const std::string& t) override {
    std::lock_guard<std::mutex> g(lock);
    projJson = t;
  }
  std::shared_ptr<const ZvProject> CurrentProject() override {
    std::lock_guard<std::mutex> g(lock);
    return project;
  }
  std::string WelcomePageId() override { return "home"; }
  void ApplyProjectOnMain(std::shared_ptr<const ZvProject> p) override {
    // The closure shares ownership of the project until RunMain, but holds this host by plain
    // pointer.
    Post([this, p] {
      std::lock_guard<std::mutex> g(lock);
      project = p;
      ++applied;
    });
  }
  void QueueLocalEvent(const std::string& ctl, const std::string& ev, const std::string& val) override {
    Post([this, ctl, ev, val] {
      std::lock_guard<std::mutex> g(lock);
      events.push_back(ctl + "|" + ev + "|" + val);
    });
  }
  void ApplyStateOnMain(const std::string& ctl, ZvStateLook s) override {
    std::lock_guard<std::mutex> g(lock);
    states.push_back(ctl + "|" + (s.on ? "1" : "0") + "|" + s.text + "|" + s.fill + "|" + s.image);
  }
  void ApplyReadOnMain(const std::string& ctl, ZvReadLook r) override {
    std::lock_guard<std::mutex> g(lock);
    // A missing value or span becomes "-", which keeps it distinct from a real 0.
    states.push_back("read:" + ctl + "|" + r.text + "|" + r.textColor + "|" + (r.hasVal ? std::to_string(r.val) : "-") +
                     "|" + (r.hasSpan ? std::to_string(r.span) : "-"));
  }
  // Runs pool work at once, or keeps it for RunPool while holdPool is set.
  void RunOnPool(std::function<void()> work) override {
    {
      // The lock ends with this block, before work() below, because the work may call host methods
      // that take it again.
      std::lock_guard<std::mutex> g(lock);
      if (holdPool) {
        pool.push_back(std::move(work));
        return;
      }
    }
    work();
  }
  void RunPool() {
    std::vector<std::function<void()>> q;
    {
      std::lock_guard<std::mutex> g(lock);
      q.swap(pool);
      // Cleared under the same lock as the swap, so work submitted by the running jobs runs at
      // once instead of staying in the pool. A test that wants to hold work again must set the
      // flag again.
      holdPool = false;
    }
    for (auto& f : q) f();
  }
  ZvSendResult SendToTarget(const std::string& t, const std::string& data, const std::string& format) override {
    ZvSendResult r;
    // Only "dev1" exists: data "on" with format "hex" answers "echo:on:hex", and another target
    // fails with an empty text.
    r.ok = t == "dev1";
    r.text = r.ok ? "echo:" + data + ":" + format : "";
    r.error = r.ok ? "" : "目标不存在";
    return r;
  }
  ZvEchoEndpoint ResolveEcho(const std::string& target, bool on, int, int, int) override {
    ZvEchoEndpoint e;
    e.on = on;
    e.host = "127.0.0.5";
    e.port = 24692;
    e.name = target;
    e.note = target.empty() ? "无回显源" : "";
    return e;
  }
  void LogLine(const std::string& t) override {
    std::lock_guard<std::mutex> g(lock);
    lines.push_back(t);
  }
  void LogWarning(const std::string& t) override {
    std::lock_guard<std::mutex> g(lock);
    lines.push_back("W:" + t);
  }
  int64_t NowMs() override { return 1234567; }

  // The UI thread's queue, run by hand.
  void Post(std::function<void()> f) {
    std::lock_guard<std::mutex> g(lock);
    mainQueue.push_back(std::move(f));
  }
  void RunMain() {
    std::vector<std::function<void()>> q;
    {
      std::lock_guard<std::mutex> g(lock);
      // The queued closures lock the mutex themselves and would deadlock if run under it. What
      // they post lands in the emptied queue and waits for the next RunMain.
      q.swap(mainQueue);
    }
    for (auto& f : q) f();
  }
  // Returns a copy made under the lock; pass the member itself, since a copy made by the caller
  // would be read unlocked.
  template <class T>
  T Get(const T& field) {
    std::lock_guard<std::mutex> g(lock);
    return field;
  }
  bool HasLine(const std::string& prefix) {
    std::lock_guard<std::mutex> g(lock);
    for (auto& l : lines) {
      if (l.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  // The link thread may log just after its reply has reached the test: wait for the line.
  bool WaitLine(const std::string& prefix, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // HasLine takes and drops the lock on each round, so the logging thread can get in between. A
    // line already present succeeds whatever the limit.
    while (!HasLine(prefix)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Takes effect at once and leaves applied unchanged, unlike ApplyProjectOnMain.
  void SetProject(std::shared_ptr<const ZvProject> p) {
    std::lock_guard<std::mutex> g(lock);
    project = std::move(p);
  }

  std::string dir, assetsDir, projectPath;
  std::mutex lock;
  std::string projJson;
  std::shared_ptr<const ZvProject> project;
  int applied = 0;
  std::vector<std::string> events, states, lines;
  std::vector<std::function<void()>> mainQueue;
  bool holdPool = false;
  std::vector<std::function<void()>> pool;
};
