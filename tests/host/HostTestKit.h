// Test kit for the run host: manual clock and scheduler, a temporary data folder, captured log
// lines, recording fakes behind the seams and a host whose callbacks write to one event list.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "devices/ZvDeviceService.h"
#include "host/ZvDiag.h"
#include "host/ZvHost.h"
#include "host/ZvMediaSeam.h"
#include "host/ZvPeerSeam.h"
#include "host/ZvSoundSeam.h"
#include "model/ZvJson.h"
#include "model/ZvProject.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/DeviceFacts.h"
#include "platform/sys/Files.h"
#include "platform/sys/ManualScheduler.h"
#include "platform/sys/PlatformLog.h"

namespace hosttest {

// Records every exchange with the host time it happened at.
class FakeDevices : public ZvNullDeviceService {
 public:
  // atMs comes from the platform clock, which is the manual one under HostFixture; Elapsed turns
  // it into time since the test began.
  struct Sent {
    std::string target, command, format;
    int64_t atMs = 0;
  };
  std::vector<Sent> sent;
  std::vector<std::string> bindWaits, deviceData;
  std::vector<std::pair<std::string, int64_t>> freezes;
  std::vector<std::string> calls;  // pjlink, wake and sysctl calls as text
  // Reply per target; a target missing here fails with "offline".
  std::map<std::string, std::string> replies;
  // Called from RegisterBindWait, on the thread that runs the "send" (used to re-enter the host).
  std::function<void(const std::string&)> onBindWait;

  void RegisterBindWait(const std::string& target) override {
    // Recorded before the callback, so code that re-enters the host from there already finds the
    // wait in the list.
    bindWaits.push_back(target);
    if (onBindWait) onBindWait(target);
  }
  ZvSendResult SendToTarget(const std::string& target, const std::string& command, const std::string& format) override {
    // Recorded before the reply is looked up, so sends to offline targets are listed too.
    sent.push_back({target, command, format, platform::GetClock().UtcMs()});
    ZvSendResult r;
    auto it = replies.find(target);
    if (it == replies.end()) {
      r.error = "offline";
      return r;
    }
    r.ok = true;
    // Text and bytes are the same string here; no decoding takes place.
    r.text = r.bytes = it->second;
    return r;
  }
  void OnDeviceData(const std::string& target, const std::string& text, const std::string&) override {
    deviceData.push_back(target + ":" + text);
  }
  void FreezeBind(const std::string& widget, int64_t untilMs) override { freezes.emplace_back(widget, untilMs); }
  platform::Result<std::string> PjlinkSetPower(const std::string& ip, const std::string&, bool on) override {
    // The password is left out of the record, so a test cannot check it through calls.
    calls.push_back("pjlink " + ip + (on ? " on" : " off"));
    return std::string();
  }
  void WakeOnLan(const std::string& mac, const std::string& ip, const std::string& label) override {
    calls.push_back("wake " + mac + " " + ip + " " + label);
  }
  platform::Result<std::string> SysCtlSend(const std::string& ip, const std::string& op, int step) override {
    calls.push_back("sysctl " + ip + " " + op + " " + std::to_string(step));
    return std::string();
  }

  // Gives "target:command" in sending order, without format and time, for tests that compare only
  // the sequence.
  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const auto& s : sent) out.push_back(s.target + ":" + s.command);
    return out;
  }
};

