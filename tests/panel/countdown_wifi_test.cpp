// Countdown steps and the single finish, the Wi-Fi icon's pixels and colour, the connectivity cache and rule.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "panel/kit/ZvClockWidgets.h"
#include "platform/gfx/Sprite.h"
#include "platform/gfx/Texture.h"
#include "platform/net/Connectivity.h"

namespace {

// Runs a countdown's routine every 0.05 s from t0 until `until`; returns the numbers shown and
// how many times it fired.
struct CountdownRun {
  std::vector<int> shown;
  int fires = 0;
  // Stays -1 when nothing fires, so the later check against 0 fails for a countdown that never
  // finishes.
  int firedAtLeft = -1;
};
// Each sample time is worked out from t0 and the index, so rounding does not build up from step to
// step. Advance gets absolute times on the same clock as Start, not elapsed ones.
CountdownRun RunCountdown(int countdownSec, double t0, double until) {
  ZvCountdownState s = ZvCountdownState::Start(countdownSec, t0);
  CountdownRun run;
  for (int i = 0; t0 + i * 0.05 <= until; ++i) {
    const auto step = s.Advance(t0 + i * 0.05);
    // About twenty steps fall in each second, yet the expected lists hold each number once, so
    // show has to be set only when the number changes.
    if (step.show) run.shown.push_back(step.left);
    if (step.fire) {
      ++run.fires;
      run.firedAtLeft = step.left;
    }
  }
  return run;
}

TEST(ZvCountdown, CountsDownAndFinishesOnce) {
  struct Case {
    int countdownSec;
    std::vector<int> shown;
  } cases[] = {
      {5, {5, 4, 3, 2, 1, 0}},
      {2, {2, 1, 0}},
      // Below two seconds, zero and negative lengths run for one second.
      {1, {1, 0}},
      {0, {1, 0}},
      {-7, {1, 0}},
      {INT_MIN, {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.countdownSec);
    // Well past the end: the routine keeps showing 0 and never fires again.
    const CountdownRun run = RunCountdown(c.countdownSec, 1000.25, 1000.25 + 12);
    EXPECT_EQ(c.shown, run.shown);
    EXPECT_EQ(1, run.fires);
    EXPECT_EQ(0, run.firedAtLeft);
  }
}

// LeftAt rounds the remaining time up, with a small tolerance: at 13.99 of a countdown ending at
// 15, 1.01 s are left and the answer is 2. At 14.9998 the last 0.0002 s still count as 1, while
// the 0.00005 s at 14.99995 count as 0.
TEST(ZvCountdown, WholeSecondsLeft) {
  ZvCountdownState s = ZvCountdownState::Start(5, 10);
  const std::pair<double, int> cases[] = {
      {10, 5},
      {10.5, 5},
      {11, 4},
      {13.99, 2},
      {14.5, 1},
      {14.9998, 1},
      {14.99995, 0},
      {15, 0},
      {99, 0},
      // A clock that went back never shows more than the total.
      {9, 5},
      {-1e300, 5},
  };
  for (const auto& [now, left] : cases) {
    SCOPED_TRACE(now);
    EXPECT_EQ(left, s.LeftAt(now));
  }
  // The largest length stays exact and positive.
  ZvCountdownState huge = ZvCountdownState::Start(INT_MAX, 0);
  // INT_MAX fits a double exactly but not a float. At 1e12 the remainder lies far below any int,
  // so it has to be limited before the conversion, which would otherwise be undefined.
  EXPECT_EQ(INT_MAX, huge.LeftAt(0));
  EXPECT_EQ(INT_MAX - 3600, huge.LeftAt(3600));
  EXPECT_EQ(0, huge.LeftAt(1e12));
}

TEST(ZvCountdown, FinishOnlyOnceEvenWhenZeroIsShownAgain) {
  // The finish is remembered apart from the number shown: going 1, 0, 1, 0 sets show again at the
  // second 0, but fire only at the first.
  ZvCountdownState s = ZvCountdownState::Start(1, 0);
  EXPECT_FALSE(s.Advance(0.5).fire);
  EXPECT_TRUE(s.Advance(1.0).fire);
  // A clock stepping back shows 1 again; reaching 0 again raises nothing.
  EXPECT_EQ(1, s.Advance(0.5).left);
  const auto again = s.Advance(2.0);
  EXPECT_TRUE(again.show);
  EXPECT_FALSE(again.fire);
}

TEST(ZvWifiIcon, DotAndThreeArcs) {
  const std::vector<uint8_t> px = ZvClockWidgets::WifiPixels();
  const int n = ZvClockWidgets::kWifiSide;
  ASSERT_EQ(size_t(n) * n * 4, px.size());
  // Four bytes a pixel, row after row: with n = 128, column 64 of row 35 starts at byte (35 * 128
  // + 64) * 4 = 18176. There is no bounds check, hence the size assertion before it.
  auto at = [&](int c, int r) { return &px[(size_t(r) * n + c) * 4]; };
  // Column from the left, row from the bottom.
  struct Probe {
    int c, r;
    bool white;
    const char* what;
  } probes[] = {
      {64, 35, true, "dot centre"},
      {61, 35, true, "dot edge"},
      {64, 41, false, "above the dot"},
      {63, 58, true, "small arc, top"},
      {63, 70, false, "between arcs"},
      {63, 81, true, "middle arc, top"},
      {63, 105, true, "large arc, top"},
      {64, 110, false, "outside the large arc"},
      {99, 65, true, "middle arc, right"},
      {28, 65, true, "middle arc, left"},
      {105, 56, false, "right of the sweep"},
      {22, 56, false, "left of the sweep"},
      {87, 35, false, "level with the dot"},
      {0, 0, false, "corner"},
      {127, 127, false, "corner"},
  };
  for (const auto& p : probes) {
    SCOPED_TRACE(p.what);
    const uint8_t* v = at(p.c, p.r);
    const uint8_t want = p.white ? 255 : 0;
    EXPECT_EQ(std::vector<uint8_t>(4, want), std::vector<uint8_t>(v, v + 4)) << p.c << "," << p.r;
  }
  // Every texel is opaque white or fully transparent, and the icon is mirror-symmetric.
  int white = 0;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const uint8_t a = at(c, r)[3];
      ASSERT_TRUE(a == 0 || a == 255);
      ASSERT_EQ(a, at(n - 1 - c, r)[3]) << c << "," << r;
      white += a == 255;
    }
  }
  EXPECT_GT(white, 1500);
  EXPECT_LT(white, 3000);
}

