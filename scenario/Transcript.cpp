/*
 * Puts the events of a simulated desktop into words and prints them as a run's transcript. Two
 * halves stay apart: describe turns one happening into words, or into nothing, asking the Session
 * for the names of applications and windows, while the Transcript methods write text to the
 * stream, with the clock's time where they take one. describe neither prints nor looks at the
 * quiet flag, so its caller has to pass the words on together with a time. Texts go through
 * printable on their way out, which keeps their control bytes from breaking the layout.
 */
#include "scenario/Transcript.hpp"

#include <ostream>
#include <sstream>

#include "formats/QuotedText.hpp"
#include "language/Handles.hpp"
#include "language/Numbers.hpp"
#include "language/Printable.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

// Pads on the left to eight columns so that the decimal points line up: 12.5 seconds gives two
// spaces and 12.500. From 10000.000 on the text is wider than that, is kept whole and pushes its
// line to the right.
std::string stamp(Micros time) {
  std::string t = formatTime(time);
  if (t.size() < 8) t.insert(0, 8 - t.size(), ' ');
  return t;
}

std::string eventName(EventType type) {
  switch (type) {
    case kCGEventLeftMouseDown:
      return "mouse down";
    case kCGEventLeftMouseUp:
      return "mouse up";
    case kCGEventLeftMouseDragged:
      return "mouse drag";
    case kCGEventKeyDown:
      return "key down";
    case kCGEventKeyUp:
      return "key up";
    default:
      return "event " + std::to_string(type);
  }
}

