#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Bundle.hpp"

namespace vespane {

// A running application (NSRunningApplication). An object stands for one launch of a process:
// it never equals an object of a later process that reuses its pid, and it keeps reporting its
// pid after the process ends.
class RunningApplication {
 public:
  virtual ~RunningApplication() = default;
  virtual std::int32_t processIdentifier() const = 0;
  virtual std::optional<std::string> bundleIdentifier() const = 0;
  virtual std::optional<std::string> localizedName() const = 0;
  virtual bool isTerminated() const = 0;
  // A polite quit request; whether the application accepted it.
  virtual bool terminate() = 0;
  // isEqual: the same launch of the same process.
  virtual bool isEqual(const RunningApplication& other) const = 0;
};

using RunningApplicationRef = std::shared_ptr<RunningApplication>;

struct OpenConfiguration {
  bool createsNewApplicationInstance = false;
  bool activates = true;
  bool addsToRecentItems = true;
};

// NSWorkspace and the class side of NSRunningApplication.
class Workspace {
 public:
  virtual ~Workspace() = default;
  virtual RunningApplicationRef frontmostApplication() = 0;
  virtual RunningApplicationRef currentApplication() = 0;
  virtual RunningApplicationRef runningApplicationWithProcessIdentifier(std::int32_t pid) = 0;
  // The location of the installed application with that bundle identifier, if any.
  virtual std::optional<std::string> urlForApplicationWithBundleIdentifier(
      const std::string& bundleID) = 0;
  virtual bool openURL(const std::string& url) = 0;
  // Opens the application at `path`. The completion may arrive on any thread, with the launched
  // application (or none) and an error description (or none).
  using OpenCompletion =
      std::function<void(RunningApplicationRef app, std::optional<std::string> error)>;
  virtual void openApplication(const std::string& path, const OpenConfiguration& configuration,
                               OpenCompletion completion) = 0;
  virtual Image iconForFile(const std::string& path) = 0;
};

}  // namespace vespane