// Writes the commands, queries and lists it receives into one list, so a test can check their
// order across kinds. Nothing is sent to a player.
class FakeMedia : public ZvNullMediaSeam {
 public:
  std::vector<std::string> calls;
  std::string baseUrl = "http://127.0.0.1:8080";
  std::string VxBaseUrlOf(const ZvWidget&) override { return baseUrl; }
  void FireVxAct(const ZvWidget& player, const std::string& command, double pct) override {
    calls.push_back("fire " + player.id + " " + command + " " + Num(pct));
  }
  void VxCommandTask(const std::string& base, int win, bool seek, const std::string& command, double pct) override {
    calls.push_back("vx " + base + " " + std::to_string(win) + (seek ? " seek " : " cmd ") + command + " " + Num(pct));
  }
  void QzCommandTask(const std::string& base, bool seek, const std::string& command, double pct) override {
    calls.push_back("qz " + base + (seek ? " seek " : " cmd ") + command + " " + Num(pct));
  }
  void NotifyMediaQuery(const std::string& target, bool manual) override {
    calls.push_back("query " + target + (manual ? " manual" : ""));
  }
  void ApplyMediaList(const std::string& target, const std::string& text, const std::string&) override {
    calls.push_back("list " + target + " " + text);
  }
  static std::string Num(double v) {
    // std::to_string gives six decimals, which are trimmed: 50 goes from "50.000000" to "50." to
    // "50", and 0.25 stays "0.25". The point stops the trimming, so 100 keeps its zeros.
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
};

// Peers are their connection numbers; each carries what it said in hello.
class FakePeers : public ZvPeerSeam {
 public:
  std::vector<ZvPeerEntry> peers;
  std::vector<std::string> sent;  // "conn:json"
  std::vector<ZvPeerHandle> SnapshotClients(bool readyOnly) override {
    std::vector<ZvPeerHandle> out;
    for (auto& p : peers)
      if (!readyOnly || p.info.ready) out.push_back(p.peer);
    return out;
  }
  std::vector<ZvPeerEntry> SnapshotEntries() override { return peers; }
  // Peers that are not ready are passed over even when the id fits. The first match wins, and an
  // unknown id gives an empty entry.
  ZvPeerEntry ClientByPid(const std::string& id) override {
    for (auto& p : peers)
      if (p.info.ready && p.info.id == id) return p;
    return {};
  }
  void SendJson(const ZvPeerHandle& peer, const Json& m) override {
    // The handle is cast back to the int that Add put in it, so only handles made by Add may be
    // passed here. Connection 3 gives "3:" and then the JSON.
    sent.push_back(std::to_string(*std::static_pointer_cast<const int>(peer)) + ":" + ZvJson::Dump(m));
  }
  // Sets only the connection number and the ready flag; a peer that must be found by id goes
  // through Add with a filled info.
  void AddPeer(int conn, bool ready) {
    ZvLinkPeerInfo info;
    info.conn = conn;
    info.ready = ready;
    Add(info);
  }
  void Add(const ZvLinkPeerInfo& info) { peers.push_back(ZvPeerEntry{std::make_shared<int>(info.conn), info}); }
};

class FakeSound : public ZvSoundSeam {
 public:
  std::vector<std::string> played, prepared;
  bool PlayFile(const std::string& path, float volume) override {
    played.push_back(std::filesystem::path(path).filename().string() + "@" + FakeMedia::Num(volume));
    return true;
  }
  void Prepare(const std::string& path) override {
    prepared.push_back(std::filesystem::path(path).filename().string());
  }
};

// Collects the platform log while alive.
class LogCapture {
 public:
  LogCapture() {
    platform::SetLogSink([this](platform::LogLevel, std::string_view line) {
      // Lines may come from other threads, such as a background writer, while the test reads.
      std::lock_guard lock(_m);
      std::string s(line);
      // Only a prefix at the very start is cut, so "[ZV] ready" is stored as "ready".
      if (s.rfind("[ZV] ", 0) == 0) s.erase(0, 5);
      _lines.push_back(s);
    });
  }
  // The sink holds a pointer to this object and must not outlive it. An empty sink is set, not one
  // that was installed before.
  ~LogCapture() { platform::SetLogSink({}); }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(_m);
    return _lines;
  }
  // Lines that contain the text.
  std::vector<std::string> Matching(std::string_view part) const {
    std::vector<std::string> out;
    // Searches a copy, so the lock is not held during the search and logging can go on.
    for (auto& l : Lines())
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  bool Has(std::string_view part) const { return !Matching(part).empty(); }
  // Counts lines, not occurrences: a line that holds the text twice counts once.
  size_t Count(std::string_view part) const { return Matching(part).size(); }
  void Clear() {
    std::lock_guard lock(_m);
    _lines.clear();
  }

 private:
  mutable std::mutex _m;
  std::vector<std::string> _lines;
};

// A bad text marks the test as failed but does not stop it; the caller then gets null.
inline std::shared_ptr<const ZvProject> ParseProject(const std::string& text) {
  std::string err;
  auto json = ZvJson::Parse(text, &err);
  EXPECT_TRUE(json) << err;
  if (!json) return nullptr;
  auto p = ZvProject::FromJObject(*json, &err);
  EXPECT_TRUE(p) << err;
  return p;
}

// A host on a manual clock and scheduler in a fresh data folder, with recording seams.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    _root = std::filesystem::temp_directory_path() / ("zvhost-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_root);
    std::filesystem::create_directories(_root);
    // Data path and clock are process-wide and are set before the host is built, so its
    // constructor already meets this test's folder and time.
    platform::Device().persistentDataPath = _root.string();
    clock.SetUtcMs(1'700'000'000'000);
    clock.SetRealTime(100.0);
    platform::SetClock(&clock);
    host = std::make_unique<ZvHost>(sched);
    host->SetDevices(devices);
    host->SetMediaSeam(media);
    host->SetPeerSeam(peers);
    host->SetSoundSeam(sound);
    // All callbacks write to the same list, so the order between, say, a page change and a toast
    // can be checked. A null project shows as "-".
    host->onApplyProject = [this](std::shared_ptr<const ZvProject> p, const std::string& page) {
      events.push_back("apply " + (p ? p->name : std::string("-")) + " " + page);
    };
    host->onGotoPage = [this](const std::string& id) { events.push_back("goto " + id); };
    host->onOpenPopup = [this](const std::string& id) {
      events.push_back("popup " + id);
      // Plays the panel's part by reporting the popup from inside the callback; a test clears the
      // flag to leave the popup unreported.
      if (panelReportsPopups) host->NotePopupOpened(id);
    };
    host->onClosePopup = [this] { events.push_back("close"); };
    host->onStatus = [this](const std::string& t) { events.push_back("status " + t); };
    host->onToast = [this](const std::string& t) { events.push_back("toast " + t); };
    host->onSetWidget = [this](const std::string& id, int v, int e) {
      events.push_back("setwidget " + id + " " + std::to_string(v) + " " + std::to_string(e));
    };
    host->onSetTab = [this](const std::string& bar, const std::string& tab) {
      events.push_back("settab " + bar + " " + tab);
    };
    host->onEchoChanged = [this](const std::string& id) { events.push_back("echochanged " + id); };
  }

  void TearDown() override {
    // The host goes first, while the clock, scheduler and fakes it uses still exist, and before
    // the flushes, so that writes queued during its destruction are covered too.
    host.reset();
    // Settings and run.txt lines still queued must not land in the next test's folder, nor in this
    // one while it is removed.
    platform::BackgroundWriter::Shared().FlushAll();
    ZvDiag::Flush();
    // The global clock points at a member of this fixture, which is about to be destroyed.
    platform::SetClock(nullptr);
    std::filesystem::remove_all(_root);
  }

  // Waits for the settings the host has queued for the background writer.
  void FlushSettings() { platform::BackgroundWriter::Shared().Flush(host->SettingsPath()); }

  // Makes the project current the way an upload does.
  void Use(const std::string& projectJson) {
    host->ApplyProjectOnMain(ParseProject(projectJson), "");
    host->Tick();
    // Drops the events of the upload itself, so a test sees only what follows. The fakes' records
    // and the log are kept.
    events.clear();
  }

  // Moves clock and scheduler on together in 10 ms steps, ticking the host after each.
  void Advance(int64_t ms) {
    // Time is rounded up to whole steps: Advance(25) takes three and moves 30 ms. The clock counts
    // in seconds and the scheduler in milliseconds, so 0.01 and 10 must stay equal.
    for (int64_t done = 0; done < ms; done += 10) {
      sched.RunPending();
      host->Tick();
      clock.Advance(0.01);
      sched.AdvanceMs(10);
    }
    // Work that falls due at the end time runs here, as the loop moves time only after its own
    // pass. Advance(0) does just this one pass.
    sched.RunPending();
    host->Tick();
  }
  // Runs what is queued now, without time passing.
  void Settle() {
    // Several rounds, because a tick may queue work that needs another pass. A chain longer than
    // four rounds is left unfinished.
    for (int i = 0; i < 4; ++i) {
      sched.RunPending();
      host->Tick();
    }
  }

  // The constant must equal the start time in SetUp: something sent at 1'700'000'000'250 gives
  // 250.
  int64_t Elapsed(int64_t atMs) const { return atMs - 1'700'000'000'000; }

  std::filesystem::path _root;
  platform::ManualClock clock;
  platform::ManualScheduler sched;
  // Shared with the host, so a test can set replies beforehand and read the records afterwards,
  // even once the host is gone.
  std::shared_ptr<FakeDevices> devices = std::make_shared<FakeDevices>();
  std::shared_ptr<FakeMedia> media = std::make_shared<FakeMedia>();
  std::shared_ptr<FakePeers> peers = std::make_shared<FakePeers>();
  std::shared_ptr<FakeSound> sound = std::make_shared<FakeSound>();
  // Built with the fixture, ahead of SetUp, so lines logged while the host is constructed are
  // captured as well.
  LogCapture log;
  std::vector<std::string> events;
  bool panelReportsPopups = true;
  std::unique_ptr<ZvHost> host;
};

}  // namespace hosttest
