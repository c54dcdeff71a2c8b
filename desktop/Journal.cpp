/*
 * Stamps happenings with the scheduler's time and finds them by a number that stays the same when
 * older ones are dropped.
 */
#include "desktop/Journal.hpp"

#include <utility>

namespace vespane::desktop {

void Journal::record(Happening h) {
  h.time = scheduler_.now();
  happenings_.push_back(std::move(h));
}

const Happening* Journal::happening(std::size_t number) const {
  // With 5 forgotten and 3 kept, numbers 5 to 7 are found, at positions 0 to 2.
  if (number < forgotten_ || number >= count()) return nullptr;
  return &happenings_[number - forgotten_];
}

void Journal::forgetBefore(std::size_t number) {
  // A number past the end empties the deque and leaves forgotten_ equal to count().
  for (; forgotten_ < number && !happenings_.empty(); ++forgotten_) happenings_.pop_front();
}

}  // namespace vespane::desktop
