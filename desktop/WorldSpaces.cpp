// Screens and Spaces: which Space each screen shows, how Spaces are made and numbered, what a
// detach does with a screen's Spaces, and what a switch of Spaces brings to the front.

#include <algorithm>

#include "desktop/World.hpp"

namespace vespane::desktop {

void World::attachScreen(Size size, std::optional<Point> at) {
  Point origin;
  const Display* last = nullptr;
  for (const Display& d : displays_)
    if (d.frame) last = &d;
  if (at) {
    origin = *at;
  } else if (last) {
    origin = {last->frame->origin.x + last->frame->size.width, last->frame->origin.y};
  }
  if (!displays_.front().frame) {
    comeBack(Rect{origin, size});
    return;
  }
  const int space = makeSpace(displays_.size(), 0, 0);
  displays_.push_back(Display{.frame = Rect{origin, size}, .current = space});
}

void World::detachAllScreens() {
  // Nothing moves yet: with no screen to go to, every window keeps its Space until one is back.
  for (Display& d : displays_) {
    if (d.frame) d.lastFrame = *d.frame;
    d.frame.reset();
  }
}

void World::comeBack(const Rect& screen) {
  // The new screen takes the old first screen's Spaces as they were, each window laid on it as
  // it lay on the old one; then the other screens' Spaces come as detaching each would.
  Display& first = displays_.front();
  first.frame = screen;
  for (auto& [handle, w] : windows_)
    if (displayOf(w.space) == 0) layOnto(w, first.lastFrame, screen);
  for (std::size_t display = 1; display < displays_.size(); ++display)
    foldDisplay(display, 0, displays_[display].lastFrame);
  displays_.resize(1);
}

Status World::detachScreen(std::size_t index) {
  std::size_t attached = 0;
  for (const Display& d : displays_) attached += d.frame.has_value();
  if (index >= attached) return Refusal{"there is no screen " + std::to_string(index)};
  if (attached == 1) {
    detachAllScreens();
    return Done{};
  }
  // With two screens or more, every display is attached: the index is the display's.
  const std::size_t gone = index;
  foldDisplay(gone, gone == 0 ? 1 : 0, *displays_[gone].frame);
  displays_.erase(displays_.begin() + static_cast<std::ptrdiff_t>(gone));
  for (auto& [number, space] : spaces_)
    if (space.display > gone) --space.display;
  return Done{};
}

void World::foldDisplay(std::size_t gone, std::size_t onto, const Rect& from) {
  const Rect screen = displays_[onto].frame.value_or(from);
  const int shown = desktopShown(gone);
  const int merged = desktopShown(onto);
  // Which focused windows were on screen: those that a detach takes off screen are replaced.
  std::vector<AppHandle> focusedOnScreen;
  for (const auto& [handle, p] : processes_) {
    const SimWindow* f = window(p.focused);
    if (f && isOnScreen(*f)) focusedOnScreen.push_back(handle);
  }
  std::vector<int> numbers;
  for (const auto& [number, space] : spaces_)
    if (space.display == gone) numbers.push_back(number);
  for (int number : numbers) {
    const Space space = spaces_.at(number);
    int to = number;
    if (number == shown) {
      to = merged;
    } else if (space.fullScreenWindow) {
      // In the order of the old Spaces' numbers, since `numbers` is sorted.
      to = makeSpace(onto, space.fullScreenWindow, 0);
    } else {
      spaces_.at(number).display = onto;
    }
    if (to != number) spaces_.erase(number);
    for (auto& [handle, w] : windows_) {
      if (w.space != number) continue;
      w.space = to;
      layOnto(w, from, screen);
    }
  }
  for (AppHandle app : focusedOnScreen) {
    SimProcess& p = processes_.at(app);
    const SimWindow* f = window(p.focused);
    if (!f || !isOnScreen(*f)) refocus(p);
  }
}

void World::layOnto(SimWindow& w, const Rect& from, const Rect& screen) {
  const auto own = spaces_.find(w.space);
  if (own != spaces_.end() && own->second.fullScreenWindow == w.handle) {
    const Rect frame = fullScreenFrame(w, screen);
    if (w.toolbarStrip)
      w.toolbarStrip->frame =
          Rect{screen.origin, {screen.size.width, frame.origin.y - screen.origin.y}};
    placeAt(w, frame);
  } else {
    Rect frame{{screen.origin.x + w.frame.origin.x - from.origin.x,
                screen.origin.y + w.frame.origin.y - from.origin.y},
               w.frame.size};
    // A window that would pass the screen's right or bottom edge ends at it.
    const double right = screen.origin.x + screen.size.width;
    const double bottom = screen.origin.y + screen.size.height;
    if (frame.origin.x + frame.size.width > right) frame.origin.x = right - frame.size.width;
    if (frame.origin.y + frame.size.height > bottom) frame.origin.y = bottom - frame.size.height;
    placeAt(w, frame);
  }
}

std::vector<Rect> World::screenFrames() const {
  std::vector<Rect> frames;
  for (const Display& d : displays_)
    if (d.frame) frames.push_back(*d.frame);
  return frames;
}

int World::currentSpace(std::size_t screen) const {
  return screen < displays_.size() ? displays_[screen].current : 0;
}

std::size_t World::displayOf(int space) const {
  auto it = spaces_.find(space);
  return it == spaces_.end() ? 0 : it->second.display;
}

int World::makeSpace(std::size_t display, WindowHandle fullScreenWindow, int previous) {
  int number = 1;
  for (int used : usedSpaces_) {
    if (used != number) break;
    ++number;
  }
  makeDesktopSpace(number, display);
  spaces_.at(number).fullScreenWindow = fullScreenWindow;
  spaces_.at(number).previous = previous;
  return number;
}

void World::makeDesktopSpace(int space, std::size_t display) {
  usedSpaces_.insert(space);
  spaces_.emplace(space, Space{.display = display});
}

int World::lowestDesktopSpace(std::size_t display) const {
  for (const auto& [number, space] : spaces_)
    if (space.display == display && !space.fullScreenWindow) return number;
  return 0;
}

int World::desktopShown(std::size_t display) const {
  int number = displays_[display].current;
  // Each full-screen Space was made after the one it names as previous, so this ends.
  for (auto it = spaces_.find(number); it != spaces_.end() && it->second.fullScreenWindow;
       it = spaces_.find(number)) {
    number = it->second.previous;
    auto before = spaces_.find(number);
    if (before == spaces_.end() || before->second.display != display)
      return lowestDesktopSpace(display);
  }
  return spaces_.count(number) ? number : lowestDesktopSpace(display);
}

Refusal World::noSpace(int space) const {
  if (usedSpaces_.count(space)) return Refusal{"Space " + std::to_string(space) + " has gone"};
  return Refusal{"there is no Space " + std::to_string(space)};
}

Status World::showSpace(int space) {
  if (!spaces_.count(space)) return noSpace(space);
  const std::size_t display = displayOf(space);
  if (displays_[display].current == space) return Done{};
  displays_[display].current = space;
  frontAfterSwitch(display);
  return Done{};
}

bool World::countsForActivation(const SimWindow& w) {
  return w.layer == 0 && w.params.kind != WindowKind::floating;
}

void World::frontAfterSwitch(std::size_t display) {
  const Space& shown = spaces_.at(displays_[display].current);
  const SimWindow* front = nullptr;
  for (const SimWindow* w : windowsFrontToBack()) {
    if (displayOf(w->space) == display && countsForActivation(*w) && isOnScreen(*w)) {
      front = w;
      break;
    }
  }
  // A full-screen Space belongs to its window's application, whatever else lies on it.
  if (const SimWindow* full = window(shown.fullScreenWindow);
      full && (!front || front->app != full->app))
    front = full;
  if (!front) {
    frontmost_.reset();
    return;
  }
  SimProcess* p = mutableProcess(front->app);
  if (!p) return;
  frontmost_ = p->handle;
  p->hidden = false;
  p->focused = front->handle;
}

void World::leaveSpace(const SimWindow& w) {
  auto it = spaces_.find(w.space);
  if (it == spaces_.end() || it->second.fullScreenWindow != w.handle) return;
  const Space gone = it->second;
  spaces_.erase(it);
  Display& display = displays_[gone.display];
  if (display.current == w.space) {
    const bool previousThere =
        spaces_.count(gone.previous) && displayOf(gone.previous) == gone.display;
    display.current = previousThere ? gone.previous : lowestDesktopSpace(gone.display);
  }
  // Whatever else was on the full-screen Space (a dialog of its window) stays on that screen.
  const int stay = desktopShown(gone.display);
  for (auto& [handle, other] : windows_) {
    if (handle != w.handle && other.space == w.space) other.space = stay;
  }
}

}  // namespace vespane::desktop
