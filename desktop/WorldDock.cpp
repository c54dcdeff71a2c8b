// The Dock: an icon for each application the person's story started, kept after it ends, and a
// tile for each minimized window. A click on either brings things back as on a Mac.

#include <algorithm>

#include "desktop/World.hpp"

namespace vespane::desktop {

void World::putInDock(AppHandle app) {
  const SimProcess* p = processes_.process(app);
  if (!p) return;
  DockIcon icon{.app = app,
                .bundleID = p->params.bundleID,
                .name = p->params.name,
                .path = p->params.path.value_or("")};
  // A later launch of the same application takes back the icon its ended launch left.
  const auto same = [&](const DockIcon& left) {
    if (processes_.process(left.app)) return false;
    if (icon.bundleID) return left.bundleID == icon.bundleID;
    return !left.bundleID && icon.name && left.name == icon.name;
  };
  if (auto it = std::find_if(dockIcons_.begin(), dockIcons_.end(), same); it != dockIcons_.end()) {
    *it = std::move(icon);
    return;
  }
  dockIcons_.push_back(std::move(icon));
}

Result<std::optional<WindowHandle>> World::dockClick(AppHandle app, const WindowParams& reopened) {
  const SimProcess* p = processes_.process(app);
  if (!p) return processes_.noProcess(app);
  if (std::none_of(dockIcons_.begin(), dockIcons_.end(),
                   [&](const DockIcon& icon) { return icon.app == app; }))
    return Refusal{"it has no icon in the Dock"};
  processes_.activate(app, true);
  const SimWindow* latest = nullptr;
  for (WindowHandle h : p->windows) {
    const SimWindow& w = windows_.all_.at(h);
    if (windows_.isOnScreen(w)) return std::optional<WindowHandle>{};
    if (w.minimized && windows_.isShown(w) &&
        (!latest || w.minimizedOrder > latest->minimizedOrder))
      latest = &w;
  }
  if (latest) {
    const Status restored = windows_.setMinimized(latest->handle, false);
    if (!restored) return Refusal{restored.reason()};
    return std::optional<WindowHandle>{};
  }
  // The reopen event: what the application does with it is its own affair.
  if (p->params.reopen != Reopen::window) return std::optional<WindowHandle>{};
  const Result<WindowHandle> opened = windows_.openWindow(app, reopened, Opening::asLaunched);
  if (!opened) return Refusal{opened.reason()};
  return std::optional<WindowHandle>(*opened);
}

Dock World::dock() const {
  Dock shown;
  for (DockIcon icon : dockIcons_) {
    icon.running = processes_.process(icon.app) != nullptr;
    shown.icons.push_back(std::move(icon));
  }
  std::vector<const SimWindow*> minimized;
  for (const auto& [handle, w] : windows_.all_)
    if (w.minimized && windows_.isShown(w)) minimized.push_back(&w);
  std::sort(minimized.begin(), minimized.end(), [](const SimWindow* a, const SimWindow* b) {
    return a->minimizedOrder < b->minimizedOrder;
  });
  for (const SimWindow* w : minimized)
    shown.tiles.push_back(DockTile{.window = w->handle, .app = w->app, .title = w->params.title});
  return shown;
}

}  // namespace vespane::desktop
