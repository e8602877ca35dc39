// The live state of the media-player panels: one record per panel id, the Qzora library caches,
// the owner and live-position queries, and how state replies apply.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "media/stream/ZvVxRt.h"
#include "model/ZvJson.h"

struct ZvProject;
struct ZvWidget;

// UI thread, but for WinOf: the run host asks for a panel's window on the thread that runs an
// action. The UI thread takes the lock whenever it adds a record or changes a record's window,
// so WinOf never reads the map while it changes; nothing else is read off the UI thread.
class ZvVxState {
 public:
  // The record of a panel, made on first use from the widget's settings; never removed, so a
  // reference stays valid for the state's life.
  ZvVxRt& VxRtOf(const ZvWidget& panel);
  ZvQzCache& QzCacheOf(const ZvWidget& panel);
  // Changes the window a record addresses (1 or more).
  void SetWin(ZvVxRt& rt, int win);
  // Any thread: the window of the panel with that id, 0 when the id is empty or has no record.
  int WinOf(std::string_view panelId) const;

  // The panel a follower follows: the widget named by its vxOwner, or the follower itself when
  // vxOwner is empty; nullptr when the project has no such widget.
  static const ZvWidget* VxRtOwnerOf(const ZvProject* project, const ZvWidget& follower);
  // The owner's record; without an owner a fresh empty record that is not kept.
  ZvVxRt& VxRtOfCur(const ZvProject* project, const ZvWidget& follower);
  // The owner's position now (real seconds since start-up).
  double VxLivePos(const ZvProject* project, const ZvWidget& follower, double now);

  static double LivePos(const ZvVxRt& rt, double now);
  static bool VxHasProgress(double dur) { return dur > 0.1; }
  // 0..100; 0 without a duration.
  static double VxProgressPct(double pos, double dur);
  // Forgets what is playing; kind, group, window, category and window lists stay.
  static void VxResetLive(ZvVxRt& rt, double now);
  // A Vexlo state reply ("/api/pad/state"): a failure or a reply that is not a JSON object
  // resets the record.
  static void ApplyVxState(ZvVxRt& rt, const std::string& reply, double now);
  // The same with the reply already parsed (doc nullptr: not JSON).
  static void ApplyVxState(ZvVxRt& rt, const std::string& reply, const Json* doc, double now);
  // A Qzora state reply ("/api/state"), already parsed.
  static void QzApplyState(ZvVxRt& rt, const Json& reply, double now);
  // The library a Qzora panel asks for, from the library list; fills the panel's group names.
  std::string QzResolveLib(const ZvWidget& panel, const Json& libraries);

  // Text, number and flag members read strictly by their JSON type.
  static std::string TextOf(const Json& o, const char* key);
  static double NumberOf(const Json& o, const char* key);
  static bool TrueOf(const Json& o, const char* key);

 private:
  mutable std::mutex _lock;  // the panel lock: guards adding to _vxRts and every win
  std::map<std::string, ZvVxRt, std::less<>> _vxRts;
  std::map<std::string, ZvQzCache, std::less<>> _qzCaches;
  ZvVxRt _scratch;
};
