#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventTaps.hpp"

namespace vespane {

class Menu;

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
  void removeAllItems() {
    items_.clear();
    ++removeAllCount_;
  }
  // How many times every item was removed at once: for a menu that is rebuilt whole, the
  // number of rebuilds (what an observer of NSMenuDidRemoveItemNotification can count).
  std::uint64_t removeAllCount() const { return removeAllCount_; }

  MenuDelegate* delegate() const { return delegate_; }
  void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }

 private:
  std::string title_;
  std::vector<MenuItemRef> items_;
  MenuDelegate* delegate_ = nullptr;
  std::uint64_t removeAllCount_ = 0;
};

using MenuRef = std::shared_ptr<Menu>;

}  // namespace vespane
