#include "host/Scheduler.hpp"

#include <algorithm>
#include <thread>
#include <vector>

namespace vespane::host {

namespace {

class SchedulerClock final : public Clock {
 public:
  explicit SchedulerClock(const Scheduler& scheduler) : scheduler_(scheduler) {}
  Micros now() const override { return scheduler_.now(); }

 private:
  const Scheduler& scheduler_;
};

class SchedulerMainQueue final : public MainQueue {
 public:
  SchedulerMainQueue(Scheduler& scheduler, Scheduler::Owner owner)
      : scheduler_(scheduler), owner_(owner) {}
  void async(std::function<void()> work) override {
    scheduler_.post(owner_, scheduler_.now(), std::move(work));
  }
  void asyncAfter(Micros delay, std::function<void()> work) override {
    scheduler_.post(owner_, scheduler_.now() + std::max<Micros>(delay, 0), std::move(work));
  }

 private:
  Scheduler& scheduler_;
  const Scheduler::Owner owner_;
};

// An NSTimer. The queued firing holds the timer strongly, as the run loop retains a scheduled
// timer; invalidating only marks it, and the queued firing then does nothing.
class SchedulerTimer final : public Timer, public std::enable_shared_from_this<SchedulerTimer> {
 public:
  SchedulerTimer(Scheduler& scheduler, Scheduler::Owner owner, Micros interval, bool repeats,
                 std::function<void()> action)
      : scheduler_(scheduler),
        owner_(owner),
        // NSTimer treats a non-positive interval of a repeating timer as 0.1 ms.
        interval_(repeats && interval <= 0 ? 100 : std::max<Micros>(interval, 0)),
        repeats_(repeats),
        action_(std::move(action)) {}

  void invalidate() override { valid_ = false; }
  bool isValid() const override { return valid_; }

  void arm(Micros deadline) {
    scheduler_.post(owner_, deadline,
                    [self = shared_from_this(), deadline] { self->fire(deadline); });
  }

 private:
  void fire(Micros deadline) {
    if (!valid_) return;
    if (scheduler_.timersPaused(owner_)) {
      scheduler_.deferFiring(owner_,
                             [self = shared_from_this(), deadline] { self->fire(deadline); });
      return;
    }
    if (!repeats_) valid_ = false;
    action_();
    if (!repeats_ || !valid_) return;
    // The next firing follows the scheduled one, not the late actual one. Firings missed while
    // the main thread was busy collapse into one, as the run loop does.
    Micros next = deadline + interval_;
    const Micros now = scheduler_.now();
    if (next <= now) next += ((now - next) / interval_ + 1) * interval_;
    arm(next);
  }

  Scheduler& scheduler_;
  const Scheduler::Owner owner_;
  const Micros interval_;
  const bool repeats_;
  std::function<void()> action_;
  std::atomic<bool> valid_{true};
};

class SchedulerRunLoop final : public RunLoop {
 public:
  SchedulerRunLoop(Scheduler& scheduler, Scheduler::Owner owner)
      : scheduler_(scheduler), owner_(owner) {}
  std::shared_ptr<Timer> scheduleTimer(Micros interval, bool repeats,
                                       std::function<void()> action) override {
    auto timer =
        std::make_shared<SchedulerTimer>(scheduler_, owner_, interval, repeats, std::move(action));
    timer->arm(scheduler_.now() + std::max<Micros>(interval, 0));
    return timer;
  }

 private:
  Scheduler& scheduler_;
  const Scheduler::Owner owner_;
};

}  // namespace

Scheduler::Scheduler(Mode mode) : mode_(mode), start_(std::chrono::steady_clock::now()) {}

Scheduler::~Scheduler() {
  // Queued work may hold objects whose destructors post again; release it outside the lock.
  for (;;) {
    std::map<Key, Entry> doomed;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) break;
      doomed.swap(queue_);
    }
  }
}

Micros Scheduler::now() const {
  if (mode_ == Mode::virtualTime) return virtualNow_.load();
  const Micros standing = standing_.load();
  if (standing >= 0) return standing;
  // Having stood ahead of real time (a hold starts on a whole millisecond), the clock waits for
  // real time to catch up rather than run back.
  return std::max(realNow(), lastStood_.load());
}

Micros Scheduler::realNow() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

