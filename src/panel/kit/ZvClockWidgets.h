// The self-updating widgets: clock and date texts, countdowns raising "finish", the Wi-Fi icon.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "panel/kit/ZvColor.h"

namespace platform {
class Sprite;
class UiImage;
}  // namespace platform
class WidgetUI;
class ZvWidgetFactory;

// The state of one running countdown: started from the full total at build, fires once at zero.
struct ZvCountdownState {
  int total = 1;  // whole seconds, at least 1
  double t0 = 0;  // unscaled start time, seconds
  bool fired = false;
  int lastShown = -1;  // last whole number shown, -1 before the first step

  // countdownSec below 2 runs for one second.
  static ZvCountdownState Start(int countdownSec, double now);
  // Whole seconds left at now: the remaining time minus 0.0001 rounded up, 0..total.
  int LeftAt(double now) const;

  struct Step {
    int left = 0;
    bool show = false;  // left differs from the number shown before: show it
    bool fire = false;  // left reached 0 for the first time: raise "finish"
  };
  // One step of the routine at now; remembers what it shows and that it fired.
  Step Advance(double now);
};

// The connectivity answer, asked of the platform at most once a second of unscaled time.
class ZvWifiCache {
 public:
  static constexpr double kRecheckSeconds = 1.0;

  explicit ZvWifiCache(std::function<bool()> query) : _query(std::move(query)) {}
  // The remembered answer while less than a second has passed since the last query, else a new one.
  bool Connected(double now);
  // Forgets the answer: the next request queries at once.
  void Reset() { _wifiCheckAt = -99; }

 private:
  std::function<bool()> _query;
  bool _wifiOn = false;
  double _wifiCheckAt = -99;  // unscaled time of the last query
};

class ZvClockWidgets {
 public:
  static constexpr double kClockEvery = 0.5;       // seconds between clock and date refreshes
  static constexpr double kCountdownEvery = 0.05;  // seconds between countdown steps
  static constexpr int kWifiSide = 128;            // texels per side of the Wi-Fi icon
  static const ZvRgba kWifiOnFallback;
  static const ZvRgba kWifiOffFallback;

  // The four types' slots in the factory's dispatch table: "clock", "date", "countdown", "wifi".
  static void Register(ZvWidgetFactory& f);
  // clock: true for "clock" (template clockFormat), false for "date" (dateFormat).
  static void BuildClock(ZvWidgetFactory& f, WidgetUI& rec, bool clock);
  static void BuildCountdown(ZvWidgetFactory& f, WidgetUI& rec);
  static void BuildWifi(ZvWidgetFactory& f, WidgetUI& rec);

  // The design text (or "{time}" when empty) with "{time}" replaced by left as a clock (or as a
  // plain integer for the format "sec"), then "{value}" and "{v}" by left as a plain integer.
  static std::string CountdownText(std::string_view tmpl, int left, std::string_view format);

  // The icon's RGBA bytes, rows from the bottom: a dot and three arcs in opaque white, the rest
  // transparent.
  static std::vector<uint8_t> WifiPixels();
  // The icon picture, made on first use and shared for the app's life. UI thread only.
  static std::shared_ptr<platform::Sprite> WifiSprite();
  // The icon colour: on when connected, else off with its alpha pulsing between 26 % and 100 %
  // with unscaled time t.
  static ZvRgba WifiColor(bool connected, const ZvRgba& on, const ZvRgba& off, double t);
  // The answer shared by every Wi-Fi widget (see ZvWifiCache). UI thread only.
  static bool WifiConnected(double now);
  static ZvWifiCache& SharedWifiCache();
  static bool QueryWifiConnected();

 private:
  static void ClockTick(const std::shared_ptr<WidgetUI>& rec, std::string tmpl);
  static void CountdownTick(ZvWidgetFactory& f, const std::shared_ptr<WidgetUI>& rec);
  static void WifiTick(const std::shared_ptr<WidgetUI>& rec, platform::UiImage& icon, const std::string& onColor,
                       const std::string& offColor);
};
