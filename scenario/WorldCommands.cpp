// The world's commands: screens, Spaces, applications, windows and their faults.

#include <filesystem>
#include <fstream>

#include "desktop/WindowListFile.hpp"
#include "language/Handles.hpp"
#include "language/Numbers.hpp"
#include "scenario/OptionRows.hpp"
#include "scenario/OptionWords.hpp"
#include "scenario/Plays.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

using desktop::AppParams;
using desktop::WindowParams;

// Gives nullopt when the option was left out. The option's value is a variant, so std::get throws
// if it holds a type other than T; T must match what that option is declared to carry.
template <typename T>
std::optional<T> opt(const Command& c, std::string_view name) {
  auto a = c.option(name);
  if (!a) return std::nullopt;
  return std::get<T>(*a);
}

// Launching and changing an application share one option table: the `launch` member of each row
// fills AppParams here, and playAppSet uses the `change` member of the same rows. An option meant
// for both needs both members.
AppParams appParams(const Command& c) {
  AppParams params;
  params.name = c.text(0);
  fillFrom(c, appOptionRows(), &AppOptionRow::launch, params);
  return params;
}

// The title starts as the command's first argument, before the option rows are applied on top of
// it.
WindowParams windowParams(const Command& c) {
  WindowParams params;
  params.title = c.text(0);
  fillFrom(c, windowOptionRows(), &WindowOptionRow::fill, params);
  return params;
}

// Writes an application bundle directory; what a scenario's `bundle` line makes.
Outcome makeBundle(const std::string& path, const Command& c) {
  namespace fs = std::filesystem;
  // With an error_code, create_directories reports a failure instead of throwing, and a directory
  // that already exists is not an error, so a scenario can write the same bundle twice.
  std::error_code ec;
  fs::create_directories(fs::path(path) / "Contents", ec);
  if (ec) return Failure{"could not create the bundle " + path + ": " + ec.message()};
  // `none` returns before the stream is opened, so only the folders are made; an Info.plist
  // already there from an earlier line is left as it is. `bad` replaces the file with text that
  // does not parse, and any other value gets the well-formed list.
  auto info = c.optionText("info");
  if (info && *info == "none") return {};
  std::ofstream file(fs::path(path) / "Contents" / "Info.plist", std::ios::trunc);
  if (info && *info == "bad") {
    file << "this is not a property list\n";
    return {};
  }
  file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
          "<plist version=\"1.0\">\n<dict>\n";
  // Without an `id` the CFBundleIdentifier key is left out entirely rather than written empty. The
  // three characters that would break the XML text are escaped one by one, so "A&B<1>" is written
  // as "A&amp;B&lt;1&gt;".
  if (auto id = c.optionText("id")) {
    std::string escaped;
    for (char ch : *id) {
      if (ch == '&')
        escaped += "&amp;";
      else if (ch == '<')
        escaped += "&lt;";
      else if (ch == '>')
        escaped += "&gt;";
      else
        escaped += ch;
    }
    file << "\t<key>CFBundleIdentifier</key>\n\t<string>" << escaped << "</string>\n";
  }
  file << "\t<key>CFBundlePackageType</key>\n\t<string>APPL</string>\n</dict>\n</plist>\n";
  // A failed open or write leaves the stream in a failed state in which later writes do nothing,
  // so one test after the last write stands for the steps before it.
  if (!file) return Failure{"could not write " + path + "/Contents/Info.plist"};
  return {};
}

// What the world refused to do, as the scenario's failure; none when it was done.
Outcome refused(const std::string& what, const Status& done) {
  // `what` has to read on from "cannot": "focus w1" with a refusal gives "cannot focus w1: " and
  // then the world's reason.
  if (done) return {};
  return Failure{"cannot " + what + ": " + done.reason()};
}

// A window named by the scenario, or why the world cannot act on it now.
Result<desktop::WindowHandle> liveWindow(const Session& s, const std::string& handle) {
  // Turns an empty lookup into a Refusal, so that callers have a reason to print and never act on
  // a missing handle.
  if (auto w = s.window(handle)) return *w;
  return Refusal{handle + " is not open"};
}

// Plays `act` on the window named by the command's first argument; fails when the window has
// gone or the world refuses.
template <typename Act>
Outcome onWindow(Session& s, const Command& c, const std::string& what, Act act) {
  // `act` runs only with the handle of an open window and must return a Status. Both ways of
  // failing read alike: for a closed w1, focus gives "cannot focus w1: w1 is not open", and a
  // refusal by the world puts its own reason after the same words.
  auto w = liveWindow(s, c.text(0));
  if (!w) return Failure{"cannot " + what + " " + c.text(0) + ": " + w.reason()};
  return refused(what + " " + c.text(0), act(*w));
}

