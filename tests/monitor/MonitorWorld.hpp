#pragma once

#include <memory>
#include <optional>

#include "monitor/CloseMonitor.hpp"
#include "platform/Workspace.hpp"
#include "tests/support/TestWorld.hpp"

namespace vespane::test {

// The test world with the program's own process and a stopped close monitor over that process's
// services. Nothing is granted yet. The monitor is declared after the world, so it goes first: it
// never outlives the services.
struct MonitorWorld : TestWorld {
  std::shared_ptr<CloseMonitor> monitor;

  explicit MonitorWorld(bool withScreen = true) : TestWorld(withScreen) {
    monitor = CloseMonitor::create(startProgram());
  }

  // Grants Accessibility (and Input Monitoring with the keyboard), then starts the monitor.
  bool startMonitor(bool keyboard = false) {
    desktop.setAccessibilityTrusted(true);
    if (keyboard) {
      desktop.setInputMonitoring(desktop::Desktop::Grant::on);
      monitor->setKeyboardEnabled(true);
    }
    return monitor->start();
  }

  // The application object the program sees for a process.
  RunningApplicationRef running(desktop::AppHandle a) const {
    return desktop.programSystem().workspace->runningApplicationWithProcessIdentifier(pid(a));
  }

  std::optional<CloseMonitor::Target> hitTest(
      desktop::WindowHandle w, desktop::WindowArea part = desktop::WindowArea::close) {
    return monitor->targetForCloseButton(at(w, part));
  }
};

}  // namespace vespane::test
