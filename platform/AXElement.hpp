#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace vespane {

// A reference to one Accessibility element (AXUIElementRef). Copies of one AXElement share the
// reference, as retained CF references do; a query that returns an element returns a fresh
// reference. Equality is CFEqual: two references are equal when they denote the same interface
// element, whatever their messaging timeouts.
//
// The identity is opaque to the program: the Accessibility service that made the element
// decides what `pid` and `node` mean. A default-constructed element is null and equals nothing
// but another null element.
class AXElement {
 public:
  struct Id {
    std::int32_t pid = 0;
    std::uint64_t node = 0;
    friend bool operator==(const Id&, const Id&) = default;
  };

  AXElement() = default;
  explicit AXElement(Id id) : ref_(std::make_shared<Ref>(Ref{id, std::nullopt})) {}

  bool isNull() const { return ref_ == nullptr; }
  Id id() const { return ref_ ? ref_->id : Id{}; }

  // The timeout set on this reference; absent means the process-wide default applies.
  // Only the Accessibility service reads and writes it.
  std::optional<float> ownTimeout() const { return ref_ ? ref_->timeout : std::nullopt; }
  void setOwnTimeout(std::optional<float> seconds) const {
    if (ref_) ref_->timeout = seconds;
  }

  friend bool operator==(const AXElement& a, const AXElement& b) {
    if (!a.ref_ || !b.ref_) return a.ref_ == b.ref_;
    return a.ref_->id == b.ref_->id;
  }

 private:
  struct Ref {
    Id id;
    std::optional<float> timeout;
  };
  std::shared_ptr<Ref> ref_;
};

}  // namespace vespane