TEST(ZvWifiIcon, SpriteIsSharedAndBottomUp) {
  auto a = ZvClockWidgets::WifiSprite();
  ASSERT_TRUE(a);
  EXPECT_EQ(a, ZvClockWidgets::WifiSprite());
  const auto& tex = a->GetTexture();
  ASSERT_TRUE(tex);
  EXPECT_EQ(128, tex->Width());
  EXPECT_EQ(128, tex->Height());
  EXPECT_EQ(100.0f, a->PixelsPerUnit());
  EXPECT_EQ(platform::Vec2(0.5f, 0.5f), a->Pivot());
  // The dot sits near the bottom of the picture.
  EXPECT_EQ(platform::Color(1, 1, 1, 1), tex->PixelAt(64, 35));
  // Row 92 is where the dot would be in a picture stored upside down; in the right one it falls in
  // the gap between the middle and large arcs.
  EXPECT_EQ(0.0f, tex->PixelAt(64, 127 - 35).a);
}

// While off, alpha is the off colour's alpha times 0.63 + 0.37 * sin(5.6 * t): with 0.5 it swings
// between 0.13 and 0.5. While on, the on colour comes back unchanged whatever the time.
TEST(ZvWifiIcon, ColourPulsesOnlyWhenOff) {
  const ZvRgba on(0, 1, 0, 1), off(1, 0, 0, 0.5f);
  const double pi = 3.14159265358979;
  EXPECT_EQ(on, ZvClockWidgets::WifiColor(true, on, off, 123.4));
  const std::pair<double, float> cases[] = {
      {pi / 2 / 5.6, 0.5f},              // sin = 1: the full alpha
      {3 * pi / 2 / 5.6, 0.5f * 0.26f},  // sin = -1: 26 %
      {0, 0.5f * 0.63f},                 // sin = 0: halfway
  };
  for (const auto& [t, alpha] : cases) {
    SCOPED_TRACE(t);
    const ZvRgba c = ZvClockWidgets::WifiColor(false, on, off, t);
    EXPECT_EQ(ZvRgba(1, 0, 0, c.a), c);
    EXPECT_NEAR(alpha, c.a, 1e-5);
  }
}

