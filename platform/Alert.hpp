#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vespane {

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

}  // namespace vespane