// The same for the application named by the command's first argument.
template <typename Act>
Outcome onApp(Session& s, const Command& c, const std::string& what, Act act) {
  // There is no check here like liveWindow's: the handle goes straight to `act`, and the Status it
  // returns decides the outcome.
  return refused(what + " " + c.text(0), act(s.app(c.text(0))));
}

}  // namespace

Outcome playWait(Session& s, const Command& c) {
  s.desktop->advance(c.time(0));
  return {};
}

Outcome playScreen(Session& s, const Command& c) {
  // A missing `at` is handed on as nullopt, which leaves the position to attachScreen.
  s.desktop->spaces().attachScreen(std::get<Size>(c.args[0]), opt<Point>(c, "at"));
  return {};
}

Outcome playScreensNone(Session& s, const Command&) {
  s.desktop->spaces().detachAllScreens();
  return {};
}

Outcome playApp(Session& s, const Command& c) {
  // Two live processes never share a pid; a scenario that asks for that cannot be played on.
  auto app = s.desktop->launchApp(appParams(c));
  if (!app) return Failure{"cannot launch " + c.text(0) + ": " + app.reason()};
  // The handle is bound only after the launch has succeeded, so a refused launch leaves no name
  // pointing at nothing.
  s.apps.name(c.text(0), *app);
  return {};
}

Outcome playAppSet(Session& s, const Command& c) {
  // Starts from an empty change and takes in this command's options only, so nothing carries over
  // from the launch or from an earlier change.
  desktop::AppChange change;
  fillFrom(c, appOptionRows(), &AppOptionRow::change, change);
  return onApp(s, c, "change",
               [&](auto app) { return s.desktop->processes().change(app, change); });
}

// The first argument is the window's handle in the scenario as well as its starting title; the
// second names the application that owns it. As in playApp, the handle is bound only once the
// window exists.
Outcome playWindow(Session& s, const Command& c) {
  auto window = s.desktop->windows().openWindow(s.app(c.text(1)), windowParams(c));
  if (!window) return Failure{"cannot open " + c.text(0) + ": " + window.reason()};
  s.windows.name(c.text(0), *window);
  return {};
}

Outcome playSpace(Session& s, const Command& c) {
  return refused("show that Space", s.desktop->spaces().show(static_cast<int>(c.integer(0))));
}

Outcome playFocus(Session& s, const Command& c) {
  return onWindow(s, c, "focus", [&](auto w) { return s.desktop->windows().focus(w); });
}

Outcome playMinimize(Session& s, const Command& c) {
  return onWindow(s, c, "minimize",
                  [&](auto w) { return s.desktop->windows().setMinimized(w, true); });
}

// Shares setMinimized with playMinimize and with a click on a window's Dock tile; only the flag
// and the wording of the failure differ.
Outcome playUnminimize(Session& s, const Command& c) {
  return onWindow(s, c, "unminimize",
                  [&](auto w) { return s.desktop->windows().setMinimized(w, false); });
}

Outcome playClose(Session& s, const Command& c) {
  return onWindow(s, c, "close", [&](auto w) { return s.desktop->windows().close(w); });
}

Outcome playDismissSheet(Session& s, const Command& c) {
  return onWindow(s, c, "dismiss the sheet of",
                  [&](auto w) { return s.desktop->windows().dismissSheet(w); });
}

Outcome playScreenDetach(Session& s, const Command& c) {
  return refused("detach that screen",
                 s.desktop->spaces().detachScreen(static_cast<std::size_t>(c.integer(0))));
}

Outcome playMove(Session& s, const Command& c) {
  // The optional is dereferenced directly, so a `move` command must carry its `space` option by
  // the time it gets here.
  const int space = static_cast<int>(*opt<std::int64_t>(c, "space"));
  return onWindow(s, c, "move", [&](auto w) { return s.desktop->windows().moveToSpace(w, space); });
}

