#pragma once

#include "platform/Menu.hpp"

namespace vespane {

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
