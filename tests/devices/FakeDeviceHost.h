// A ZvDeviceHost for tests: a settable project and clock, a chosen scheduler, recorded hand-offs.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "devices/ZvDeviceHost.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/sys/Scheduler.h"

// Both recorders fill this by position, so reordering the fields would put values in the wrong
// place.
struct HandOff {
  std::string kind;  // "state" or "read"
  std::string ctl;
  bool on = false;
  std::string text, fill, image;  // fill holds the text colour for "read"
  bool hasVal = false;
  double val = 0;
  bool hasSpan = false;
  double span = 0;
};

// Calls may come from several threads: _mu guards the project and the recorded lists, while the
// clock is atomic and needs no lock.
class FakeDeviceHost : public ZvDeviceHost {
 public:
  explicit FakeDeviceHost(platform::Scheduler& pool, std::string dataDir = "")
      : _pool(pool), _dir(std::move(dataDir)) {}

  // Parses before taking the lock and throws on a refused project, which leaves the previous one
  // in place.
  void SetProject(const std::string& json) {
    std::string err;
    auto parsed = ZvJson::Parse(json, &err);
    ASSERT_PROJECT(parsed.has_value(), err);
    auto p = ZvProject::FromJObject(*parsed, &err);
    ASSERT_PROJECT(p != nullptr, err);
    std::lock_guard lock(_mu);
    _project = std::move(p);
  }
  void ClearProject() {
    std::lock_guard lock(_mu);
    _project.reset();
  }
  void SetNow(int64_t ms) { _now = ms; }
  void Advance(int64_t ms) { _now += ms; }

  std::vector<HandOff> TakeHandOffs() {
    std::lock_guard lock(_mu);
    // Empties the list as it returns it, so a test sees only the hand-offs since its last take.
    return std::exchange(_handOffs, {});
  }
  std::vector<std::string> TakeLogLines() {
    std::lock_guard lock(_mu);
    return std::exchange(_log, {});
  }
  std::vector<std::string> DiagLines() {
    std::lock_guard lock(_mu);
    // A copy: unlike the two Take methods, this keeps the lines.
    return _diag;
  }

  std::shared_ptr<const ZvProject> Project() override {
    std::lock_guard lock(_mu);
    // The returned pointer keeps its project alive even if SetProject replaces it meanwhile.
    return _project;
  }
  // Runs the work at once on the calling thread. No lock is held here, so the work may call the
  // recorders, which take the non-recursive _mu.
  void PostMain(std::function<void()> work) override { work(); }
  void ApplyStateOnMain(const std::string& ctl, ZvStateLook s) override {
    std::lock_guard lock(_mu);
    _handOffs.push_back({"state", ctl, s.on, s.text, s.fill, s.image});
  }
  void ApplyReadOnMain(const std::string& ctl, ZvReadLook r) override {
    std::lock_guard lock(_mu);
    // A read has no on state or image, so those stay false and empty.
    _handOffs.push_back({"read", ctl, false, r.text, r.textColor, "", r.hasVal, r.val, r.hasSpan, r.span});
  }
  void LogLine(const std::string& text) override {
    std::lock_guard lock(_mu);
    _log.push_back(text);
  }
  void DiagRun(const std::string& text) override {
    std::lock_guard lock(_mu);
    _diag.push_back(text);
  }
  int64_t NowMs() override { return _now; }
  platform::Scheduler& Pool() override { return _pool; }
  std::string PersistentDataDir() override { return _dir; }

 private:
  // Throws because a gtest ASSERT would only leave this helper, and SetProject would carry on.
  static void ASSERT_PROJECT(bool ok, const std::string& err) {
    if (!ok) throw std::runtime_error("test project refused: " + err);
  }
  // Held by reference, so the scheduler must outlive this host.
  platform::Scheduler& _pool;
  std::string _dir;
  std::mutex _mu;
  std::shared_ptr<const ZvProject> _project;
  std::atomic<int64_t> _now{1'000'000};
  std::vector<HandOff> _handOffs;
  std::vector<std::string> _log, _diag;
};
