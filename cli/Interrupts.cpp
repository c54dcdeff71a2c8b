#include "cli/Interrupts.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace vespane {

namespace {

sigset_t interruptSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  return set;
}

}  // namespace

Interrupts::Interrupts(std::function<void()> onInterrupt) : onInterrupt_(std::move(onInterrupt)) {
  sigset_t set = interruptSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
  watcher_ = std::thread([this] {
    sigset_t wanted = interruptSet();
    for (;;) {
      int signal = 0;
      if (sigwait(&wanted, &signal) != 0) continue;
      if (stopping_) return;
      ++count_;
      char byte = 0;
      if (pipe_[1] >= 0 && ::write(pipe_[1], &byte, 1) < 0) {
        // A full pipe already says so.
      }
      if (onInterrupt_) onInterrupt_();
    }
  });
}

Interrupts::~Interrupts() {
  stopping_ = true;
  pthread_kill(watcher_.native_handle(), SIGINT);
  watcher_.join();
  if (pipe_[0] >= 0) ::close(pipe_[0]);
  if (pipe_[1] >= 0) ::close(pipe_[1]);
  // SIGINT stays blocked: the process is about to end, and a late Ctrl-C must not kill it first.
}

bool Interrupts::take() {
  char buffer[64];
  while (pipe_[0] >= 0 && ::read(pipe_[0], buffer, sizeof buffer) > 0) {
  }
  return count_.exchange(0) > 0;
}

}  // namespace vespane
