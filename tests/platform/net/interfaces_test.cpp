// Interface listing finds the loopback entry; the wireless rule by name.
#include "platform/net/Interfaces.h"

#include <gtest/gtest.h>

using namespace platform;

// Checks the interface listing through its loopback entry, which the machine must have, and the
// wireless rule through bare names, which need no matching interface.
TEST(Interfaces, LoopbackIsListedWithItsAddressAndMask) {
  bool found = false;
  for (const auto& i : ListInterfaces()) {
    if (i.ipv4 != "127.0.0.1") continue;
    found = true;
    EXPECT_TRUE(i.loopback);
    EXPECT_TRUE(i.up);
    EXPECT_FALSE(i.wireless);
    EXPECT_EQ(i.mask, "255.0.0.0");
    EXPECT_FALSE(i.name.empty());
  }
  // Without this the test would pass on a listing that lacks the address.
  EXPECT_TRUE(found);
}

TEST(Interfaces, WirelessRuleByName) {
  struct Case {
    const char* name;
    bool wireless;
  };
  // A suffix such as :1 keeps the match; wl later in the name does not count.
  const Case cases[] = {{"wlan0", true},    {"wlp2s0", true}, {"wlan0:1", true}, {"lo", false},
                        {"zvnone0", false}, {"", false},      {"../wl", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsWirelessInterface(c.name), c.wireless);
  }
}
