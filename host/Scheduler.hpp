#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/RunLoop.hpp"

namespace vespane::host {

// The world's clock and the main thread of every simulated process. One thread drives it (the
// "main thread": whoever calls runDue, advanceBy, runUntilIdleOr and consume); any thread may
// post. Work runs in deadline order, ties in posting order.
//
// In virtual time the clock moves only when the driver moves it, so a run is a pure function of
// its inputs. In real time the clock is the steady clock since construction and the driver sleeps
// until the next deadline or until someone posts or wakes it; but while a piece of work runs, or
// while the driver holds the clock, it stands at the time the work was due (or the hold began)
// and moves only by what queries consume. So what real time stamps is what virtual time would
// stamp given the same starts, and a session kept live replays to the microsecond.
class Scheduler {
 public:
  enum class Mode { virtualTime, realTime };
  using Owner = std::uint64_t;  // 0 is the world itself; each simulated process gets its own

  explicit Scheduler(Mode mode);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  Mode mode() const { return mode_; }
  Micros now() const;

  Owner newOwner();

  // Thread-safe. Work posted for a dropped owner is discarded.
  void post(Owner owner, Micros deadline, std::function<void()> work);
  // The owner's process ended: its queued work and timers never run. Owner 0 cannot be dropped.
  void dropOwner(Owner owner);
  bool isDropped(Owner owner) const;

  // Runs every piece of work due now, including work that work posts due now. In virtual time it
  // also waits for work handed to other threads (beginExternal) so their results are seen at the
  // same moment on every run.
  void runDue();
  // Virtual: runs due work in deadline order up to now+delta, setting the clock to each deadline,
  // and ends with the clock at now+delta. Real: the same, really waiting; returns early (after
  // running what is due) when wakeUp is called.
  void advanceBy(Micros delta);
  // Like advanceBy up to the absolute time `deadline`, but also stops as soon as no work is
  // queued at all (in virtual time the clock then stays at the last work's deadline).
  void runUntilIdleOr(Micros deadline);
  // A query that takes time: the clock moves on without running any work.
  void consume(Micros delta);

  // Work handed to another thread that will post back. The driver waits for every begun piece to
  // end before the virtual clock moves on.
  void beginExternal();
  void endExternal();

  // Real time: interrupts the driver's sleep (the shell has input).
  void wakeUp();
  // Real time: what the driver does in place of sleeping while it waits for the clock (the shell
  // serves its window meanwhile). Called with the time to wake at; it returns by then, or
  // sooner, and is called again while the wait goes on. Empty: the driver sleeps.
  void setIdle(std::function<void(Micros until)> idle);

  // The owner's timers wait, as NSTimers of the default mode do while their thread runs a
  // modal loop; firings due meanwhile run once they resume. Pauses nest.
  void pauseTimers(Owner owner);
  void resumeTimers(Owner owner);
  bool timersPaused(Owner owner) const;
  // A timer's firing that came due while its owner's timers were paused.
  void deferFiring(Owner owner, std::function<void()> firing);

  // Real time: a held or standing clock runs until keepHolding (a modal loop inside a line or a
  // piece of work lets the world's time go on); returns what to give keepHolding, which holds
  // the clock again at a whole millisecond, as hold does, or stands it where it got to.
  int letRun();
  void keepHolding(int holds);

  // Real time: stops the clock at now, after running (each at its own time) the work due by
  // then, until the matching release; what runs meanwhile is stamped with that time, moved on
  // only by consume, advanceBy and runUntilIdleOr. Holds nest. No effect in virtual time.
  void hold();
  void release();
  class Hold {
   public:
    explicit Hold(Scheduler& scheduler) : scheduler_(scheduler) { scheduler_.hold(); }
    ~Hold() { scheduler_.release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    Scheduler& scheduler_;
  };

  // The number of queued pieces of work (all owners).
  std::size_t pending() const;
  // The deadline of the earliest queued work.
  std::optional<Micros> nextDeadline() const;

  // Views for one process; they must not outlive the Scheduler.
  std::unique_ptr<Clock> makeClock();
  std::unique_ptr<MainQueue> makeMainQueue(Owner owner);
  std::unique_ptr<RunLoop> makeRunLoop(Owner owner);

 private:
  struct Entry {
    Owner owner = 0;
    std::function<void()> work;
  };
  using Key = std::pair<Micros, std::uint64_t>;  // deadline, posting sequence

  // Owners not made yet are not dropped. Requires mutex_.
  bool isDroppedLocked(Owner owner) const {
    return owner != 0 && owner < nextOwner_ && !live_.count(owner);
  }
  // Pops the earliest entry due at or before `limit`, or returns false. Requires mutex_.
  bool popDueLocked(Micros limit, Entry& out);
  // Waits (virtual time) until no external work is outstanding. Requires a held lock.
  void awaitExternalsLocked(std::unique_lock<std::mutex>& lock);
  void advanceTo(Micros target, bool stopWhenIdle);
  // Runs the work due by `limit` (by now if none). In real time each piece runs with the clock
  // standing at its deadline, unless the clock is held already.
  void runDueUpTo(std::optional<Micros> limit);
  Micros realNow() const;
  // Stands the real clock at `t`, never before a time it stood at already.
  void standAt(Micros t);
  void standStill();
  std::chrono::steady_clock::time_point realTimePoint(Micros t) const;

  const Mode mode_;
  const std::chrono::steady_clock::time_point start_;
  std::atomic<Micros> virtualNow_{0};
  // Real time: where the clock stands, or -1 when it runs. Set by the driver only.
  std::atomic<Micros> standing_{-1};
  std::atomic<Micros> lastStood_{0};  // the clock never reads before this again
  int holds_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Key, Entry> queue_;
  // The owners made and not dropped: what a process that ended leaves behind is its number only.
  std::unordered_set<Owner> live_;
  std::uint64_t sequence_ = 0;
  Owner nextOwner_ = 1;
  int externals_ = 0;
  std::uint64_t wakeups_ = 0;  // bumped by post, endExternal and wakeUp
  bool woken_ = false;         // wakeUp since the driver last looked
  std::function<void(Micros)> idle_;
  std::map<Owner, int> paused_;  // owner → pauses
  std::map<Owner, std::vector<std::function<void()>>> deferred_;
};

}  // namespace vespane::host
