#include "cli/Interrupts.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vespane {
namespace {

// A command that wakes on fd() and then reads what its callback set (the run's stop flag) must
// find it set: otherwise it ends as if no signal had come, with the wrong exit status. The
// callback here lingers until the waker has woken, or a while, so the order is the one that
// counts, not the scheduler's luck.
TEST(InterruptsTest, TheCallbackHasRunWhenTheSignalIsReadable) {
  std::atomic<bool> woken{false};
  std::atomic<bool> called{false};
  Interrupts signals({SIGUSR1}, [&](int) {
    for (int i = 0; i < 50 && !woken; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    called = true;
  });
  ::kill(::getpid(), SIGUSR1);
  pollfd fd{signals.fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&fd, 1, 5000), 1);
  woken = true;
  EXPECT_TRUE(called.load());
  EXPECT_EQ(signals.last(), SIGUSR1);
  EXPECT_TRUE(signals.take(SIGUSR1));
}

}  // namespace
}  // namespace vespane
