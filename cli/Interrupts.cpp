#include "cli/Interrupts.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace vespane {

namespace {

sigset_t setOf(const std::vector<int>& signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) sigaddset(&set, signal);
  return set;
}

}  // namespace

Interrupts::Interrupts(std::initializer_list<int> signals, std::function<void(int)> onSignal)
    : signals_(signals), onSignal_(std::move(onSignal)) {
  sigset_t set = setOf(signals_);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  watcher_ = std::thread([this] {
    const sigset_t wanted = setOf(signals_);
    for (;;) {
      int signal = 0;
      if (sigwait(&wanted, &signal) != 0) continue;
      if (stopping_) return;
      if (signal <= 0 || signal >= NSIG) continue;
      ++counts_[signal];
      last_ = signal;
      // The callback runs before the pipe is written: whoever wakes on fd() finds what the
      // callback set (a stop flag) already set, and does not end as if no signal had come.
      if (onSignal_) onSignal_(signal);
      char byte = 0;
      if (pipe_[1] >= 0 && ::write(pipe_[1], &byte, 1) < 0) {
        // A full pipe already says so.
      }
    }
  });
}

Interrupts::~Interrupts() {
  stopping_ = true;
  pthread_kill(watcher_.native_handle(), signals_.front());
  watcher_.join();
  if (pipe_[0] >= 0) ::close(pipe_[0]);
  if (pipe_[1] >= 0) ::close(pipe_[1]);
  // The signals stay blocked: the process is about to end, and a late one must not kill it first.
}

bool Interrupts::take(int signal) {
  char buffer[64];
  while (pipe_[0] >= 0 && ::read(pipe_[0], buffer, sizeof buffer) > 0) {
  }
  if (signal <= 0 || signal >= NSIG) return false;
  return counts_[signal].exchange(0) > 0;
}

}  // namespace vespane
