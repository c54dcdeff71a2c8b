// The world's commands: screens, Spaces, applications, windows and their faults.

#include <filesystem>
#include <fstream>

#include "scenario/Plays.hpp"
#include "scenario/Session.hpp"
#include "scenario/Values.hpp"

namespace vespane::scenario {

namespace {

using desktop::AppSpec;
using desktop::WindowSpec;

template <typename T>
std::optional<T> opt(const Command& c, std::string_view name) {
  auto a = c.option(name);
  if (!a) return std::nullopt;
  return std::get<T>(*a);
}

std::optional<Micros> optTime(const Command& c, std::string_view name) {
  auto d = opt<Duration>(c, name);
  return d ? std::optional<Micros>(d->micros) : std::nullopt;
}

desktop::OnClose onClose(const std::string& word) {
  using O = desktop::OnClose;
  if (word == "dialog") return O::dialog;
  if (word == "reopen") return O::reopen;
  if (word == "keep") return O::keep;
  if (word == "quit-when-last") return O::quitWhenLast;
  return O::close;
}

AppSpec appSpec(const Command& c) {
  AppSpec params;
  if (auto pid = opt<std::int64_t>(c, "pid")) params.pid = static_cast<std::int32_t>(*pid);
  if (auto bundle = c.optionText("bundle"); bundle && *bundle != "none") params.bundleID = *bundle;
  params.name = c.text(0);
  if (auto name = c.optionText("name")) {
    params.name = *name == "none" ? std::nullopt : std::optional<std::string>(*name);
  }
  if (auto path = c.optionText("path")) params.path = *path;
  if (auto quit = c.optionText("quit")) params.acceptsQuit = *quit == "accept";
  params.quitDelay = optTime(c, "quit-delay").value_or(0);
  if (auto word = c.optionText("on-close")) params.onClose = onClose(*word);
  params.closeDelay = optTime(c, "close-delay").value_or(0);
  params.axLatency = optTime(c, "ax-latency").value_or(0);
  if (auto ax = c.optionText("ax")) params.axDead = *ax == "dead";
  return params;
}

WindowSpec windowSpec(const Command& c) {
  WindowSpec params;
  params.title = c.text(0);
  if (auto kind = c.optionText("kind")) {
    using K = desktop::WindowKind;
    params.kind = *kind == "dialog"          ? K::dialog
                  : *kind == "floating"      ? K::floating
                  : *kind == "system-dialog" ? K::systemDialog
                                             : K::standard;
  }
  if (auto subrole = c.optionText("subrole")) {
    using S = WindowSpec::Subrole;
    params.subroleMode = *subrole == "none" ? S::none : *subrole == "bad" ? S::bad : S::text;
    params.subrole = *subrole;
  }
  params.frame = opt<Rect>(c, "frame");
  if (auto screen = opt<std::int64_t>(c, "screen")) params.screen = static_cast<int>(*screen);
  params.fullscreen = c.has("fullscreen");
  if (auto attr = c.optionText("fullscreen-attr")) {
    using F = WindowSpec::FullScreenAttr;
    params.fullScreenAttr = *attr == "none" ? F::none : F::bad;
  }
  if (auto space = opt<std::int64_t>(c, "space")) params.space = static_cast<int>(*space);
  if (auto layer = opt<std::int64_t>(c, "layer")) params.layer = static_cast<int>(*layer);
  if (auto alpha = opt<double>(c, "alpha")) params.alpha = *alpha;
  params.minimized = c.has("minimized");
  if (auto number = opt<std::int64_t>(c, "number"))
    params.number = static_cast<std::uint32_t>(*number);
  if (auto ax = c.optionText("ax")) params.hasAX = *ax != "no";
  if (auto button = c.optionText("close-button")) params.hasCloseButton = *button != "no";
  params.closeInner = c.has("close-inner");
  if (auto depth = opt<std::int64_t>(c, "close-depth"))
    params.closeDepth = static_cast<int>(*depth);
  if (auto depth = opt<std::int64_t>(c, "content-depth"))
    params.contentDepth = static_cast<int>(*depth);
  return params;
}

// Writes an application bundle directory; what a scenario's `bundle` line makes.
std::string makeBundle(const std::string& path, const Command& c) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path) / "Contents", ec);
  if (ec) return "could not create the bundle " + path + ": " + ec.message();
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
  return file ? std::string() : "could not write " + path + "/Contents/Info.plist";
}

