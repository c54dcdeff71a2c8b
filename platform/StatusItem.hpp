#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Bundle.hpp"
#include "platform/Menu.hpp"

namespace vespane {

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

}  // namespace vespane
