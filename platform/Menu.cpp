#include "platform/Menu.hpp"

namespace vespane {

MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent)
    : title_(std::move(title)),
      action_(std::move(action)),
      keyEquivalent_(std::move(keyEquivalent)) {}

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
  std::shared_ptr<MenuItem> item(new MenuItem());
  item->separator_ = true;
  item->enabled_ = false;
  return item;
}

void MenuItem::setTitle(std::string title) {
  title_ = std::move(title);
  attributedTitle_.reset();
}

void MenuItem::setAttributedTitle(AttributedString title) {
  title_ = title.string;
  attributedTitle_ = std::move(title);
}

bool MenuItem::performAction() const {
  if (action_.empty() || target_ == nullptr) return false;
  // The action may rebuild the menu and so destroy this item: keep what the call needs.
  const std::string action = action_;
  ActionTarget* target = target_;
  target->perform(action);
  return true;
}

}  // namespace vespane