// A window named by the scenario that is open now; its absence is a note, not a failure.
std::optional<desktop::WindowHandle> liveWindow(Session& s, const std::string& handle) {
  auto w = s.window(handle);
  if (!w) s.transcript.line(s.desktop->now(), "note   " + handle + " is not open");
  return w;
}

// An application named by the scenario that runs now (0 when not); its absence is a note.
desktop::AppHandle liveApp(Session& s, const std::string& handle) {
  desktop::AppHandle app = s.app(handle);
  if (!app) s.transcript.line(s.desktop->now(), "note   " + handle + " is not running");
  return app;
}

}  // namespace

std::string playWait(Session& s, const Command& c) {
  s.desktop->advance(c.time(0));
  return {};
}

std::string playScreen(Session& s, const Command& c) {
  s.desktop->addScreen(std::get<Size>(c.args[0]), opt<Point>(c, "at"));
  return {};
}

std::string playScreensNone(Session& s, const Command&) {
  s.desktop->removeAllScreens();
  return {};
}

std::string playApp(Session& s, const Command& c) {
  // Two live processes never share a pid; a scenario that asks for that cannot be played on.
  auto app = s.desktop->launchApp(appSpec(c));
  if (!app) return "cannot launch " + c.text(0) + ": " + app.reason();
  s.apps[c.text(0)] = *app;
  return {};
}

std::string playWindow(Session& s, const Command& c) {
  auto window = s.desktop->openWindow(s.app(c.text(1)), windowSpec(c));
  if (!window) return "cannot open " + c.text(0) + ": " + window.reason();
  s.windows[c.text(0)] = *window;
  return {};
}

std::string playSpace(Session& s, const Command& c) {
  s.desktop->setCurrentSpace(static_cast<int>(c.integer(0)));
  return {};
}

std::string playFocus(Session& s, const Command& c) {
  if (auto w = liveWindow(s, c.text(0))) s.desktop->focus(*w);
  return {};
}

std::string playMinimize(Session& s, const Command& c) {
  if (auto w = liveWindow(s, c.text(0))) s.desktop->minimize(*w, true);
  return {};
}

std::string playUnminimize(Session& s, const Command& c) {
  if (auto w = liveWindow(s, c.text(0))) s.desktop->minimize(*w, false);
  return {};
}

std::string playClose(Session& s, const Command& c) {
  if (auto w = liveWindow(s, c.text(0))) s.desktop->closeWindow(*w);
  return {};
}

std::string playMove(Session& s, const Command& c) {
  if (auto w = liveWindow(s, c.text(0)))
    s.desktop->moveWindow(*w, static_cast<int>(*opt<std::int64_t>(c, "space")));
  return {};
}

std::string playActivate(Session& s, const Command& c) {
  if (auto app = liveApp(s, c.text(0))) s.desktop->activate(app);
  return {};
}

std::string playHide(Session& s, const Command& c) {
  if (auto app = liveApp(s, c.text(0))) s.desktop->hide(app, true);
  return {};
}

std::string playUnhide(Session& s, const Command& c) {
  if (auto app = liveApp(s, c.text(0))) s.desktop->hide(app, false);
  return {};
}

std::string playQuit(Session& s, const Command& c) {
  if (auto app = liveApp(s, c.text(0))) s.desktop->quitApp(app);
  return {};
}

std::string playAXFault(Session& s, const Command& c) {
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

std::string playWindowListFail(Session& s, const Command& c) {
  std::optional<int> count;
  if (auto n = opt<std::int64_t>(c, "count")) count = static_cast<int>(*n);
  s.desktop->setWindowListFailure(count);
  return {};
}

std::string playWindowListOk(Session& s, const Command&) {
  s.desktop->clearWindowListFailure();
  return {};
}

std::string playWindowField(Session& s, const Command& c) {
  if (auto w = liveWindow(s, c.text(0)))
    s.desktop->setWindowField(*w, c.text(1), c.text(2) == "missing");
  return {};
}

std::string playInstalled(Session& s, const Command& c) {
  s.desktop->install(c.text(0), c.text(1));
  return {};
}

std::string playUninstalled(Session& s, const Command& c) {
  s.desktop->uninstall(c.text(0));
  return {};
}

std::string playBundle(Session& s, const Command& c) {
  return makeBundle(s.sandboxPath(c.text(0)), c);
}

}  // namespace vespane::scenario