// Three kinds of item are told apart here. A name that is neither the program nor a known
// application is taken for a window, and clicking its tile restores it. The program is kept out of
// that first test so that it gets its own message, and what remains is an application.
Outcome playDockClick(Session& s, const Command& c) {
  const std::string& item = c.text(0);
  if (item != kProgramHandle && !s.apps.object(item))
    return onWindow(s, c, "click the Dock tile of",
                    [&](auto w) { return s.desktop->windows().setMinimized(w, false); });
  // The program runs as an accessory: it has no icon to click.
  if (item == kProgramHandle)
    return Failure{"cannot click vespane in the Dock: it has no icon there"};
  // The window that the click may open takes its title from the command's `reopened` name, which
  // below also becomes its handle.
  WindowParams reopened;
  reopened.title = c.reopened;
  auto opened = s.desktop->dockClick(s.app(item), reopened);
  if (!opened) return Failure{"cannot click " + item + " in the Dock: " + opened.reason()};
  // The result has two layers: the outer one says whether the click was possible, the inner one
  // whether it opened a window. A click that opens nothing still succeeds, and a new window is
  // bound to a handle only when the scenario gave it a name.
  if (*opened && !c.reopened.empty()) s.windows.name(c.reopened, **opened);
  return {};
}

Outcome playActivate(Session& s, const Command& c) {
  return onApp(s, c, "activate", [&](auto app) { return s.desktop->processes().activate(app); });
}

Outcome playHide(Session& s, const Command& c) {
  return onApp(s, c, "hide", [&](auto app) { return s.desktop->processes().setHidden(app, true); });
}

Outcome playUnhide(Session& s, const Command& c) {
  return onApp(s, c, "unhide",
               [&](auto app) { return s.desktop->processes().setHidden(app, false); });
}

Outcome playQuit(Session& s, const Command& c) {
  return onApp(s, c, "quit", [&](auto app) { return s.desktop->processes().endProcess(app); });
}

// The `error` option picks one of three paths: "ok" removes the fault, "bad-type" sets one with no
// error code, and anything else must be an integer, which becomes the AXError. The option has to
// be present, since it is dereferenced without a test.
Outcome playAXFault(Session& s, const Command& c) {
  auto& d = *s.desktop;
  desktop::AppHandle app = s.app(c.text(0));
  const std::string& error = *c.optionText("error");
  std::optional<int> count;
  if (auto n = opt<std::int64_t>(c, "count")) count = static_cast<int>(*n);
  if (error == "ok") {
    d.clearAXFault(app, c.text(1));
  } else if (error == "bad-type") {
    d.setAXFault(app, c.text(1), std::nullopt, count);
  } else {
    d.setAXFault(app, c.text(1), static_cast<AXError>(*readInteger(error)), count);
  }
  return {};
}

Outcome playWindowListFail(Session& s, const Command& c) {
  // A missing count stays nullopt rather than becoming 0, so the desktop can tell "no count given"
  // from a number.
  std::optional<int> count;
  if (auto n = opt<std::int64_t>(c, "count")) count = static_cast<int>(*n);
  s.desktop->setWindowListFailure(count);
  return {};
}

// Undoes both playWindowListFail and playWindowListLoad, which set separate states in the desktop;
// clearing just one would leave the other in force.
Outcome playWindowListOk(Session& s, const Command&) {
  s.desktop->clearWindowListFailure();
  s.desktop->clearLoadedWindowList();
  return {};
}

Outcome playWindowListLoad(Session& s, const Command& c) {
  // Relative to the scenario file's folder, so a scenario plays from wherever it is run.
  std::filesystem::path file = c.text(0);
  // With the scenario at "plays/a.txt", "lists/w.txt" becomes "plays/lists/w.txt". A scenario
  // given as a bare file name has an empty parent path, and the file is then used as written.
  // Absolute paths are left alone.
  if (file.is_relative()) file = std::filesystem::path(c.file).parent_path() / file;
  auto list = desktop::readWindowListFile(file.string());
  // `entries` doubles as the success flag, and `error` is read only when it is absent.
  if (!list.entries) return Failure{"cannot load the window list: " + list.error};
  s.desktop->loadWindowList(std::move(*list.entries));
  return {};
}

Outcome playWindowField(Session& s, const Command& c) {
  // The fault word is checked before the window is looked up, so a misspelt word is reported as
  // such even when the window has gone. The 2 points the message at the third argument.
  const auto fault = wordValue(kFieldFaults, c.text(2));
  if (!fault) return notAWord(c, 2);
  return onWindow(s, c, "spoil the window-list entry of",
                  [&](auto w) { return s.desktop->windows().setFieldFault(w, c.text(1), *fault); });
}

Outcome playInstalled(Session& s, const Command& c) {
  s.desktop->install(c.text(0), c.text(1));
  return {};
}

Outcome playUninstalled(Session& s, const Command& c) {
  s.desktop->uninstall(c.text(0));
  return {};
}

Outcome playBundle(Session& s, const Command& c) {
  // makeBundle writes at whatever path it is handed, so the scenario's name has to pass through
  // the session's sandboxPath first.
  return makeBundle(s.sandboxPath(c.text(0)), c);
}

}  // namespace vespane::scenario
