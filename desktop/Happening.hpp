#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/Handles.hpp"
#include "platform/EventTaps.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Workspace.hpp"

namespace vespane::desktop {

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
    terminateRefused,       // app, pid: the quit request could not be sent
    quitCancelled,          // app, pid: the request was sent, the person kept the application;
                            // window: the one whose save sheet kept it, when one did
    sheetShown,             // window: the one the save sheet is on
    sheetDismissed,         // window
    tabClosed,              // window: its front tab closed, the window stays
    accessibilityPrompt,    // the system showed its Accessibility prompt to the program
    inputMonitoringPrompt,  // the system asked the user for Input Monitoring
    openedURL,              // text: the URL
    relaunchRequested,      // text: the path; configuration: what was asked
    tapDisabled,            // eventType: kCGEventTapDisabledByTimeout or …ByUserInput
    // The AppKit happenings of the program's process.
    alertShown,      // text: message, detail: informative text, items: buttons; answer, byDefault
    openPanelShown,  // text: message, detail: starting directory, items: settings; answer
                     // (1 = chosen, 0 = cancelled), chosen: the path (or the refused one)
    updateCheck,     // the updater controller's check-for-updates action
    loginItemRegister,    // detail: the failure's description, empty when it worked
    loginItemUnregister,  // detail: the failure's description, empty when it worked
    statusMenuOpened,     // a click on the status item (after menuWillOpen)
    menuItemChosen,       // text: the row's title, detail: its action
    programActivated,     // the program came to the front (activateIgnoringOtherApps, a click)
    becameActive,         // the did-become-active notification was posted to the program
  };
  // closeAll: Command-Option-W, which asks as the close button does (the window whole).
  enum class CloseSource { none, click, axPress, commandW, closeAll };

  Kind kind = Kind::inputDelivered;
  Micros time = 0;
  AppHandle app = 0;
  WindowHandle window = 0;
  std::int32_t pid = 0;
  EventType eventType = 0;
  CloseSource by = CloseSource::none;
  bool byQuitRequest = false;
  std::uint32_t windowNumber = 0;  // of `window`, for the closing ones whose record is gone
  OpenConfiguration configuration;
  std::string text;
  // The AppKit happenings' details.
  std::string detail;
  std::vector<std::string> items;
  int answer = 0;          // alerts: the button chosen, from 1
  bool byDefault = false;  // no answer was arranged (or the arranged one could not be given)
  bool byEscape = false;   // alerts: the Escape key was pressed (byDefault: no button took it)
  std::string chosen;
};

}  // namespace vespane::desktop
