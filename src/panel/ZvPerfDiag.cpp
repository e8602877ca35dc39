// Field diagnostics of the panel: performance notes, the frame self-check and screen.txt.
#include "panel/ZvPerfDiag.h"

#include <algorithm>
#include <mutex>

#include "model/ZvLog.h"
#include "platform/sys/BackgroundWriter.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Files.h"

namespace {

// Collects timestamped notes from any thread and frame times from the UI thread, and turns both
// into a report about every five seconds. Notes wait in one process-wide buffer behind a mutex,
// while the frame counters belong to the object and have no lock. PerfTick adds up frames until
// the window is over; Report then takes the waiting notes, logs them and hands perf.txt to the
// background writer.
constexpr size_t kNotesResetAt = 1500;
constexpr size_t kPerfTextResetAt = 1600;
constexpr double kWindowSeconds = 5.0;

// Guards the string returned by Notes(). Being a function-local static, it is made on first use,
// so a note may come before any ZvPerfDiag exists.
std::mutex& NotesLock() {
  static std::mutex m;
  return m;
}

std::string& Notes() {
  static std::string notes = [] {
    std::string s;
    s.reserve(1024);
    return s;
  }();
  return notes;
}

// Local time with milliseconds, "HH:mm:ss.fff".
std::string TimeWithMs(int64_t utcMs) {
  std::string t = platform::FormatLocalTime(utcMs, "%H:%M:%S");
  // The second remainder keeps the value in 0 to 999 for times before 1970 too: -1 gives -1, then
  // 999.
  int ms = static_cast<int>(((utcMs % 1000) + 1000) % 1000);
  char buf[8];
  std::snprintf(buf, sizeof buf, ".%03d", ms);
  return t + buf;
}

}  // namespace

ZvPerfDiag::ZvPerfDiag(std::string folder) : _folder(std::move(folder)) { _pfText.reserve(2048); }

void ZvPerfDiag::PerfNote(std::string_view text) {
  std::string line = TimeWithMs(platform::GetClock().UtcMs()) + "  ·  " + std::string(text);
  ZvLog::I("现场取证: {0}", line);
  // Locked after formatting and logging, so other threads wait only for the append. The size is
  // tested before the append, so the buffer can pass the limit by one note before it is emptied.
  std::lock_guard<std::mutex> lock(NotesLock());
  if (Notes().size() > kNotesResetAt) Notes().clear();
  Notes() += line;
  Notes() += '\n';
}

void ZvPerfDiag::NoteFocus(bool gained) {
  PerfNote(gained ? "窗口焦点 → 获得" : "窗口焦点 → 丢失（软键盘/系统界面常见）");
}

void ZvPerfDiag::NotePause(bool paused) { PerfNote(paused ? "应用暂停 → True（系统停了画面）" : "应用暂停 → False"); }

void ZvPerfDiag::ResetNotes() {
  std::lock_guard<std::mutex> lock(NotesLock());
  Notes().clear();
}

void ZvPerfDiag::PerfTick(double frameSeconds, double now, ZvEchoViews& echo) {
  if (CountFrame(frameSeconds, now)) Report(now, echo.TakeFrameStats());
}

void ZvPerfDiag::PerfTick(double frameSeconds, double now, const ZvEchoFrameStats& echo) {
  if (CountFrame(frameSeconds, now)) Report(now, echo);
}

bool ZvPerfDiag::CountFrame(double frameSeconds, double now) {
  double d = frameSeconds * 1000.0;
  _pfMaxMs = std::max(_pfMaxMs, d);
  _pfSumMs += d;
  _pfFrames += 1;
  // There is no garbage collector here: the collection count stays 0.
  const int gc = 0;
  // Zero means no window has begun. The first frame sets its start but is already counted in the
  // sums above.
  if (!(_pfT0 > 0)) {
    _pfT0 = now;
    _pfGc0 = gc;
    return false;
  }
  // With a start at 10.0, a frame at 14.9 returns false and one at 15.0 returns true.
  return now - _pfT0 >= kWindowSeconds;
}

void ZvPerfDiag::Report(double now, const ZvEchoFrameStats& echo) {
  const int gc = 0;
  // At least 5 here, because Report runs only after CountFrame returned true, so the divisions by
  // e hold. 300 frames in 5.0 s print as 60.0 fps.
  const double e = now - _pfT0;
  std::string clock = platform::FormatLocalTime(platform::GetClock().UtcMs(), "%H:%M:%S");
  double avg = _pfSumMs / (_pfFrames < 2 ? 1 : _pfFrames);
  std::string line = ZvLog::Format("{0}  帧 {1}（{2:0.0} fps） 最长 {3:0} ms / 平均 {4:0.0} ms   GC0 +{5}", clock,
                                   _pfFrames, _pfFrames / e, _pfMaxMs, avg, gc - _pfGc0);
  if (echo.received + echo.decoded + echo.skipped > 0) {
    line += ZvLog::Format("  ｜ 回显: 收 {0} 帧 / 解 {1} 帧（{2:0.0} fps 上屏）/ 跳 {3} 帧  解码 {4:0.0} ms",
                          echo.received, echo.decoded, echo.decoded / e, echo.skipped, echo.maxDecodeMs);
  }
  ZvLog::I("卡顿自检: {0}", line);

  std::string notes;
  {
    std::lock_guard<std::mutex> lock(NotesLock());
    // The swap empties the shared buffer in one step; notes recorded from now on go into the next
    // report.
    notes.swap(Notes());
  }
  if (!notes.empty()) ZvLog::I("卡顿自检(事件):\n{0}", notes);

  // Tested before appending, so the newest notes and line are kept even when the older text is
  // dropped.
  if (_pfText.size() > kPerfTextResetAt) _pfText.clear();
  _pfText += notes;
  _pfText += line;
  _pfText += '\n';
  // Written by the background writer (any failure is ignored): the frame never waits on the disk.
  platform::BackgroundWriter::Shared().Write(platform::JoinPath(_folder, "perf.txt"), _pfText);

  // The next window starts at this frame's time, so no time falls between two windows.
  _pfT0 = now;
  _pfSumMs = 0;
  _pfFrames = 0;
  _pfMaxMs = 0;
  _pfGc0 = gc;
}

void ZvPerfDiag::WriteScreenDiag(std::string_view message) {
  std::string text = "[" + platform::FormatLocalTime(platform::GetClock().UtcMs(), "%m-%d %H:%M:%S") + "] " +
                     std::string(message) + "\n";
  text += "  判定: scaleFactor 应为 1.000（屏幕 == 工程画布尺寸时）；\n";
  text += "        > 1 画面被放大 ⇒ 左右/上下会被裁掉；< 1 画面缩小 ⇒ 四周留边。\n";
  text += "        参考区 = 画布覆盖的设计坐标范围，正常情况下应等于 设计尺寸。\n";
  platform::BackgroundWriter::Shared().Write(platform::JoinPath(_folder, "screen.txt"), std::move(text),
                                             [](bool ok, const std::string& err) {
                                               if (!ok) ZvLog::W("写 screen.txt 失败: {0}", err);
                                             });
}
