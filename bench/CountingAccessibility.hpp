/*
 * Wraps another Accessibility to measure how often other applications are queried. Looking up,
 * reading or acting on an element, or asking for its process, adds one to queries; trust checks,
 * element creation and the timeout pass through uncounted.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Accessibility.hpp"

namespace vespane {

// Forwards everything; counts the calls that ask an application something.
class CountingAccessibility : public Accessibility {
 public:
  // Held by reference, so the wrapped object must outlive this one.
  explicit CountingAccessibility(Accessibility& inner) : inner_(inner) {}

  bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
  bool isProcessTrustedWithOptions(const Dictionary& options) override {
    return inner_.isProcessTrustedWithOptions(options);
  }
  AXElement createSystemWide() override { return inner_.createSystemWide(); }
  AXElement createApplication(std::int32_t pid) override { return inner_.createApplication(pid); }
  AXError setMessagingTimeout(const AXElement& element, float seconds) override {
    return inner_.setMessagingTimeout(element, seconds);
  }
  AXResult<AXElement> copyElementAtPosition(const AXElement& application, float x,
                                            float y) override {
    // Counted before forwarding, so a call that returns an error counts too.
    ++queries;
    return inner_.copyElementAtPosition(application, x, y);
  }
  AXResult<Value> copyAttributeValue(const AXElement& element,
                                     const std::string& attribute) override {
    ++queries;
    return inner_.copyAttributeValue(element, attribute);
  }
  AXResult<std::int32_t> getPid(const AXElement& element) override {
    ++queries;
    return inner_.getPid(element);
  }
  AXError performAction(const AXElement& element, const std::string& action) override {
    ++queries;
    return inner_.performAction(element, action);
  }

  // Nothing here resets it, so compare readings: one position lookup, one attribute read and one
  // action raise it by 3.
  std::int64_t queries = 0;

 private:
  Accessibility& inner_;
};

}  // namespace vespane
