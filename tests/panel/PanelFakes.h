// Recording fakes of the run host and the echo and media views, as the panel's parts call them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "model/ZvPage.h"
#include "panel/kit/WidgetUI.h"
#include "panel/kit/ZvEchoViews.h"
#include "panel/kit/ZvMediaViews.h"
#include "panel/kit/ZvPanelHost.h"

// One widget event the host heard.
struct ZvEvent {
  // Three separate strings, so a comma inside a value cannot blur the parts as it can in the
  // joined call text.
  std::string id, event, value;
  bool operator==(const ZvEvent&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const ZvEvent& e) {
  // The quotes make an empty value visible, as in (b1 click '').
  return os << "(" << e.id << " " << e.event << " '" << e.value << "')";
}

// Each call goes to `calls` as "what:arguments"; run-log lines to `diag`, widget events also to
// `events`. With `forward` set every call but AssetsDir and MediaOf also goes on to that
// host. MediaOf answers from `media`.

class RecordingPanelHost : public ZvPanelHost {
 public:
  // Records first and forwards second, as the other forwarding methods do. If the forwarded host
  // calls back into this one, the nested call therefore appears after the call that caused it.
  void SetCurrentPage(const std::string& pageId) override {
    calls.push_back("current:" + pageId);
    if (forward) forward->SetCurrentPage(pageId);
  }
  void RunPageEnter(const ZvPage& page) override {
    calls.push_back("enter:" + page.id);
    if (forward) forward->RunPageEnter(page);
  }
  void RunTabActs(const ZvPage& page, const std::string& tabId) override {
    calls.push_back("tabacts:" + page.id + "," + tabId);
    if (forward) forward->RunTabActs(page, tabId);
  }
  // Logged twice: the joined text keeps its order among the other calls, and the struct lets a
  // test compare the fields.
  void HandleLocalEvent(const std::string& id, const std::string& event, const std::string& value) override {
    calls.push_back("event:" + id + "," + event + "," + value);
    events.push_back({id, event, value});
    if (forward) forward->HandleLocalEvent(id, event, value);
  }
  void NotePopupOpened(const std::string& pageId) override {
    calls.push_back("opened:" + pageId);
    if (forward) forward->NotePopupOpened(pageId);
  }
  void NotePopupClosed(const std::string& pageId) override {
    calls.push_back("closed:" + pageId);
    if (forward) forward->NotePopupClosed(pageId);
  }
  std::string AssetsDir() const override { return assetsDir; }
  // Kept out of calls, so run-log wording does not disturb checks on the order of calls.
  void DiagRun(const std::string& text) override {
    diag.push_back(text);
    if (forward) forward->DiagRun(text);
  }
  void RequestMediaForPage() override {
    calls.push_back("media");
    if (forward) forward->RequestMediaForPage();
  }
  // Null means no list was set for the grid, which differs from an empty list that was set.
  std::shared_ptr<const std::vector<std::string>> MediaOf(const std::string& gridId) const override {
    auto it = media.find(gridId);
    return it == media.end() ? nullptr : it->second;
  }
  void SendMedia(const std::string& gridId, const std::string& mediaName) override {
    calls.push_back("sendMedia:" + gridId + "," + mediaName);
    if (forward) forward->SendMedia(gridId, mediaName);
  }
  // Each call stores a new list instead of changing the old one, so a caller still holding the
  // earlier pointer keeps its contents unchanged.
  void SetMedia(const std::string& gridId, std::vector<std::string> names) {
    media[gridId] = std::make_shared<const std::vector<std::string>>(std::move(names));
  }

  std::string assetsDir;  // empty: no assets
  std::map<std::string, std::shared_ptr<const std::vector<std::string>>> media;
  // Not owned: whoever sets it must keep that host alive while calls arrive. Null means record
  // without passing on.
  ZvPanelHost* forward = nullptr;
  std::vector<std::string> calls, diag;
  std::vector<ZvEvent> events;
};

// Records into a shared list (the host's calls, so the order across both shows) while `on`.
class RecordingEchoViews : public ZvEchoViews {
 public:
  // Keeps a reference, so the list must outlive this object.
  explicit RecordingEchoViews(std::vector<std::string>& calls) : _calls(calls) {}
  void ClearForRebuild() override { Note("echoClear"); }
  void SweepAfterRebuild() override { Note("echoSweep"); }
  void LeaveFullScreenOf(const std::vector<std::string>& ids) override { Note("echoLeaveFull:" + Join(ids)); }
  void SweepOnPopupClose(const std::vector<std::string>& ids) override { Note("echoClose:" + Join(ids)); }
  void SyncEchoViews() override { Note("echoSync"); }
  void StopStreams() override { Note("echoStop"); }
  // Leaves no record, like TakeFrameStats, so stepping frames adds no lines to the list.
  void FrameStep() override {}
  ZvEchoFrameStats TakeFrameStats() override { return {}; }

  // Gates the recording alone; onCall runs whether this is set or not.
  bool on = false;
  // Runs at each call, so a test can look at the panel at that very moment.
  std::function<void(const std::string& what)> onCall;

 private:
  void Note(const std::string& what) {
    // The entry is added before the callback runs, so the callback finds its own call at the end
    // of the list.
    if (on) _calls.push_back(what);
    if (onCall) onCall(what);
  }
  // Ids are parted by single spaces, so "a" and "b" give "echoClose:a b", and an empty list leaves
  // nothing after the colon.
  static std::string Join(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : " ") + id;
    return out;
  }
  std::vector<std::string>& _calls;
};

// Works like the echo fake, with the same shared list and switch, but has no callback.
class RecordingMediaViews : public ZvMediaViews {
 public:
  explicit RecordingMediaViews(std::vector<std::string>& calls) : _calls(calls) {}
  void ClearForRebuild() override { Note("mediaClear"); }
  // The page id sets this entry apart from the host's plain "media" in the same list.
  void RequestMediaForPage(const ZvPage& page) override { Note("media:" + page.id); }
  void OnMediaQuery(const std::string& targetId, bool manual) override {
    // The suffix appears just for manual queries: "mediaQuery:g1,manual" against "mediaQuery:g1".
    Note("mediaQuery:" + targetId + (manual ? ",manual" : ""));
  }
  void OnMediaList(const std::string& gridId) override { Note("mediaList:" + gridId); }
  void EnsureVxPollAll() override { Note("vxPoll"); }
  void PumpThumbs() override { Note("thumbs"); }
  void LabelFollow(WidgetUI& label) override { Note("labelFollow:" + label.Id()); }
  void ProgressFollow(WidgetUI& slider) override { Note("progressFollow:" + slider.Id()); }
  // Answers 0 for every id and records nothing.
  int WinOf(const std::string&) const override { return 0; }

  bool on = false;

 private:
  void Note(const std::string& what) {
    if (on) _calls.push_back(what);
  }
  std::vector<std::string>& _calls;
};
