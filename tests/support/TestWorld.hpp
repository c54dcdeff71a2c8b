#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/Desktop.hpp"
#include "platform/Bundle.hpp"

namespace vespane::test {

// The simulated desktop every world test starts from: one 1440x900 screen (unless asked for
// none) and no process yet. Fixtures derive from it and start the program's process themselves,
// since its bundle, defaults and permissions must be arranged first.
struct TestWorld {
  desktop::Desktop desktop;

  explicit TestWorld(bool withScreen = true) {
    if (withScreen) desktop.spaces().attachScreen({1440, 900});
  }

  // Starts the program's process (with `bundle` as its main bundle, when given).
  System& startProgram(std::shared_ptr<Bundle> bundle = nullptr) {
    if (bundle) desktop.setProgramBundle(std::move(bundle));
    desktop.launchProgramProcess();
    return desktop.programSystem();
  }

  // An application with that name and bundle identifier (none by default); the identifier given
  // here replaces the one in `params`.
  desktop::AppHandle app(std::string name, std::optional<std::string> bundleID = std::nullopt,
                         desktop::AppParams params = {}) {
    params.bundleID = std::move(bundleID);
    return app(std::move(name), std::move(params));
  }
  desktop::AppHandle app(std::string name, desktop::AppParams params) {
    params.name = std::move(name);
    return *desktop.launchApp(params);
  }

  desktop::WindowHandle window(desktop::AppHandle owner, const desktop::WindowParams& params = {}) {
    return *desktop.windows().openWindow(owner, params);
  }
  // A window with the given frame, on the current Space.
  desktop::WindowHandle window(desktop::AppHandle owner, Rect frame) {
    desktop::WindowParams params;
    params.frame = frame;
    return *desktop.windows().openWindow(owner, params);
  }

  Point at(desktop::WindowHandle w, desktop::WindowArea part = desktop::WindowArea::close) const {
    return *desktop.windows().partPoint(w, part);
  }
  std::int32_t pid(desktop::AppHandle a) const { return desktop.processes().pid(a); }
  std::uint32_t number(desktop::WindowHandle w) const { return desktop.windows().windowNumber(w); }

  // A press and a release at the same point; the release's verdict.
  desktop::InputVerdict click(Point p) {
    desktop.press(p);
    return desktop.release(p);
  }

  std::size_t count(desktop::Happening::Kind kind) const {
    std::size_t n = 0;
    for (const auto& h : desktop.journal().happenings()) n += h.kind == kind;
    return n;
  }

  // The last happening of that kind, if any.
  std::optional<desktop::Happening> last(desktop::Happening::Kind kind) const {
    const auto& all = desktop.journal().happenings();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (it->kind == kind) return *it;
    }
    return std::nullopt;
  }

  // Happenings of one kind since the last call for that kind.
  std::vector<desktop::Happening> newHappenings(desktop::Happening::Kind kind) {
    std::vector<desktop::Happening> out;
    const auto& all = desktop.journal().happenings();
    std::size_t& cursor = cursors_[kind];
    for (; cursor < all.size(); ++cursor) {
      if (all[cursor].kind == kind) out.push_back(all[cursor]);
    }
    return out;
  }

 private:
  std::map<desktop::Happening::Kind, std::size_t> cursors_;
};

inline desktop::WindowParams titled(const std::string& title, desktop::WindowParams params = {}) {
  params.title = title;
  return params;
}

}  // namespace vespane::test
