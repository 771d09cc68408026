#include <gtest/gtest.h>
#include <glib.h>
#include <signal.h>

#include <cstring>
#include <string>

#include "lib/quit_signals.h"

namespace nimbrel {
namespace {

// Each signal that ends a session reaches the main loop as a quit instead of ending the process
// (which would end this test with it), and the watch stays for the signals after it.
class QuitSignal : public testing::TestWithParam<int> {};

TEST_P(QuitSignal, QuitsTheMainLoopInsteadOfTheProcess) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  int quits = 0;
  {
    QuitOnSignals watch([&] {
      ++quits;
      g_main_loop_quit(loop);
    });
    ASSERT_EQ(raise(GetParam()), 0);
    g_main_loop_run(loop);
    EXPECT_EQ(quits, 1);
    ASSERT_EQ(raise(GetParam()), 0);
    ASSERT_EQ(raise(GetParam()), 0);
    g_main_loop_run(loop);
    EXPECT_GE(quits, 2);
  }
  g_main_loop_unref(loop);
}

INSTANTIATE_TEST_SUITE_P(SessionEnds, QuitSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace nimbrel