void Scheduler::standAt(Micros t) {
  const Micros at = std::max(lastStood_.load(), t);
  lastStood_.store(at);
  standing_.store(at);
}

void Scheduler::standStill() {
  const Micros standing = standing_.exchange(-1);
  if (standing > lastStood_.load()) lastStood_.store(standing);
}

void Scheduler::hold() {
  if (mode_ == Mode::virtualTime) return;
  if (holds_ > 0) {
    ++holds_;
    return;
  }
  // A hold starts on a whole millisecond, the grain a recording keeps, so a replay starts the
  // line at the very same time. What was due by then runs first, each at its own time, as a
  // replay's wait would run it.
  constexpr Micros kGrain = 1000;
  Micros at = realNow() / kGrain * kGrain;
  for (;;) {
    const Micros stood = lastStood_.load();
    if (stood > at) at = (stood + kGrain - 1) / kGrain * kGrain;
    runDueUpTo(at);
    if (lastStood_.load() <= at) break;
  }
  holds_ = 1;
  standAt(at);
}

void Scheduler::release() {
  if (mode_ == Mode::virtualTime || holds_ == 0 || --holds_ > 0) return;
  standStill();
}

Scheduler::Owner Scheduler::newOwner() {
  std::lock_guard lock(mutex_);
  live_.insert(nextOwner_);
  return nextOwner_++;
}

void Scheduler::post(Owner owner, Micros deadline, std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (isDroppedLocked(owner)) return;  // `work` is released after the lock
    queue_.emplace(Key{deadline, sequence_++}, Entry{owner, std::move(work)});
    ++wakeups_;
  }
  changed_.notify_all();
}

void Scheduler::dropOwner(Owner owner) {
  if (owner == 0) return;
  std::vector<Entry> doomed;
  std::vector<std::function<void()>> firings;
  {
    std::lock_guard lock(mutex_);
    live_.erase(owner);
    paused_.erase(owner);
    if (auto found = deferred_.find(owner); found != deferred_.end()) {
      firings = std::move(found->second);
      deferred_.erase(found);
    }
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->second.owner == owner) {
        doomed.push_back(std::move(it->second));
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
  }
}

bool Scheduler::isDropped(Owner owner) const {
  std::lock_guard lock(mutex_);
  return isDroppedLocked(owner);
}

bool Scheduler::popDueLocked(Micros limit, Entry& out) {
  if (queue_.empty() || queue_.begin()->first.first > limit) return false;
  out = std::move(queue_.begin()->second);
  queue_.erase(queue_.begin());
  return true;
}

void Scheduler::awaitExternalsLocked(std::unique_lock<std::mutex>& lock) {
  const std::uint64_t seen = wakeups_;
  changed_.wait(lock, [&] { return externals_ == 0 || wakeups_ != seen; });
}

void Scheduler::runDue() {
  runDueUpTo(std::nullopt);
}

void Scheduler::runDueUpTo(std::optional<Micros> limit) {
  const bool stands = mode_ == Mode::realTime && holds_ == 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    Entry entry;
    Micros due = 0;
    if (!queue_.empty()) due = queue_.begin()->first.first;
    if (popDueLocked(limit.value_or(now()), entry)) {
      lock.unlock();
      if (stands) standAt(due);
      entry.work();
      if (stands) standStill();
      entry = Entry{};  // release what the work captured before taking the lock again
      lock.lock();
      continue;
    }
    // A held clock waits for what other threads were handed, as virtual time does, so their
    // results carry the same time.
    if ((mode_ == Mode::virtualTime || holds_ > 0) && externals_ > 0) {
      awaitExternalsLocked(lock);
      continue;
    }
    return;
  }
}

void Scheduler::advanceBy(Micros delta) {
  advanceTo(now() + std::max<Micros>(delta, 0), false);
}

void Scheduler::runUntilIdleOr(Micros deadline) {
  advanceTo(deadline, true);
}

