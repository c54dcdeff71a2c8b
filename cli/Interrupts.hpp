#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace vespane {

// Ctrl-C for the shell: SIGINT no longer ends the process; each one is counted, made readable
// on fd() for the caller's poll, and reported to `onInterrupt` from a thread of its own (so
// that it may wake a sleeping clock). Construct it before any other thread starts: the signal
// is blocked in every thread and taken by sigwait.
class Interrupts {
 public:
  explicit Interrupts(std::function<void()> onInterrupt);
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  int fd() const { return pipe_[0]; }
  // True when Ctrl-C was pressed since the last call; empties fd().
  bool take();

 private:
  std::function<void()> onInterrupt_;
  int pipe_[2] = {-1, -1};
  std::atomic<int> count_{0};
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace vespane
