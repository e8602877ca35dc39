// Countdown arithmetic and text, the Wi-Fi icon's pixels and colour, the shared connectivity answer.
#include "panel/kit/ZvClockWidgets.h"

#include <algorithm>
#include <cmath>

#include "model/ZvLog.h"
#include "panel/kit/ZvTime.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/net/Connectivity.h"

// Works out countdown seconds and text, draws the Wi-Fi icon and picks its colour, and caches the
// connectivity answer. The caller passes the time in, so the countdown and the cache read no clock
// themselves. A countdown begins with Start; Advance then compares the seconds left with what it
// last reported, to tell when to repaint and when to finish.
const ZvRgba ZvClockWidgets::kWifiOnFallback(0.24f, 0.74f, 0.96f, 1);
const ZvRgba ZvClockWidgets::kWifiOffFallback(0.89f, 0.34f, 0.31f, 1);

namespace {

// The search resumes behind the inserted text, so a token inside the replacement is not expanded
// again. An empty what would match forever.
void ReplaceAll(std::string& s, std::string_view what, std::string_view with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size())) {
    s.replace(at, what.size(), with);
  }
}

}  // namespace

ZvCountdownState ZvCountdownState::Start(int countdownSec, double now) {
  ZvCountdownState s;
  // Zero and negative lengths run for one second.
  s.total = countdownSec < 2 ? 1 : countdownSec;
  s.t0 = now;
  return s;
}

int ZvCountdownState::LeftAt(double now) const {
  const double r = t0 + total - now;
  // Rounds up, so 6.5 seconds left shows 7. The small subtraction keeps a rounding error such as
  // 6.00005 from showing 7 instead of 6.
  const double left = std::ceil((r > 0 ? r : 0) - 0.0001);
  // Never below 0, and never above the total even when the clock went back.
  if (!(left > 0)) return 0;
  return left >= total ? total : static_cast<int>(left);
}

// Reaching 0 sets show and fire in the same step; fired keeps later calls from finishing again.
ZvCountdownState::Step ZvCountdownState::Advance(double now) {
  Step step;
  step.left = LeftAt(now);
  if (step.left != lastShown) {
    lastShown = step.left;
    step.show = true;
  }
  if (step.left == 0 && !fired) {
    fired = true;
    step.fire = true;
  }
  return step;
}

bool ZvWifiCache::Connected(double now) {
  if (now - _wifiCheckAt < kRecheckSeconds) return _wifiOn;
  _wifiCheckAt = now;
  // A false answer is kept as long as a true one; without a query the answer is false.
  _wifiOn = _query ? _query() : false;
  return _wifiOn;
}

std::string ZvClockWidgets::CountdownText(std::string_view tmpl, int left, std::string_view format) {
  std::string out(tmpl.empty() ? std::string_view("{time}") : tmpl);
  const std::string plain = std::to_string(left);
  // With 75 left, "{v} s" becomes "75 s"; "{time}" gives the plain number only for the format
  // "sec".
  ReplaceAll(out, "{time}", format == "sec" ? plain : ZvTime::FormatSeconds(left));
  ReplaceAll(out, "{value}", plain);
  ReplaceAll(out, "{v}", plain);
  return out;
}

std::vector<uint8_t> ZvClockWidgets::WifiPixels() {
  constexpr int n = kWifiSide;
  constexpr double cx = 64, cy = 35.3792;
  constexpr double dotR = 5.548032, halfWidth = 3.96288, scale = 110.08;
  constexpr double angLo = 0.59079635, angHi = 2.5507965;
  std::vector<uint8_t> px(size_t(n) * n * 4, 0);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const double dx = c + 0.5 - cx, dy = r + 0.5 - cy;
      const double d = std::sqrt(dx * dx + dy * dy);
      bool on = d <= dotR;
      if (!on) {
        const double a = std::atan2(dy, dx);
        if (a >= angLo && a <= angHi) {
          // Three arcs with centre radii of about 23.1, 46.8 and 70.5 pixels, within a wedge
          // symmetric about straight up. Rows count from the bottom, which WifiSprite must match
          // with BottomUp.
          for (int k = 0; k < 3 && !on; ++k) on = std::fabs(d - scale * (0.21 + 0.215 * k)) <= halfWidth;
        }
      }
      // Lit pixels are opaque white, so the image colour alone tints the icon.
      if (on) std::fill_n(px.begin() + (ptrdiff_t(r) * n + c) * 4, 4, uint8_t(255));
    }
  }
  return px;
}

std::shared_ptr<platform::Sprite> ZvClockWidgets::WifiSprite() {
  static std::shared_ptr<platform::Sprite> wifiSpr;
  if (!wifiSpr) {
    std::string err;
    const std::vector<uint8_t> px = WifiPixels();
    auto tex = platform::Texture::FromRgba32(kWifiSide, kWifiSide, px, &err, platform::RowOrder::BottomUp);
    if (!tex) {
      ZvLog::E("Wi-Fi icon not made: {0}", err);
      // The static stays empty here, so the next call tries again.
      return nullptr;
    }
    wifiSpr = platform::Sprite::Whole(std::move(tex), 100.0f);
  }
  return wifiSpr;
}

ZvRgba ZvClockWidgets::WifiColor(bool connected, const ZvRgba& on, const ZvRgba& off, double t) {
  if (connected) return on;
  ZvRgba c = off;
  // Swings between 0.26 and 1 about every 1.12 seconds, scaling the off colour's own alpha.
  const double pulse = 0.26 + 0.74 * (0.5 + 0.5 * std::sin(5.6 * t));
  c.a = static_cast<float>(off.a * pulse);
  return c;
}

ZvWifiCache& ZvClockWidgets::SharedWifiCache() {
  // One cache serves all callers, so several icons share a single query per interval.
  static ZvWifiCache cache(&ZvClockWidgets::QueryWifiConnected);
  return cache;
}

bool ZvClockWidgets::WifiConnected(double now) { return SharedWifiCache().Connected(now); }

bool ZvClockWidgets::QueryWifiConnected() { return platform::AnyNetworkUsesWifi(); }
