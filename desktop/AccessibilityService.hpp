#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/Happening.hpp"
#include "platform/Accessibility.hpp"

namespace vespane::desktop {

class World;
struct SimProcess;
struct SimWindow;

// The Accessibility interface as one process of the world sees it. Element identities are
// (pid, node): node 0 of pid 0 is the system-wide element, node 1 an application, and the
// others the nodes of one window's element tree (see ElementTree.hpp).
class AccessibilityService : public Accessibility {
 public:
  AccessibilityService(World& world, AppHandle self) : world_(world), self_(self) {}

  bool isProcessTrusted() override;
  bool isProcessTrustedWithOptions(const Dictionary& options) override;
  AXElement createSystemWide() override;
  AXElement createApplication(std::int32_t pid) override;
  AXError setMessagingTimeout(const AXElement& element, float seconds) override;
  AXResult<AXElement> copyElementAtPosition(const AXElement& application, float x,
                                            float y) override;
  AXResult<Value> copyAttributeValue(const AXElement& element,
                                     const std::string& attribute) override;
  AXResult<std::int32_t> getPid(const AXElement& element) override;
  AXError performAction(const AXElement& element, const std::string& action) override;

  // The process-wide messaging timeout, in seconds.
  float defaultTimeout() const { return defaultTimeout_; }

 private:
  struct Target {
    enum class Kind { systemWide, application, node } kind = Kind::systemWide;
    const SimProcess* process = nullptr;
    const SimWindow* window = nullptr;
    std::size_t node = 0;
  };
  // What the element denotes now, or the error a query on it reports.
  std::optional<Target> resolve(const AXElement& element, AXError& error);
  // The query reaches the owner: costs its latency, or the timeout when it answers too late.
  bool reaches(const SimProcess& owner, const AXElement& element);
  Micros timeoutFor(const AXElement& element) const;
  std::optional<Value> windowAttribute(const SimWindow& w, std::size_t node,
                                       const std::string& attribute, AXError& error);
  std::optional<Value> applicationAttribute(const SimProcess& p, const std::string& attribute,
                                            AXError& error);
  AXElement elementOf(const SimWindow& w, std::size_t node) const;

  World& world_;
  AppHandle self_;
  float defaultTimeout_ = 6.0f;
};

}  // namespace vespane::desktop
