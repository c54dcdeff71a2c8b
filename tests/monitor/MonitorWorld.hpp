#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "desktop/Desktop.hpp"
#include "monitor/CloseMonitor.hpp"
#include "platform/Workspace.hpp"

namespace vespane::test {

// A simulated desktop with one 1440x900 screen (unless asked for none), the program's own
// process, and a stopped close monitor over that process's services. Nothing is granted yet.
// The monitor is declared after the world, so it goes first: it never outlives the services.
struct MonitorWorld {
  desktop::Desktop desktop;
  std::shared_ptr<CloseMonitor> monitor;

  explicit MonitorWorld(bool withScreen = true) {
    if (withScreen) desktop.addScreen({1440, 900});
    desktop.launchProgramProcess();
    monitor = CloseMonitor::create(desktop.programSystem());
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

  desktop::AppHandle app(std::string name, std::optional<std::string> bundleID = std::nullopt,
                         desktop::AppSpec params = {}) {
    params.name = std::move(name);
    params.bundleID = std::move(bundleID);
    return desktop.launchApp(params);
  }

  desktop::WindowHandle window(desktop::AppHandle owner, desktop::WindowSpec params = {}) {
    return desktop.openWindow(owner, params);
  }

  // A window with the given frame, on the current Space.
  desktop::WindowHandle window(desktop::AppHandle owner, Rect frame) {
    desktop::WindowSpec params;
    params.frame = frame;
    return desktop.openWindow(owner, params);
  }

  Point at(desktop::WindowHandle w, desktop::WindowPart part = desktop::WindowPart::close) const {
    return desktop.partPoint(w, part);
  }

  std::int32_t pid(desktop::AppHandle a) const { return desktop.pid(a); }
  std::uint32_t number(desktop::WindowHandle w) const { return desktop.windowNumber(w); }

  // The application object the program sees for a process.
  RunningApplicationRef running(desktop::AppHandle a) const {
    return desktop.programSystem().workspace->runningApplicationWithProcessIdentifier(pid(a));
  }

  std::optional<CloseMonitor::Target> hitTest(
      desktop::WindowHandle w, desktop::WindowPart part = desktop::WindowPart::close) {
    return monitor->targetForCloseButton(at(w, part));
  }

  // A press and a release at the same point; the release's verdict.
  desktop::InputVerdict click(Point p) {
    desktop.press(p);
    return desktop.release(p);
  }
};

}  // namespace vespane::test
