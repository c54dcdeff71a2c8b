#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bundle.hpp"
#include "platform/EventTaps.hpp"
#include "platform/Geometry.hpp"

namespace vespane {

class Menu;
class View;

// Whoever receives menu and timer actions by selector name: the one dispatch table of an
// object (NSObject's perform: for a selector without arguments).
class ActionTarget {
 public:
  virtual ~ActionTarget() = default;
  virtual void perform(const std::string& selector) = 0;
};

// NSMenuDelegate: only the callback the program uses.
class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  // Runs just before the menu shows its items; the items may be rebuilt here.
  virtual void menuWillOpen(Menu& menu) = 0;
};

// NSColor, the named system colours the program uses.
enum class Color { labelColor, disabledControlTextColor };

// NSAttributedString with the only attribute the program sets.
struct AttributedString {
  std::string string;
  std::optional<Color> foregroundColor;
  friend bool operator==(const AttributedString&, const AttributedString&) = default;
};

// NSControlStateValue.
enum class ControlState : int { off = 0, on = 1 };

// NSMenuItem. A plain object: whoever shows the menu reads it. The target is held without
// ownership, as in AppKit; it must outlive the item or be cleared.
class MenuItem {
 public:
  // `action` is a selector name; empty means no action.
  MenuItem(std::string title, std::string action, std::string keyEquivalent);
  static std::shared_ptr<MenuItem> separatorItem();

  bool isSeparatorItem() const { return separator_; }

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // Setting an attributed title also sets the plain title to its text; setting the plain
  // title drops the attributed one.
  const std::optional<AttributedString>& attributedTitle() const { return attributedTitle_; }
  void setAttributedTitle(AttributedString title);

  const std::string& action() const { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }
  ActionTarget* target() const { return target_; }
  void setTarget(ActionTarget* target) { target_ = target; }

  ControlState state() const { return state_; }
  void setState(ControlState state) { state_ = state; }
  // Menus here never auto-enable: the flag is what the program set (autoenablesItems off).
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  const std::string& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
  // Modifier flags with the kModifier… values; Command by default, as in AppKit.
  std::uint64_t keyEquivalentModifierMask() const { return modifierMask_; }
  void setKeyEquivalentModifierMask(std::uint64_t mask) { modifierMask_ = mask; }

  const std::shared_ptr<Menu>& submenu() const { return submenu_; }
  void setSubmenu(std::shared_ptr<Menu> submenu) { submenu_ = std::move(submenu); }

  // Sends the action to the target. False when there is no action or no target: an action
  // without a target goes up the responder chain, which the caller walks.
  bool performAction() const;

 private:
  MenuItem() = default;

  std::string title_;
  std::optional<AttributedString> attributedTitle_;
  std::string action_;
  ActionTarget* target_ = nullptr;
  ControlState state_ = ControlState::off;
  bool enabled_ = true;
  std::string keyEquivalent_;
  std::uint64_t modifierMask_ = kModifierCommand;
  std::shared_ptr<Menu> submenu_;
  bool separator_ = false;
};

using MenuItemRef = std::shared_ptr<MenuItem>;

// NSMenu. The delegate is held without ownership.
class Menu {
 public:
  explicit Menu(std::string title = "") : title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  const std::vector<MenuItemRef>& items() const { return items_; }
  void addItem(MenuItemRef item) { items_.push_back(std::move(item)); }
  void removeAllItems() { items_.clear(); }

  MenuDelegate* delegate() const { return delegate_; }
  void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }

 private:
  std::string title_;
  std::vector<MenuItemRef> items_;
  MenuDelegate* delegate_ = nullptr;
};

using MenuRef = std::shared_ptr<Menu>;

// NSStatusBarButton: what the program sets on it.
class StatusButton {
 public:
  const std::optional<Image>& image() const { return image_; }
  void setImage(std::optional<Image> image) { image_ = std::move(image); }
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string toolTip) { toolTip_ = std::move(toolTip); }

 private:
  std::optional<Image> image_;
  std::string toolTip_;
};

// NSVariableStatusItemLength.
inline constexpr double kVariableStatusItemLength = -1;

// NSStatusItem. A click on its button opens its menu: the menu delegate's menuWillOpen runs
// first, then the rows are shown.
class StatusItem {
 public:
  explicit StatusItem(double length) : length_(length) {}
  double length() const { return length_; }
  StatusButton& button() { return button_; }
  const StatusButton& button() const { return button_; }
  const MenuRef& menu() const { return menu_; }
  void setMenu(MenuRef menu) { menu_ = std::move(menu); }

 private:
  double length_;
  StatusButton button_;
  MenuRef menu_;
};

// NSStatusBar.systemStatusBar.
class StatusBar {
 public:
  virtual ~StatusBar() = default;
  // The item stays in the bar for as long as the process runs.
  virtual std::shared_ptr<StatusItem> statusItem(double length) = 0;
};

