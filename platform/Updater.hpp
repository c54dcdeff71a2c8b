#pragma once

#include <memory>

namespace vespane {

// The updater of the software-update framework: the one setting the program touches.
class Updater {
 public:
  virtual ~Updater() = default;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
};

// The framework's standard updater controller, owned by whoever creates it.
class UpdaterController {
 public:
  virtual ~UpdaterController() = default;
  // The check-for-updates action (sent without a sender). What the check shows is the
  // framework's own; nothing comes back to the caller.
  virtual void checkForUpdates() = 0;
  virtual Updater& updater() = 0;
};

class SoftwareUpdate {
 public:
  virtual ~SoftwareUpdate() = default;
  // A standard controller without updater or user-interface delegates; with `startingUpdater`
  // its updater starts at once.
  virtual std::shared_ptr<UpdaterController> makeStandardUpdaterController(
      bool startingUpdater) = 0;
};

}  // namespace vespane
