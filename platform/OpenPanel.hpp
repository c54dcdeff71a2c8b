#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Alert.hpp"

namespace vespane {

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

}  // namespace vespane
