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
class Application;
class StatusBar;
class Alerts;
class OpenPanels;
class Windows;
class LoginItem;
class SoftwareUpdate;
class NotificationCenter;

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
  // AppKit and friends, for the application shell and its windows.
  Application* application = nullptr;
  StatusBar* statusBar = nullptr;
  Alerts* alerts = nullptr;
  OpenPanels* openPanels = nullptr;
  Windows* windows = nullptr;
  LoginItem* loginItem = nullptr;
  SoftwareUpdate* softwareUpdate = nullptr;
  NotificationCenter* notifications = nullptr;
};

}  // namespace vespane
