#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vespane {

// Time on the dispatch clock, in microseconds. Virtual in scenarios and tests, real in the
// shell and the demo.
using Micros = std::int64_t;

constexpr Micros fromSeconds(double s) {
  return static_cast<Micros>(s * 1'000'000.0 + (s < 0 ? -0.5 : 0.5));
}
constexpr double toSeconds(Micros us) {
  return static_cast<double>(us) / 1'000'000.0;
}

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Micros now() const = 0;
};

// The main dispatch queue of one process. Work runs on the main thread, in deadline order,
// ties in posting order. Posting is safe from any thread. Work still queued when its process
// ends never runs.
class MainQueue {
 public:
  virtual ~MainQueue() = default;
  virtual void async(std::function<void()> work) = 0;
  virtual void asyncAfter(Micros delay, std::function<void()> work) = 0;
};

// An NSTimer on the main run loop, default mode. Once invalidated it never fires again.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void invalidate() = 0;
  virtual bool isValid() const = 0;
};

// The main run loop of one process: timers. (Event-tap sources live with the taps.)
class RunLoop {
 public:
  virtual ~RunLoop() = default;
  // A timer whose first firing is `interval` from now; a repeating one then fires every
  // `interval` after its previous deadline.
  virtual std::shared_ptr<Timer> scheduleTimer(Micros interval, bool repeats,
                                               std::function<void()> action) = 0;
};

}  // namespace vespane
