#pragma once

#include <optional>
#include <string>
#include <utility>

namespace vespane::desktop {

// Why the world could not carry out an operation at its moment, in words for whoever asked
// ("the window has closed"). Never thrown: the world hands it back.
struct Refusal {
  std::string reason;
};

// What an operation of the world gives back: its value, or the refusal.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Refusal refusal) : reason_(std::move(refusal.reason)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only on a result that is ok().
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  // Empty when ok().
  const std::string& reason() const { return reason_; }

 private:
  std::optional<T> value_;
  std::string reason_;
};

// An operation that gives back nothing but whether it was done.
struct Done {};
using Status = Result<Done>;

}  // namespace vespane::desktop
