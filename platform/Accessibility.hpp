#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/AXElement.hpp"
#include "platform/Value.hpp"

namespace vespane {

// AXError, with Apple's numeric codes.
enum class AXError : std::int32_t {
  success = 0,
  failure = -25200,
  illegalArgument = -25201,
  invalidUIElement = -25202,
  invalidUIElementObserver = -25203,
  cannotComplete = -25204,
  attributeUnsupported = -25205,
  actionUnsupported = -25206,
  notificationUnsupported = -25207,
  notImplemented = -25208,
  notificationAlreadyRegistered = -25209,
  notificationNotRegistered = -25210,
  apiDisabled = -25211,
  noValue = -25212,
  parameterizedAttributeUnsupported = -25213,
  notEnoughPrecision = -25214,
};

template <typename T>
struct AXResult {
  AXError status = AXError::failure;
  std::optional<T> value;  // present only on success, and even then possibly absent
};

// The Accessibility interface of ApplicationServices, as this process sees it.
class Accessibility {
 public:
  virtual ~Accessibility() = default;
  virtual bool isProcessTrusted() = 0;
  // With "AXTrustedCheckOptionPrompt" true in `options` the system shows its grant prompt.
  virtual bool isProcessTrustedWithOptions(const Dictionary& options) = 0;
  virtual AXElement createSystemWide() = 0;
  virtual AXElement createApplication(std::int32_t pid) = 0;
  // On the system-wide element it sets the process-wide default (0 resets it to 6 s); on any
  // other reference it holds for that reference only.
  virtual AXError setMessagingTimeout(const AXElement& element, float seconds) = 0;
  virtual AXResult<AXElement> copyElementAtPosition(const AXElement& application, float x,
                                                    float y) = 0;
  virtual AXResult<Value> copyAttributeValue(const AXElement& element,
                                             const std::string& attribute) = 0;
  virtual AXResult<std::int32_t> getPid(const AXElement& element) = 0;
  virtual AXError performAction(const AXElement& element, const std::string& action) = 0;
};

}  // namespace vespane
