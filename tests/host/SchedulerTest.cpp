/*
 * Posts work to a Scheduler directly, through main queues and through run loop timers, then drives
 * it from the test thread and checks what ran, in which order and at what clock reading. Under
 * virtual time the clock moves only when a test advances or consumes it, so exact times can be
 * expected. Under real time the tests check bounds, except where work is stamped with its deadline
 * or a Hold freezes the clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/Scheduler.hpp"

namespace vespane::host {
namespace {

using Mode = Scheduler::Mode;

TEST(SchedulerTest, RunsInDeadlineOrderWithTiesInPostingOrder) {
  Scheduler s(Mode::virtualTime);
  std::vector<std::string> ran;
  // Appends the clock reading at the moment of running, so the test also proves that the clock
  // stops at each deadline on its way to 1000.
  auto record = [&](std::string what) {
    return [&ran, &s, what] { ran.push_back(what + "@" + std::to_string(s.now())); };
  };
  s.post(0, 300, record("c"));
  s.post(0, 100, record("a1"));
  s.post(0, 200, record("b"));
  s.post(0, 100, record("a2"));
  s.post(0, 1000, record("end"));  // due exactly at the end of the advance
  // One microsecond past the end of the advance, so it stays queued and accounts for the single
  // pending item.
  s.post(0, 1001, record("late"));
  s.advanceBy(1000);
  EXPECT_EQ(ran, (std::vector<std::string>{"a1@100", "a2@100", "b@200", "c@300", "end@1000"}));
  EXPECT_EQ(s.now(), 1000);
  EXPECT_EQ(s.pending(), 1u);
}

TEST(SchedulerTest, RunDueRunsWorkThatWorkPostsForNowButNotLater) {
  Scheduler s(Mode::virtualTime);
  std::vector<std::string> ran;
  s.post(0, 0, [&] {
    ran.push_back("first");
    // Due at the same time as "second" but posted after it, so it runs last within the same
    // runDue(). The item at now + 1 stays queued because the clock does not move.
    s.post(0, s.now(), [&] { ran.push_back("posted now"); });
    s.post(0, s.now() + 1, [&] { ran.push_back("posted later"); });
  });
  s.post(0, 0, [&] { ran.push_back("second"); });
  s.runDue();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "posted now"}));
  EXPECT_EQ(s.now(), 0) << "runDue must not move the clock";
}

TEST(SchedulerTest, ConsumeMovesTheClockWithoutRunningWork) {
  Scheduler s(Mode::virtualTime);
  bool ran = false;
  s.post(0, 10, [&] { ran = true; });
  s.consume(50);
  EXPECT_EQ(s.now(), 50);
  EXPECT_FALSE(ran);
  s.runDue();
  EXPECT_TRUE(ran) << "work overtaken by a slow query runs at the next chance";
}

TEST(SchedulerTest, MainQueueAsyncAfterCountsFromNow) {
  Scheduler s(Mode::virtualTime);
  auto queue = s.makeMainQueue(s.newOwner());
  auto clock = s.makeClock();
  s.advanceBy(100);
  std::vector<Micros> at;
  // Posted at 100, so the delayed block is due at 100 + 150,000 = 150,100. The plain async block
  // is due at once and runs first, at 100.
  queue->asyncAfter(150'000, [&] { at.push_back(clock->now()); });
  queue->async([&] { at.push_back(clock->now()); });
  s.advanceBy(1'000'000);
  EXPECT_EQ(at, (std::vector<Micros>{100, 150'100}));
}

TEST(SchedulerTest, TimersFireLikeNSTimer) {
  struct Case {
    const char* name;
    bool repeats;
    Micros consumeInFirstFiring;  // a slow first firing
    int invalidateAfter;          // 0: never
    std::vector<Micros> expected;
  };
  const Case cases[] = {
      {"repeating", true, 0, 0, {1000, 2000, 3000, 4000}},
      {"one shot", false, 0, 0, {1000}},
      {"invalidated in its second firing", true, 0, 2, {1000, 2000}},
      {"missed firings collapse", true, 2500, 0, {1000, 4000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scheduler s(Mode::virtualTime);
    auto loop = s.makeRunLoop(s.newOwner());
    std::vector<Micros> fired;
    std::shared_ptr<Timer> timer;
    // The block captures the timer variable by reference. It is assigned before advanceBy() can
    // fire the block, so invalidating from inside a firing finds a set pointer.
    timer = loop->scheduleTimer(1000, c.repeats, [&] {
      fired.push_back(s.now());
      if (fired.size() == 1) s.consume(c.consumeInFirstFiring);
      if (static_cast<int>(fired.size()) == c.invalidateAfter) timer->invalidate();
    });
    s.advanceBy(4500);
    EXPECT_EQ(fired, c.expected);
    // A one-shot timer becomes invalid by firing; a repeating one stays valid until it is
    // invalidated.
    EXPECT_EQ(timer->isValid(), c.repeats && c.invalidateAfter == 0);
  }
}

TEST(SchedulerTest, InvalidatedTimerNeverFiresAgain) {
  Scheduler s(Mode::virtualTime);
  auto loop = s.makeRunLoop(s.newOwner());
  int fired = 0;
  auto timer = loop->scheduleTimer(1000, true, [&] { ++fired; });
  s.advanceBy(1000);
  timer->invalidate();
  s.advanceBy(5000);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isValid());
}

TEST(SchedulerTest, DroppedOwnerRunsNothingMore) {
  Scheduler s(Mode::virtualTime);
  const auto gone = s.newOwner();
  const auto alive = s.newOwner();
  auto goneQueue = s.makeMainQueue(gone);
  auto goneLoop = s.makeRunLoop(gone);
  auto aliveQueue = s.makeMainQueue(alive);
  std::vector<std::string> ran;
  goneQueue->asyncAfter(10, [&] { ran.push_back("gone queue"); });
  auto timer = goneLoop->scheduleTimer(5, true, [&] { ran.push_back("gone timer"); });
  aliveQueue->asyncAfter(10, [&] { ran.push_back("alive"); });
  // Dropping an owner discards its queued block and its timer, and also silences blocks posted
  // through its queue afterwards. Work of another owner with the same deadline still runs.
  s.dropOwner(gone);
  goneQueue->async([&] { ran.push_back("posted after the end"); });
  s.advanceBy(100);
  EXPECT_EQ(ran, (std::vector<std::string>{"alive"}));
  EXPECT_TRUE(s.isDropped(gone));
  EXPECT_FALSE(s.isDropped(alive));
}

TEST(SchedulerTest, RunUntilIdleStopsAtTheLastWork) {
  Scheduler s(Mode::virtualTime);
  int ran = 0;
  s.post(0, 300, [&] { ++ran; });
  s.runUntilIdleOr(10'000);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(s.now(), 300);
  s.post(0, 20'000, [&] { ++ran; });
  // The limit is a point in time, not a duration: starting from 300, the clock stops at 10,000
  // rather than 10,300, and the work due at 20,000 stays queued.
  s.runUntilIdleOr(10'000);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(s.now(), 10'000);
}

TEST(SchedulerTest, PostsFromOtherThreadsAllRun) {
  Scheduler s(Mode::virtualTime);
  auto queue = s.makeMainQueue(s.newOwner());
  int ran = 0;  // touched only on the driving thread
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) queue->async([&] { ++ran; });
    });
  }
  // Joining first guarantees that all 400 blocks are queued before runDue(), which then runs them
  // on this thread, so the counter needs no lock.
  for (auto& t : threads) t.join();
  s.runDue();
  EXPECT_EQ(ran, 400);
}

TEST(SchedulerTest, ThreadVirtualClockWaitsForExternalWork) {
  // A completion handed to another thread posts back; the driver must see it before the clock
  // moves on, whatever the thread's timing.
  Scheduler s(Mode::virtualTime);
  auto queue = s.makeMainQueue(s.newOwner());
  std::vector<Micros> ranAt;
  std::thread worker;
  s.post(0, 100, [&] {
    // Announced before the thread starts, so the driver cannot move on to 1000 while the worker is
    // still sleeping. For the same reason the worker posts its block before calling endExternal();
    // in the reverse order the clock could advance before the block was queued.
    s.beginExternal();
    worker = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      queue->async([&] { ranAt.push_back(s.now()); });
      s.endExternal();
    });
  });
  s.advanceBy(1000);
  worker.join();
  EXPECT_EQ(ranAt, (std::vector<Micros>{100}));
}

TEST(SchedulerTest, ThreadRealTimeSleepsUntilPostedWork) {
  Scheduler s(Mode::realTime);
  auto queue = s.makeMainQueue(s.newOwner());
  bool ran = false;
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    queue->async([&] { ran = true; });
    // Comes after the post, so the woken driver finds the block waiting. The advance then ends
    // long before its 30 seconds are up.
    s.wakeUp();
  });
  const auto before = std::chrono::steady_clock::now();
  s.advanceBy(fromSeconds(30));
  const auto waited = std::chrono::steady_clock::now() - before;
  poster.join();
  EXPECT_TRUE(ran);
  EXPECT_LT(waited, std::chrono::seconds(10)) << "wakeUp did not interrupt the sleep";
}

TEST(SchedulerTest, RealTimeRunsDelayedWorkAtItsTime) {
  Scheduler s(Mode::realTime);
  auto queue = s.makeMainQueue(s.newOwner());
  Micros ranAt = -1;
  const Micros posted = s.now();
  queue->asyncAfter(20'000, [&] { ranAt = s.now(); });
  s.advanceBy(60'000);
  // Lower bounds only, since a real thread may wake late but must not run the work early.
  EXPECT_GE(ranAt, posted + 20'000);
  EXPECT_GE(s.now(), posted + 60'000);
}

// Real time stamps what virtual time would: work at its deadline, however late it runs, and a
// held line's work at the line's start (a whole millisecond), moved on only by what the line
// itself moves the clock by.
TEST(SchedulerTest, RealTimeStampsWorkAtItsDeadlineAndAHeldLineAtItsStart) {
  using std::chrono::milliseconds;
  Scheduler s(Mode::realTime);
  auto queue = s.makeMainQueue(s.newOwner());
  std::vector<Micros> stamped;
  const Micros due = s.now() + 2'000;
  s.post(0, due, [&] { stamped.push_back(s.now()); });
  // Sleeps well past the 2 ms deadline, so the work is certainly late and its stamp can be told
  // apart from the actual time.
  std::this_thread::sleep_for(milliseconds(10));
  s.runDue();
  ASSERT_EQ(stamped, std::vector<Micros>{due}) << "work that ran late is stamped with its deadline";

  std::this_thread::sleep_for(milliseconds(3));
  Micros start = 0;
  {
    // Lives in its own scope because its destructor releases the clock; the last check below needs
    // the released clock.
    Scheduler::Hold line(s);
    start = s.now();
    EXPECT_EQ(start % 1000, 0) << "a line starts on a whole millisecond";
    queue->async([&] { stamped.push_back(s.now()); });
    // These 10 ms pass in real time but not on the held clock, so the queued block is still
    // stamped with start.
    std::this_thread::sleep_for(milliseconds(10));  // a slow launch
    s.runDue();
    s.consume(300);
    EXPECT_EQ(s.now(), start + 300) << "a held clock moves by what queries consume only";
    // The clock stands at start + 300 here, so a delay of 700 makes the block due at start +
    // 1,000. The advance below also counts from there: 300 + 5,000 = 5,300.
    queue->asyncAfter(700, [&] { stamped.push_back(s.now()); });
    s.advanceBy(5'000);
    EXPECT_EQ(s.now(), start + 5'300) << "a wait in a held line ends held at its end";
  }
  EXPECT_EQ(stamped, (std::vector<Micros>{due, start, start + 1'000}));
  EXPECT_GE(s.now(), start + 5'300) << "released, the clock never runs back";
}

}  // namespace
}  // namespace vespane::host
