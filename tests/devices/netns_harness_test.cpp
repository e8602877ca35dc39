// Runs the namespace-only device tests (devices_netns_inner) through tests/e2e/netns.sh.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

TEST(NetnsHarness, WolAndPortOneTestsPassInsideANamespace) {
  // Single quotes keep each path one shell word, even with spaces in it.
  std::string cmd =
      std::string("ZV_IN_NETNS=1 '") + ZV_E2E_DIR + "/netns.sh' '" + ZV_NETNS_INNER + "' --gtest_brief=1 >&2";
  // The result is a wait status, not an exit code, so WIFEXITED must hold before WEXITSTATUS can
  // tell 77 from 0.
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  if (WEXITSTATUS(rc) == 77) GTEST_SKIP() << "network namespaces are not available here";
  EXPECT_EQ(WEXITSTATUS(rc), 0);
}

}  // namespace