// NSModalResponse values.
using ModalResponse = std::int64_t;
inline constexpr ModalResponse kModalResponseCancel = 0;
inline constexpr ModalResponse kModalResponseOK = 1;
// The first button of an alert answers 1000, the second 1001, and so on.
inline constexpr ModalResponse kAlertFirstButtonReturn = 1000;
inline constexpr ModalResponse kAlertSecondButtonReturn = 1001;

// NSAlert. An alert without buttons shows one default "OK" button.
class Alert {
 public:
  virtual ~Alert() = default;
  std::string messageText;
  std::string informativeText;
  void addButton(std::string title) { buttons_.push_back(std::move(title)); }
  const std::vector<std::string>& buttons() const { return buttons_; }
  // Blocks the caller until the alert is answered; kAlertFirstButtonReturn + index.
  virtual ModalResponse runModal() = 0;

 private:
  std::vector<std::string> buttons_;
};

class Alerts {
 public:
  virtual ~Alerts() = default;
  virtual std::unique_ptr<Alert> makeAlert() = 0;
};

// UTType, the content types the program names.
enum class ContentType { applicationBundle };

// NSOpenPanel. The fields start at AppKit's defaults.
class OpenPanel {
 public:
  virtual ~OpenPanel() = default;
  std::vector<ContentType> allowedContentTypes;  // empty: any file
  bool canChooseDirectories = false;
  bool canChooseFiles = true;
  bool allowsMultipleSelection = false;
  std::optional<std::string> directoryURL;  // the starting directory, a path
  std::string message;
  // Blocks until the person chooses or cancels: kModalResponseOK or kModalResponseCancel.
  virtual ModalResponse runModal() = 0;
  // The chosen location after OK; none after a cancel.
  virtual std::optional<std::string> url() const = 0;
};

class OpenPanels {
 public:
  virtual ~OpenPanels() = default;
  virtual std::unique_ptr<OpenPanel> makeOpenPanel() = 0;
};

// NSWindowStyleMask bits.
inline constexpr std::uint64_t kWindowStyleTitled = 1;
inline constexpr std::uint64_t kWindowStyleClosable = 2;
inline constexpr std::uint64_t kWindowStyleMiniaturizable = 4;
inline constexpr std::uint64_t kWindowStyleResizable = 8;

enum class BackingStore { buffered };

// NSWindow. Closing a window whose releasedWhenClosed is off only hides it; the object and its
// content live on and the next makeKeyAndOrderFront shows them again.
class Window {
 public:
  virtual ~Window() = default;
  virtual Rect contentRect() const = 0;
  virtual std::uint64_t styleMask() const = 0;
  virtual std::string title() const = 0;
  virtual void setTitle(std::string title) = 0;
  virtual bool isReleasedWhenClosed() const = 0;
  virtual void setReleasedWhenClosed(bool released) = 0;
  // The hosted content (NSHostingView of a declarative view); none until set.
  virtual std::shared_ptr<View> contentView() const = 0;
  virtual void setContentView(std::shared_ptr<View> view) = 0;
  // Centres the window on the main screen.
  virtual void center() = 0;
  // Shows the window in front of the program's other windows and makes it the key window.
  virtual void makeKeyAndOrderFront() = 0;
  virtual void close() = 0;
  virtual bool isVisible() const = 0;
  virtual bool isKeyWindow() const = 0;
};

class Windows {
 public:
  virtual ~Windows() = default;
  // A new window, not yet shown.
  virtual std::shared_ptr<Window> makeWindow(Rect contentRect, std::uint64_t styleMask,
                                             BackingStore backing, bool defer) = 0;
};

// NSApplicationDelegate: only the callback the program uses.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching() = 0;
};

enum class ActivationPolicy { regular, accessory, prohibited };

// NSApplication.sharedApplication of one process.
class Application {
 public:
  virtual ~Application() = default;
  virtual ActivationPolicy activationPolicy() const = 0;
  virtual void setActivationPolicy(ActivationPolicy policy) = 0;
  virtual MenuRef mainMenu() const = 0;
  virtual void setMainMenu(MenuRef menu) = 0;
  // Held without ownership: the caller keeps the delegate alive while the process runs.
  virtual ApplicationDelegate* delegate() const = 0;
  virtual void setDelegate(ApplicationDelegate* delegate) = 0;
  // Finishes launching (the delegate's applicationDidFinishLaunching) and hands the process to
  // its event loop. On the simulated desktop the world drives the loop, so this returns once
  // launching has finished; the process lives on until it terminates.
  virtual void run() = 0;
  // Ends the process: its timers, queued work and event taps go with it. Nothing the program
  // does after this call has any effect on the world.
  virtual void terminate() = 0;
  // Brings the program to the front, ignoring other applications.
  virtual void activateIgnoringOtherApps() = 0;
  virtual bool isActive() const = 0;
};

}  // namespace vespane
