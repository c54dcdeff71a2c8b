#pragma once

#include <cstdint>
#include <string>

#include "platform/EventTaps.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Workspace.hpp"

namespace vespane::desktop {

using AppHandle = std::uint64_t;     // one launch of one process (never reused); 0 = none
using WindowHandle = std::uint64_t;  // one window (never reused); 0 = none

// One thing that happened in the world, in the order it happened. Consumers (tests, the
// scenario runner, the transcript) keep their own cursor into the list.
struct Happening {
  enum class Kind {
    inputDelivered,         // eventType reached the application (app: the one it reached, if any)
    inputSwallowed,         // an active tap dropped eventType
    closeRequested,         // window: the one asked for; by: what asked
    windowOpened,           // window, app
    windowClosed,           // window, app
    appLaunched,            // app, pid, text: name
    appTerminated,          // app, pid; byQuitRequest: it accepted `terminate`
    terminateRefused,       // app, pid
    accessibilityPrompt,    // the system showed its Accessibility prompt to the program
    inputMonitoringPrompt,  // the system asked the user for Input Monitoring
    openedURL,              // text: the URL
    relaunchRequested,      // text: the path; configuration: what was asked
    tapDisabled,            // eventType: kCGEventTapDisabledByTimeout or …ByUserInput
    // The application shell's AppKit happenings follow here (alerts, panels, update checks).
  };
  enum class CloseSource { none, click, axPress, commandW };

  Kind kind = Kind::inputDelivered;
  Micros time = 0;
  AppHandle app = 0;
  WindowHandle window = 0;
  std::int32_t pid = 0;
  EventType eventType = 0;
  CloseSource by = CloseSource::none;
  bool byQuitRequest = false;
  OpenConfiguration configuration;
  std::string text;
};

}  // namespace vespane::desktop