TEST(ZvWifiCache, AsksAtMostOncePerSecond) {
  int queries = 0;
  bool answer = true;
  ZvWifiCache cache([&] {
    ++queries;
    return answer;
  });
  struct Step {
    double now;
    bool want;
    int queriesAfter;
  } steps[] = {
      {5.0, true, 1},                                      // the first request asks at once
      {5.5, true, 1},  {5.999, true, 1}, {6.0, false, 2},  // the answer changed before this query
      {6.9, false, 2}, {8.5, false, 3},  {9.4, false, 3},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.now);
    // The answer flips just before the query at 6.0, one second after the one at 5.0. At 6.9 the
    // stored answer is 0.9 s old and stays; 8.5 is 2.5 s after the last query and asks again.
    if (s.now == 6.0) answer = false;
    EXPECT_EQ(s.want, cache.Connected(s.now));
    EXPECT_EQ(s.queriesAfter, queries);
  }
  cache.Reset();
  EXPECT_FALSE(cache.Connected(9.5));
  EXPECT_EQ(4, queries);
}

TEST(ZvConnectivity, WirelessInterfaceOnANetwork) {
  using platform::NetInterface;
  auto iface = [](const char* name, const char* ip, bool up, bool loop, bool wireless) {
    NetInterface i;
    i.name = name;
    i.ipv4 = ip;
    i.up = up;
    i.loopback = loop;
    i.wireless = wireless;
    return i;
  };
  const NetInterface lo = iface("lo", "127.0.0.1", true, true, false);
  const NetInterface eth = iface("eth0", "10.1.2.3", true, false, false);
  // The rule needs one interface that is wireless, up and has an IPv4 address; each false row
  // lacks at least one of these.
  struct Case {
    const char* what;
    std::vector<NetInterface> list;
    bool want;
  } cases[] = {
      {"nothing listed", {}, false},
      {"loopback and wired", {lo, eth}, false},
      {"wireless with an address", {lo, eth, iface("wlan0", "192.168.1.5", true, false, true)}, true},
      {"wireless down", {lo, iface("wlan0", "192.168.1.5", false, false, true)}, false},
      {"wireless up without an address", {lo, iface("wlp2s0", "", true, false, true)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.want, platform::AnyNetworkUsesWifi(c.list));
  }
}

TEST(ZvConnectivity, TestAnswerReplacesTheSystemsAndIsShared) {
  int asked = 0;
  platform::SetWifiAnswerForTests([&] {
    ++asked;
    return true;
  });
  EXPECT_TRUE(platform::AnyNetworkUsesWifi());
  // The shared cache outlives a single test, so an answer stored earlier could otherwise hide this
  // test's own.
  ZvClockWidgets::SharedWifiCache().Reset();
  EXPECT_TRUE(ZvClockWidgets::WifiConnected(50));
  EXPECT_TRUE(ZvClockWidgets::WifiConnected(50.5));
  // One question comes from the direct call and one from the cached call at 50; 50.5 is answered
  // from the cache.
  EXPECT_EQ(2, asked);
  // The lambda refers to the local counter, so it must be removed before the test returns; the
  // reset then drops the answer it gave.
  platform::SetWifiAnswerForTests({});
  ZvClockWidgets::SharedWifiCache().Reset();
}

}  // namespace