void Scheduler::advanceTo(Micros target, bool stopWhenIdle) {
  if (mode_ == Mode::virtualTime) {
    for (;;) {
      runDue();
      std::lock_guard lock(mutex_);
      if (queue_.empty()) {
        if (stopWhenIdle) return;
        break;
      }
      const Micros next = queue_.begin()->first.first;
      if (next > target) break;
      if (next > virtualNow_.load()) virtualNow_.store(next);
    }
    if (target > virtualNow_.load()) virtualNow_.store(target);
    runDue();
    return;
  }
  // A held clock runs meanwhile, each piece of work standing at its own time, and is held again
  // where the wait ended.
  const int holds = std::exchange(holds_, 0);
  if (holds > 0) standStill();
  const auto holdAgain = [&](Micros at) {
    holds_ = holds;
    if (holds > 0) standAt(at);
  };
  for (;;) {
    const Micros current = now();
    runDueUpTo(std::min(current, target));
    std::unique_lock lock(mutex_);
    if (woken_) {
      woken_ = false;
      lock.unlock();
      holdAgain(std::min(current, target));
      return;
    }
    if ((stopWhenIdle && queue_.empty()) || current >= target) {
      lock.unlock();
      holdAgain(std::min(current, target));
      return;
    }
    Micros wake = target;
    if (!queue_.empty()) wake = std::min(wake, queue_.begin()->first.first);
    if (wake <= current) continue;
    if (idle_) {
      const auto idle = idle_;
      lock.unlock();
      idle(wake);
      continue;
    }
    const std::uint64_t seen = wakeups_;
    changed_.wait_until(lock, realTimePoint(wake), [&] { return wakeups_ != seen; });
  }
}

void Scheduler::setIdle(std::function<void(Micros until)> idle) {
  std::lock_guard lock(mutex_);
  idle_ = std::move(idle);
}

void Scheduler::pauseTimers(Owner owner) {
  std::lock_guard lock(mutex_);
  ++paused_[owner];
}

void Scheduler::resumeTimers(Owner owner) {
  std::vector<std::function<void()>> firings;
  {
    std::lock_guard lock(mutex_);
    auto found = paused_.find(owner);
    if (found == paused_.end() || --found->second > 0) return;
    paused_.erase(found);
    firings = std::move(deferred_[owner]);
    deferred_.erase(owner);
  }
  for (auto& firing : firings) post(owner, now(), std::move(firing));
}

bool Scheduler::timersPaused(Owner owner) const {
  std::lock_guard lock(mutex_);
  return paused_.count(owner) != 0;
}

void Scheduler::deferFiring(Owner owner, std::function<void()> firing) {
  std::lock_guard lock(mutex_);
  deferred_[owner].push_back(std::move(firing));
}

int Scheduler::letRun() {
  if (mode_ == Mode::virtualTime) return 0;
  const int holds = std::exchange(holds_, 0);
  // Unheld, the clock may still stand: at the deadline of the work that runs now.
  const bool stood = standing_.load() >= 0;
  standStill();
  return holds > 0 ? holds : stood ? -1 : 0;
}

void Scheduler::keepHolding(int holds) {
  if (holds < 0) standAt(now());
  if (holds <= 0) return;
  hold();
  holds_ = holds;
}

void Scheduler::consume(Micros delta) {
  if (delta <= 0) return;
  if (mode_ == Mode::virtualTime) {
    virtualNow_.fetch_add(delta);
    return;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(delta));
  // A standing clock moves by what the query took, as virtual time does; having slept, it is
  // still no later than real time.
  Micros standing = standing_.load();
  if (standing >= 0) standing_.compare_exchange_strong(standing, standing + delta);
}

void Scheduler::beginExternal() {
  std::lock_guard lock(mutex_);
  ++externals_;
}

void Scheduler::endExternal() {
  {
    std::lock_guard lock(mutex_);
    if (externals_ > 0) --externals_;
    ++wakeups_;
  }
  changed_.notify_all();
}

void Scheduler::wakeUp() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
    ++wakeups_;
  }
  changed_.notify_all();
}

std::size_t Scheduler::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

std::optional<Micros> Scheduler::nextDeadline() const {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first.first;
}

std::chrono::steady_clock::time_point Scheduler::realTimePoint(Micros t) const {
  return start_ + std::chrono::microseconds(t);
}

std::unique_ptr<Clock> Scheduler::makeClock() {
  return std::make_unique<SchedulerClock>(*this);
}

std::unique_ptr<MainQueue> Scheduler::makeMainQueue(Owner owner) {
  return std::make_unique<SchedulerMainQueue>(*this, owner);
}

std::unique_ptr<RunLoop> Scheduler::makeRunLoop(Owner owner) {
  return std::make_unique<SchedulerRunLoop>(*this, owner);
}

}  // namespace vespane::host
