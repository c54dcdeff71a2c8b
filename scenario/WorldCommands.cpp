// The world's commands: screens, Spaces, applications, windows and their faults.

#include <filesystem>
#include <fstream>

#include <stdexcept>

#include "scenario/Session.hpp"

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

}  // namespace

std::optional<std::string> playWorld(Session& s, const Command& c) {
  auto& d = *s.desktop;
  const std::string& v = c.verb;
  if (v == "wait") {
    d.advance(c.time(0));
  } else if (v == "screen") {
    d.addScreen(std::get<Size>(c.args[0]), opt<Point>(c, "at"));
  } else if (v == "screens none") {
    d.removeAllScreens();
  } else if (v == "app") {
    // Two live processes never share a pid; a scenario that asks for that cannot be played on.
    try {
      s.apps[c.text(0)] = d.launchApp(appSpec(c));
    } catch (const std::logic_error& e) {
      return std::string("cannot launch ") + c.text(0) + ": " + e.what();
    }
  } else if (v == "window") {
    desktop::AppHandle app = s.app(c.text(1));
    s.windows[c.text(0)] = d.openWindow(app, windowSpec(c));
  } else if (v == "space") {
    d.setCurrentSpace(static_cast<int>(c.integer(0)));
  } else if (v == "focus" || v == "minimize" || v == "unminimize" || v == "close" || v == "move") {
    auto w = liveWindow(s, c.text(0));
    if (!w) return std::string();
    if (v == "focus") d.focus(*w);
    if (v == "minimize" || v == "unminimize") d.minimize(*w, v == "minimize");
    if (v == "close") d.closeWindow(*w);
    if (v == "move") d.moveWindow(*w, static_cast<int>(*opt<std::int64_t>(c, "space")));
  } else if (v == "activate" || v == "hide" || v == "unhide" || v == "quit") {
    desktop::AppHandle app = s.app(c.text(0));
    if (!app) {
      s.transcript.line(d.now(), "note   " + c.text(0) + " is not running");
      return std::string();
    }
    if (v == "activate") d.activate(app);
    if (v == "hide" || v == "unhide") d.hide(app, v == "hide");
    if (v == "quit") d.quitApp(app);
  } else if (v == "ax-fault") {
    desktop::AppHandle app = s.app(c.text(0));
    const std::string& error = *c.optionText("error");
    std::optional<int> count;
    if (auto n = opt<std::int64_t>(c, "count")) count = static_cast<int>(*n);
    if (error == "ok") {
      d.clearAXFault(app, c.text(1));
    } else if (error == "bad-type") {
      d.setAXFault(app, c.text(1), std::nullopt, count);
    } else {
      d.setAXFault(app, c.text(1), static_cast<AXError>(std::stoi(error)), count);
    }
  } else if (v == "windowlist fail") {
    std::optional<int> count;
    if (auto n = opt<std::int64_t>(c, "count")) count = static_cast<int>(*n);
    d.setWindowListFailure(count);
  } else if (v == "windowlist ok") {
    d.clearWindowListFailure();
  } else if (v == "window-field") {
    auto w = liveWindow(s, c.text(0));
    if (w) d.setWindowField(*w, c.text(1), c.text(2) == "missing");
  } else if (v == "installed") {
    d.install(c.text(0), c.text(1));
  } else if (v == "uninstalled") {
    d.uninstall(c.text(0));
  } else if (v == "bundle") {
    return makeBundle(s.sandboxPath(c.text(0)), c);
  } else {
    return std::nullopt;
  }
  return std::string();
}

}  // namespace vespane::scenario
