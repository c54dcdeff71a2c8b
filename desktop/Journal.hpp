#pragma once

#include <cstddef>
#include <deque>

#include "desktop/Happening.hpp"
#include "host/Scheduler.hpp"

namespace vespane::desktop {

// What happened in the world, oldest first. Each happening has a number (0, 1, … in order of
// recording) that it keeps when those before it are forgotten; consumers (tests, the scenario
// runner, the transcript) keep their own cursor, a happening's number.
class Journal {
 public:
  explicit Journal(const host::Scheduler& scheduler) : scheduler_(scheduler) {}
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  void record(Happening h);  // time is stamped with the scheduler's now
  // Those not forgotten, oldest first.
  const std::deque<Happening>& happenings() const { return happenings_; }
  // How many were ever recorded: the number the next one will have.
  std::size_t count() const { return forgotten_ + happenings_.size(); }
  // The happening with that number; null when it was forgotten or has not happened yet.
  const Happening* happening(std::size_t number) const;
  // Lets go of the happenings before that number; for a consumer that alone decides what is kept.
  void forgetBefore(std::size_t number);

 private:
  const host::Scheduler& scheduler_;
  std::deque<Happening> happenings_;
  std::size_t forgotten_ = 0;  // the number of happenings_.front()
};

}  // namespace vespane::desktop
