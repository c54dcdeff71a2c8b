#pragma once

// The services of the operating system as one process of the program sees them. Whoever
// starts the program (the simulated desktop, or a macOS adapter) fills every pointer; the
// pointed-to services outlive the program's objects.

namespace vespane {

class Accessibility;
class EventTaps;
class WindowServer;
class Screens;
class Workspace;
class Clock;
class MainQueue;
class RunLoop;
class UserDefaults;
class Bundles;
class LogSink;

struct System {
  Accessibility* accessibility = nullptr;
  EventTaps* eventTaps = nullptr;
  WindowServer* windowServer = nullptr;
  Screens* screens = nullptr;
  Workspace* workspace = nullptr;
  Clock* clock = nullptr;
  MainQueue* mainQueue = nullptr;
  RunLoop* runLoop = nullptr;
  UserDefaults* defaults = nullptr;
  Bundles* bundles = nullptr;
  LogSink* log = nullptr;  // the unified log
  // AppKit and friends are added by the application shell.
};

}  // namespace vespane
