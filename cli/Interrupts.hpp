#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <thread>
#include <vector>

namespace vespane {

// Signals taken by a thread of its own instead of their usual action: each one is counted,
// reported to `onSignal` from that thread (so that it may wake a sleeping clock), and then made
// readable on fd() for the caller's poll. The caller then acts on them at a moment of its choosing,
// never inside a signal handler. Construct it before any other thread starts: the signals are
// blocked in every thread and taken by sigwait.
class Interrupts {
 public:
  Interrupts(std::initializer_list<int> signals, std::function<void(int)> onSignal);
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  int fd() const { return pipe_[0]; }
  // True when `signal` came since the last call for it; empties fd().
  bool take(int signal);
  // True when `signal` came and has not been taken yet; changes nothing.
  bool pending(int signal) const { return signal > 0 && signal < NSIG && counts_[signal] > 0; }
  // The last signal that came, whether taken or not; 0 when none did.
  int last() const { return last_; }

 private:
  std::vector<int> signals_;
  std::function<void(int)> onSignal_;
  int pipe_[2] = {-1, -1};
  std::atomic<int> counts_[NSIG] = {};
  std::atomic<int> last_{0};
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace vespane
