#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "desktop/Happening.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::desktop {

// What an application does when asked to close one of its windows.
enum class OnClose { close, dialog, sheet, reopen, keep, quitWhenLast };

// How an application answers a polite quit request (terminate): it ends; the request is sent but
// the application stays (the person cancels the review of unsaved documents); or the request
// cannot be sent at all.
enum class QuitAnswer { accept, stay, refuse };

// What an application does with the reopen event (a click on its Dock icon while it has no
// window on screen and none minimized): nothing, or open a new standard window.
enum class Reopen { none, window };

// One application to launch: who it is and how it behaves.
struct AppParams {
  std::optional<std::int32_t> pid;      // default 501, 502, … in order of launchApp calls
  std::optional<std::string> bundleID;  // none by default
  std::optional<std::string> name;      // nullopt = no localized name
  std::optional<std::string> path;      // default /Applications/NAME.app
  QuitAnswer quit = QuitAnswer::accept;
  Micros quitDelay = 0;
  OnClose onClose = OnClose::close;
  Micros closeDelay = 0;
  Micros axLatency = 0;
  bool axDead = false;  // never answers an Accessibility query
  Reopen reopen = Reopen::none;
  // Its menus hold a Close item with Command-W as its key equivalent.
  bool closeItem = true;
  // When set, replaces `onClose`: the process decides itself what a close request does (the
  // program hides its own windows).
  std::function<void(WindowHandle)> onCloseRequest;
  // When set, replaces `closeItem`: the process's own main menu answers (the program's).
  std::function<bool()> hasCloseItem;
};

// A change of how a running application behaves from now on; what is absent stays.
struct AppChange {
  std::optional<QuitAnswer> quit;
  std::optional<Micros> quitDelay;
  std::optional<OnClose> onClose;
  std::optional<Micros> closeDelay;
  std::optional<Micros> axLatency;
  std::optional<bool> axDead;
  std::optional<Reopen> reopen;
  std::optional<bool> closeItem;
};

}  // namespace vespane::desktop