// The switch has no default label, so a compiler that checks switches can point out an enumerator
// added later.
std::string closeSource(desktop::Happening::CloseSource by) {
  using S = desktop::Happening::CloseSource;
  switch (by) {
    case S::click:
      return "its close button was clicked";
    case S::axPress:
      return "AXPress on its close button";
    case S::commandW:
      return "Cmd-W";
    case S::closeAll:
      return "Cmd-Option-W";
    case S::none:
      break;
  }
  return "no input";
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

// A newline inside the text comes out escaped, so one call makes one line; the flush hands it on
// before the run continues.
void Transcript::line(Micros time, const std::string& text) {
  if (!quiet_) out_ << stamp(time) << "  " << printable(text) << "\n" << std::flush;
}

// The body is cut at its newlines before printable sees it, since printable would write them as
// escapes. Rows are indented by 12: 8 columns of time, 2 spaces, and 2 more to set them under the
// title. An empty body prints the title alone.
void Transcript::block(Micros time, const std::string& title, const std::string& body) {
  if (quiet_) return;
  out_ << stamp(time) << "  " << printable(title) << "\n";
  std::istringstream lines(body);
  for (std::string l; std::getline(lines, l);) out_ << "            " << printable(l) << "\n";
  out_ << std::flush;
}

void Transcript::failure(Micros time, const std::string& text) {
  out_ << stamp(time) << "  " << printable(text) << "\n" << std::flush;
}

void Transcript::narration(const std::string& text) {
  if (!quiet_) out_ << "\n  " << printable(text) << "\n" << std::flush;
}

std::optional<std::string> describe(const desktop::Happening& h, const Session& s) {
  using K = desktop::Happening::Kind;
  const std::string app = h.app ? s.appName(h.app, h.pid) : std::string("no application");
  switch (h.kind) {
    case K::inputDelivered:
      // A keystroke is told by its key down alone, while a mouse button's release keeps a line of
      // its own.
      if (h.eventType == kCGEventKeyUp) return std::nullopt;
      return "input  " + eventName(h.eventType) + " delivered" + (h.app ? " to " + app : "");
    case K::inputSwallowed:
      if (h.eventType == kCGEventKeyUp) return std::nullopt;
      return "input  " + eventName(h.eventType) + " swallowed";
    case K::closeRequested:
      return app + " is asked to close " + s.windowName(h.window, h.windowNumber) + " (" +
             closeSource(h.by) + ")";
    case K::windowOpened:
      // Just the opening is left out for a window the scenario made; its closing is still
      // reported.
      if (s.madeByScenario(h.window)) return std::nullopt;
      return app + " opened " + s.windowName(h.window, h.windowNumber);
    case K::windowClosed:
      return app + " closed " + s.windowName(h.window, h.windowNumber);
    case K::appLaunched:
      // Applications of `app` lines are not news; the program's processes are.
      if (app != kProgramHandle) return std::nullopt;
      return "vespane starts (pid " + std::to_string(h.pid) + ")";
    case K::appTerminated:
      return "quit   " + app +
             (app == kProgramHandle ? " (pid " + std::to_string(h.pid) + ")" : "") +
             (h.byQuitRequest ? " quit when asked" : " ended");
    case K::terminateRefused:
      return "quit   the quit request to " + app + " could not be sent";
    case K::quitCancelled:
      // A nonzero window is the one whose save sheet held up the quit; without one, the line says
      // that the person cancelled.
      if (h.window)
        return "quit   " + app + " was asked to quit; the save sheet on " +
               s.windowName(h.window, h.windowNumber) + " kept it, it stays";
      return "quit   " + app + " was asked to quit; the person cancelled, it stays";
    case K::sheetShown:
      return app + " shows a save sheet on " + s.windowName(h.window, h.windowNumber);
    case K::sheetDismissed:
      return "the save sheet on " + s.windowName(h.window, h.windowNumber) + " is cancelled";
    case K::tabClosed:
      return app + " closed the front tab of " + s.windowName(h.window, h.windowNumber);
    case K::accessibilityPrompt:
      return "prompt the system asks to grant Accessibility to Vespane";
    case K::inputMonitoringPrompt:
      return "prompt the system asks to grant Input Monitoring to Vespane";
    case K::openedURL:
      return "url    " + h.text;
    case K::relaunchRequested:
      return "vespane asks to open " + h.text + " as a new instance";
    case K::tapDisabled:
      // The event type carries the reason here: a type other than the timeout reads as user input.
      return std::string("the system disabled an event tap (") +
             (h.eventType == kCGEventTapDisabledByTimeout ? "timeout" : "user input") + ")";
    case K::alertShown: {
      std::string line = "alert  " + formats::shownQuoted(h.text);
      if (!h.detail.empty()) line += " — " + h.detail;
      line += " [" + joined(h.items) + "]";
      // answer counts buttons from 1, so 2 with the items OK and Cancel picks items[1], Cancel.
      // Zero or a number past the list adds no answer, which also keeps the index in range.
      if (h.answer > 0 && h.answer <= static_cast<int>(h.items.size()))
        line += " answered " + h.items[h.answer - 1];
      // The two flags together must be tested first, or the plain Escape branch would take this
      // case and lose the explanation.
      if (h.byEscape && h.byDefault) {
        line += " (Escape: no button is titled Cancel, so it stayed up; its last button)";
      } else if (h.byEscape) {
        line += " (by Escape)";
      } else if (h.byDefault) {
        line += " (no answer was arranged: its last button)";
      }
      return line;
    }
    case K::openPanelShown: {
      const std::string chosen = s.simulatedPath(h.chosen);
      return "panel  " + formats::shownQuoted(h.text) + " " +
             (h.answer == 1 ? "chose " + chosen
                            : "cancelled" + (chosen.empty() ? "" : " (" + chosen + ")"));
    }
    case K::updateCheck:
      return "vespane checks for updates";
    case K::loginItemRegister:
      return "login item register" + (h.detail.empty() ? "" : " failed: " + h.detail);
    case K::loginItemUnregister:
      return "login item unregister" + (h.detail.empty() ? "" : " failed: " + h.detail);
    case K::statusMenuOpened:
      return std::nullopt;  // the menu command prints the rows
    case K::menuItemChosen:
      return "menu   chose " + formats::shownQuoted(h.text);
    case K::programActivated:
      return "vespane comes to the front";
    case K::becameActive:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vespane::scenario
