#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

#include "platform/Failure.hpp"

namespace vespane {

// The world's name for the failure it hands back when it cannot carry out an operation at its
// moment ("the window has closed").
using Refusal = Failure;

// What a fallible call gives back: its value, or the failure. Never thrown.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only on a result that is ok().
  const T& operator*() const& {
    assert(ok());
    return *value_;
  }
  T&& operator*() && {
    assert(ok());
    return std::move(*value_);
  }
  const T* operator->() const {
    assert(ok());
    return &*value_;
  }
  // Only on a result that is not ok().
  const Failure& failure() const {
    assert(!ok());
    return failure_;
  }
  // Empty when ok().
  const std::string& reason() const { return failure_.text; }

 private:
  std::optional<T> value_;
  Failure failure_;
};

// An operation that gives back nothing but whether it was done.
struct Done {};
using Status = Result<Done>;

}  // namespace vespane
