#pragma once

// The AppKit services of one launch of the program (desktop/ internals; drive them through
// AppKitWorld).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/World.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "platform/Application.hpp"
#include "platform/Menu.hpp"
#include "platform/Notifications.hpp"
#include "platform/StatusItem.hpp"
#include "platform/Updater.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/Window.hpp"

namespace vespane::desktop {

class ProgramAppKit;

// A window of the program's own process. It enters the world the first time it is shown and
// keeps its window number from then on; closing orders it out.
class KitWindow : public vespane::Window {
 public:
  KitWindow(ProgramAppKit& kit, Rect contentRect, std::uint64_t styleMask);

  Rect contentRect() const override;
  std::uint64_t styleMask() const override { return styleMask_; }
  std::string title() const override { return title_; }
  void setTitle(std::string title) override;
  bool isReleasedWhenClosed() const override { return releasedWhenClosed_; }
  void setReleasedWhenClosed(bool released) override { releasedWhenClosed_ = released; }
  std::shared_ptr<View> contentView() const override { return view_; }
  void setContentView(std::shared_ptr<View> view) override { view_ = std::move(view); }
  void center() override;
  void makeKeyAndOrderFront() override;
  void close() override;
  bool isVisible() const override;
  bool isKeyWindow() const override;

  WindowHandle handle() const { return handle_; }
  Rect frame() const { return {origin_, {size_.width, size_.height + kTitleBarHeight}}; }

  static constexpr double kTitleBarHeight = 28;

 private:
  ProgramAppKit& kit_;
  Point origin_;  // of the frame, title bar included
  Size size_;     // of the content
  std::uint64_t styleMask_;
  std::string title_;
  // AppKit's default; the world keeps a closed window either way, as nothing of the program
  // reaches a released one.
  bool releasedWhenClosed_ = true;
  std::shared_ptr<View> view_;
  WindowHandle handle_ = 0;
  bool visible_ = false;
};

class KitApplication;
class KitStatusBar;
class KitAlerts;
class KitOpenPanels;
class KitWindows;
class KitLoginItem;
class KitSoftwareUpdate;

class KitNotifications : public NotificationCenter {
 public:
  explicit KitNotifications(ProgramAppKit& kit) : kit_(kit) {}
  ObserverToken addObserver(const std::string& name, std::function<void()> callback) override;
  void removeObserver(ObserverToken token) override;
  void post(const std::string& name);

 private:
  ProgramAppKit& kit_;
  ObserverToken next_ = 1;
  std::map<ObserverToken, std::pair<std::string, std::function<void()>>> observers_;
};

class ProgramAppKit {
 public:
  ProgramAppKit(AppKitWorld& kit, AppHandle app, UserDefaults* defaults);
  ~ProgramAppKit();

  void fill(System& system);
  bool alive() const;
  World& world() { return kit.world(); }
  bool isActive();
  // The program comes to the front; its did-become-active notification goes out when it was
  // not in front before.
  void activate();
  void postDidBecomeActive();
  KitWindow* windowWithHandle(WindowHandle handle);
  KitWindow* windowFor(const vespane::Window& window);
  // A window was ordered out: the key window passes to the front-most shown one.
  void windowOrderedOut(const KitWindow& window);
  void record(Happening::Kind kind);

  AppKitWorld& kit;
  const AppHandle app;
  UserDefaults* const defaults;

  // Declared before the state below so they outlive it: a window's content may still call
  // them while it is torn down.
  std::unique_ptr<KitNotifications> notifications;
  std::unique_ptr<KitApplication> application;
  std::unique_ptr<KitStatusBar> statusBar;
  std::unique_ptr<KitAlerts> alerts;
  std::unique_ptr<KitOpenPanels> openPanels;
  std::unique_ptr<KitWindows> windowFactory;
  std::unique_ptr<KitLoginItem> loginItem;
  std::unique_ptr<KitSoftwareUpdate> softwareUpdate;

  ActivationPolicy policy = ActivationPolicy::regular;
  MenuRef mainMenu;
  ApplicationDelegate* delegate = nullptr;
  std::shared_ptr<StatusItem> statusItem;
  bool updaterStarted = false;
  std::vector<std::shared_ptr<KitWindow>> windows;  // in order of creation
  KitWindow* key = nullptr;
};

}  // namespace vespane::desktop
