#pragma once

// The simulated Mac in a GTK 4 window, clicked and typed at by a person while the shell's
// prompt goes on in the terminal. One thread runs both: the world is single-threaded, so the
// window serves its events while the shell waits for input (poll below), and what the person
// does there is played as scenario lines through the shell.

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Failure.hpp"
#include "scenario/Runner.hpp"

namespace vespane::live {

class LiveWindow {
 public:
  struct Options {
    std::string commandKey = "ctrl";  // besides Super: "ctrl" or "alt"
    // Called when the window's display goes away (an X server ended), just before the process
    // ends with status 1: no window can be served again, and GTK would end it without a word.
    // The last chance to say why and to leave nothing behind; it must not return to GTK.
    std::function<void()> displayLost;
  };
  using Play = std::function<void(const std::string& line)>;
  LiveWindow(scenario::Runner& runner, Options options, Play play);
  ~LiveWindow();
  LiveWindow(const LiveWindow&) = delete;
  LiveWindow& operator=(const LiveWindow&) = delete;

  // Whether there is a display to open a window on; the failure when there is none. Asked before
  // anything is played, so that a shell that cannot show its window changes nothing.
  static Outcome connect();
  // Opens the window (once; again does nothing); a failure when there is no display to open it
  // on.
  Outcome open();
  // As poll(2), serving the window until a descriptor is ready, the timeout passes or the
  // person has done something there (then 0 may come back early); what they did is played
  // before it returns.
  int poll(pollfd* fds, nfds_t count, int timeoutMs);
  // Draws the world again when it looks different; nothing at all when it does not. The window
  // takes the screens' size, one pixel a point when that fits on the display.
  void refresh();
  // Words for the status line (an alert waiting for an answer); empty: the keys' legend.
  void setHint(const std::string& hint);
  bool closed() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vespane::live
