// Signals: scoped connections, slots removed or added during a call, connections outliving signals.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UiSignal.h"

using platform::UiConnection;
using platform::UiSignal;

// Each slot appends its label and the value it was called with, so the single vector checks who
// ran, with what value and in what order.
TEST(SignalTest, AConnectionCallsUntilItIsDestroyedOrDisconnected) {
  UiSignal<int> signal;
  std::vector<std::string> seen;
  // No connection is held for this slot, so it outlasts the block below. It alone answers
  // Invoke(3) and keeps the signal from being empty at the end.
  signal.AddForLife([&](int v) { seen.push_back("life" + std::to_string(v)); });
  {
    UiConnection scoped = signal.Add([&](int v) { seen.push_back("scoped" + std::to_string(v)); });
    UiConnection moved = signal.Add([&](int v) { seen.push_back("moved" + std::to_string(v)); });
    // A move hands over the slot: `moved` no longer counts as connected, and disconnecting
    // `target` is what silences the "moved" label from Invoke(2) on.
    UiConnection target = std::move(moved);
    EXPECT_FALSE(moved.Connected());
    EXPECT_TRUE(target.Connected());
    signal.Invoke(1);
    target.Disconnect();
    EXPECT_FALSE(target.Connected());
    signal.Invoke(2);
  }
  signal.Invoke(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"life1", "scoped1", "moved1", "life2", "scoped2", "life3"}));
  EXPECT_FALSE(signal.Empty());
}

TEST(SignalTest, ASlotDisconnectedDuringACallIsSkippedAndOneAddedWaitsForTheNext) {
  UiSignal<> signal;
  std::vector<std::string> seen;
  // Optionals let a slot end a connection from inside a call with reset(). `added` also keeps the
  // first slot from adding a further one in the second Invoke.
  std::optional<UiConnection> second, third, added;
  UiConnection first = signal.Add([&] {
    seen.push_back("first");
    second.reset();  // removed before its turn in this very call
    if (!added) added = signal.Add([&] { seen.push_back("added"); });
  });
  second = signal.Add([&] { seen.push_back("second"); });
  // A slot that disconnects itself while it runs finishes its own call safely.
  third = signal.Add([&] {
    seen.push_back("third");
    third.reset();
    seen.push_back("third still running");
  });
  signal.Invoke();
  signal.Invoke();
  // In the first call "second" is gone before its turn and "added" has to wait; "third" removes
  // itself, so the second call finds just "first" and "added".
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "third", "third still running", "first", "added"}));
}

TEST(SignalTest, ClearAndTheSignalsEndLeaveConnectionsHarmless) {
  int calls = 0;
  UiConnection kept;
  {
    UiSignal<> signal;
    kept = signal.Add([&] { ++calls; });
    UiConnection other = signal.Add([&] { ++calls; });
    signal.Clear();
    EXPECT_FALSE(other.Connected());
    EXPECT_TRUE(signal.Empty());
    signal.Invoke();
    // Clear dropped both earlier slots, so the Invoke before this line counted nothing. This new
    // slot runs once, which gives the final count of 1.
    kept = signal.Add([&] { ++calls; });
    signal.Invoke();
  }
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(kept.Connected());
  kept.Disconnect();  // the signal is gone: nothing to do
}

TEST(SignalTest, DisconnectingReleasesWhatTheSlotCaptured) {
  UiSignal<> signal;
  auto state = std::make_shared<int>(0);
  std::weak_ptr<int> watch = state;
  UiConnection c = signal.Add([state] { ++*state; });
  // From here the slot's capture is the only owner of the int, so `watch` expires exactly when the
  // stored function is destroyed.
  state.reset();
  signal.Invoke();
  EXPECT_FALSE(watch.expired());
  c.Disconnect();
  EXPECT_TRUE(watch.expired());
}
