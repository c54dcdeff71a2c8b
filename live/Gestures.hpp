#pragma once

// What a person does with the mouse and keys on the picture of the simulated Mac, told as the
// scenario lines that do the same: played through the shell, so a recording holds them as
// they ran.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "picture/Scene.hpp"
#include "platform/Geometry.hpp"
#include "scenario/Runner.hpp"

namespace vespane::live {

class Gestures {
 public:
  using Play = std::function<void(const std::string& line)>;
  Gestures(scenario::Runner& runner, Play play) : runner_(runner), play_(std::move(play)) {}

  // Points are the world's.
  void press(Point p);
  void motion(Point p);  // with the button down
  void release(Point p);
  // The wheel turned by `dy` points (down: more than 0) with the pointer at `p`: a list there
  // scrolls. False when nothing there scrolls.
  bool scroll(Point p, double dy);
  // The pointer rests at `p` with no button down; whether that shows or hides something (a
  // full-screen window's title bar shows while it rests in the top of the screen).
  bool rest(Point p);
  // The scene as the person sees it: the world's, with the lists as they scrolled them.
  picture::Scene scene();
  // A key typed with kModifier… flags; `key` is a character or a named key's word (return,
  // escape, …).
  void key(std::uint64_t modifiers, const std::string& key);

 private:
  void clickAt(Point p);
  // The open panel's answer, played before the click that runs the panel: the panel takes the
  // answer arranged for it, as in a scenario.
  void answerPanel(const std::string& answer);
  // Plays `key-window W` first when the control's window is not the program's key window.
  void inProgramWindow(std::uint32_t window);

  scenario::Runner& runner_;
  Play play_;
  std::optional<Point> down_;  // the press not played yet: it may still be a click
  bool dragging_ = false;
  bool onDock_ = false;  // the press went down on the Dock
  std::optional<Point> lastDrag_;
  // How far each window's list is scrolled (by the window's handle): the person's side only,
  // as a scroll view's position is, so nothing of it is played or recorded.
  std::map<std::uint32_t, double> scrolled_;
  std::optional<Point> resting_;
};

}  // namespace vespane::live
