#include "picture/Scene.hpp"

#include <filesystem>

#include "desktop/appkit/AppKitWorld.hpp"

namespace vespane::picture {

namespace {

// The sharpest file of an image resource in the bundle: the @2x artwork when there is one.
std::string imageFile(const std::string& resources, const std::string& name) {
  if (resources.empty() || name.empty() || name.find('/') != std::string::npos) return {};
  const std::filesystem::path folder = std::filesystem::path(resources) / "Contents" / "Resources";
  for (const char* suffix : {"@2x.png", ".png"}) {
    std::error_code ec;
    const auto file = folder / (name + suffix);
    if (std::filesystem::is_regular_file(file, ec)) return file.string();
  }
  return {};
}

}  // namespace

Scene sceneOf(desktop::Desktop& desktop, Moment moment, const std::string& resources) {
  Scene scene;
  scene.screens = desktop.spaces().screenFrames();
  scene.moment = std::move(moment);
  desktop::AppKitWorld& kit = desktop.appKit();
  const auto programWindows = kit.programWindows();
  // 0: no program running (no process has handle 0).
  const desktop::AppHandle program =
      desktop.programRunning() ? desktop.programApp().value_or(0) : 0;

  auto shown = desktop.windows().windowsOnScreen();
  // Until something has been activated, the application of the front-most window is the one
  // a person takes for the front one; and its front-most window for its key window.
  auto front = desktop.processes().frontmost();
  if (!front && !shown.empty()) front = shown.front().app;
  std::optional<desktop::WindowHandle> key =
      front ? desktop.processes().focusedWindow(*front) : std::nullopt;
  if (front && !key) {
    for (const auto& w : shown)
      if (w.app == *front) {
        key = w.handle;
        break;
      }
  }
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    WindowLook look{
        .window = *it,
        .close =
            desktop.windows().partPoint(it->handle, desktop::WindowArea::close).value_or(Point{}),
        .minimize = desktop.windows()
                        .partPoint(it->handle, desktop::WindowArea::minimize)
                        .value_or(Point{}),
        .zoom =
            desktop.windows().partPoint(it->handle, desktop::WindowArea::zoom).value_or(Point{})};
    look.isProgram = program != 0 && it->app == program;
    look.active = front && it->app == *front && key && it->handle == *key;
    for (const auto& pw : programWindows) {
      if (pw.handle != it->handle || !pw.window) continue;
      look.content = kit.content(*pw.window);
    }
    scene.windows.push_back(std::move(look));
  }

  if (front && *front != program) scene.frontName = desktop.processes().appName(*front);

  if (const StatusItem* item = kit.statusItem()) {
    StatusItemLook look;
    if (const auto& image = item->button().image()) {
      look.imageFile = imageFile(resources, image->name);
      look.isTemplate = image->isTemplate;
      look.imageSize = {image->width, image->height};
    }
    // A button without an image and without a title takes no room in the bar and cannot be
    // seen; its tooltip stands in for the title the program never set.
    look.title = item->button().toolTip();
    scene.statusItem = std::move(look);
  }
  scene.appIconFile = imageFile(resources, "MenuBarIcon");
  scene.dock = desktop.dock();
  if (auto waiting = kit.waitingAlert())
    scene.moment.alert =
        AlertLook{waiting->message, waiting->informative, waiting->buttons, true, waiting->cancel};
  return scene;
}

}  // namespace vespane::picture
