#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "desktop/Happening.hpp"
#include "desktop/SystemAnswers.hpp"
#include "platform/Workspace.hpp"

namespace vespane::desktop {

class World;

// One launch of one world process. Its pid, identifier and name stay readable after the
// process ends; equality is the launch, so a later process with the same pid is another.
class RunningApp : public RunningApplication {
 public:
  RunningApp(World& world, AppHandle app);

  std::int32_t processIdentifier() const override { return pid_; }
  std::optional<std::string> bundleIdentifier() const override { return bundleID_; }
  std::optional<std::string> localizedName() const override { return name_; }
  bool isTerminated() const override;
  bool terminate() override;
  bool isEqual(const RunningApplication& other) const override;

  AppHandle handle() const { return app_; }

 private:
  World& world_;
  AppHandle app_;
  std::int32_t pid_ = 0;
  std::optional<std::string> bundleID_;
  std::optional<std::string> name_;
};

// The launcher's answer to a relaunch request of `requester` for the bundle at `path`: the new
// process (if the outcome makes one) starts now, on the main thread; only the report travels on
// the launcher's own thread, as NSWorkspace calls back on a queue of its own.
void completeRelaunch(World& world, AppHandle requester, const std::string& path,
                      RelaunchOutcome outcome, Workspace::OpenCompletion completion);

// NSWorkspace as one process sees it.
class WorkspaceService : public Workspace {
 public:
  WorkspaceService(World& world, AppHandle self) : world_(world), self_(self) {}

  RunningApplicationRef frontmostApplication() override;
  RunningApplicationRef currentApplication() override;
  RunningApplicationRef runningApplicationWithProcessIdentifier(std::int32_t pid) override;
  std::optional<std::string> urlForApplicationWithBundleIdentifier(
      const std::string& bundleID) override;
  bool openURL(const std::string& url) override;
  void openApplication(const std::string& path, const OpenConfiguration& configuration,
                       OpenCompletion completion) override;
  Image iconForFile(const std::string& path) override;

 private:
  World& world_;
  AppHandle self_;
};

}  // namespace vespane::desktop
