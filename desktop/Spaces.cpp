// Screens and Spaces: which Space each screen shows, how Spaces are made and numbered, what a
// detach does with a screen's Spaces, and what a switch of Spaces brings to the front.

#include "desktop/Spaces.hpp"

#include <algorithm>

#include "desktop/World.hpp"

namespace vespane::desktop {

Spaces::Spaces(World& world) : world_(world) {
  displays_.push_back(Display{});
  makeDesktopSpace(1, 0);
}

void Spaces::attachScreen(Size size, std::optional<Point> at) {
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

void Spaces::detachAllScreens() {
  // Nothing moves yet: with no screen to go to, every window keeps its Space until one is back.
  for (Display& d : displays_) {
    if (d.frame) d.lastFrame = *d.frame;
    d.frame.reset();
  }
}

void Spaces::comeBack(const Rect& screen) {
  // The new screen takes the old first screen's Spaces as they were, each window laid on it as
  // it lay on the old one; then the other screens' Spaces come as detaching each would.
  Display& first = displays_.front();
  first.frame = screen;
  for (auto& [handle, w] : world_.windows_.all_)
    if (displayOf(w.space) == 0) world_.windows_.layOnto(w, first.lastFrame, screen);
  for (std::size_t display = 1; display < displays_.size(); ++display)
    foldDisplay(display, 0, displays_[display].lastFrame);
  displays_.resize(1);
}

Status Spaces::detachScreen(std::size_t index) {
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
  for (auto& [number, space] : all_)
    if (space.display > gone) --space.display;
  return Done{};
}

void Spaces::foldDisplay(std::size_t gone, std::size_t onto, const Rect& from) {
  const Rect screen = displays_[onto].frame.value_or(from);
  const int shown = desktopShown(gone);
  const int merged = desktopShown(onto);
  // Which focused windows were on screen: those that a detach takes off screen are replaced.
  std::vector<AppHandle> focusedOnScreen;
  for (const auto& [handle, p] : world_.processes_.all_) {
    const SimWindow* f = world_.windows_.window(p.focused);
    if (f && world_.windows_.isOnScreen(*f)) focusedOnScreen.push_back(handle);
  }
  std::vector<int> numbers;
  for (const auto& [number, space] : all_)
    if (space.display == gone) numbers.push_back(number);
  for (int number : numbers) {
    const Space space = all_.at(number);
    int to = number;
    if (number == shown) {
      to = merged;
    } else if (space.fullScreenWindow) {
      // In the order of the old Spaces' numbers, since `numbers` is sorted.
      to = makeSpace(onto, space.fullScreenWindow, 0);
    } else {
      all_.at(number).display = onto;
    }
    if (to != number) all_.erase(number);
    for (auto& [handle, w] : world_.windows_.all_) {
      if (w.space != number) continue;
      w.space = to;
      world_.windows_.layOnto(w, from, screen);
    }
  }
  for (AppHandle app : focusedOnScreen) {
    SimProcess& p = world_.processes_.all_.at(app);
    const SimWindow* f = world_.windows_.window(p.focused);
    if (!f || !world_.windows_.isOnScreen(*f)) world_.windows_.refocus(p);
  }
}

std::vector<Rect> Spaces::screenFrames() const {
  std::vector<Rect> frames;
  for (const Display& d : displays_)
    if (d.frame) frames.push_back(*d.frame);
  return frames;
}

int Spaces::current(std::size_t screen) const {
  return screen < displays_.size() ? displays_[screen].current : 0;
}

std::size_t Spaces::displayOf(int space) const {
  auto it = all_.find(space);
  return it == all_.end() ? 0 : it->second.display;
}

int Spaces::makeSpace(std::size_t display, WindowHandle fullScreenWindow, int previous) {
  int number = 1;
  for (int used : usedSpaces_) {
    if (used != number) break;
    ++number;
  }
  makeDesktopSpace(number, display);
  all_.at(number).fullScreenWindow = fullScreenWindow;
  all_.at(number).previous = previous;
  return number;
}

void Spaces::makeDesktopSpace(int space, std::size_t display) {
  usedSpaces_.insert(space);
  all_.emplace(space, Space{.display = display});
}

int Spaces::lowestDesktopSpace(std::size_t display) const {
  for (const auto& [number, space] : all_)
    if (space.display == display && !space.fullScreenWindow) return number;
  return 0;
}

int Spaces::desktopShown(std::size_t display) const {
  int number = displays_[display].current;
  // Each full-screen Space was made after the one it names as previous, so this ends.
  for (auto it = all_.find(number); it != all_.end() && it->second.fullScreenWindow;
       it = all_.find(number)) {
    number = it->second.previous;
    auto before = all_.find(number);
    if (before == all_.end() || before->second.display != display)
      return lowestDesktopSpace(display);
  }
  return all_.count(number) ? number : lowestDesktopSpace(display);
}

Refusal Spaces::noSpace(int space) const {
  if (usedSpaces_.count(space)) return Refusal{"Space " + std::to_string(space) + " has gone"};
  return Refusal{"there is no Space " + std::to_string(space)};
}

Status Spaces::show(int space) {
  if (!all_.count(space)) return noSpace(space);
  const std::size_t display = displayOf(space);
  if (displays_[display].current == space) return Done{};
  displays_[display].current = space;
  frontAfterSwitch(display);
  return Done{};
}

void Spaces::frontAfterSwitch(std::size_t display) {
  const Space& shown = all_.at(displays_[display].current);
  const SimWindow* front = nullptr;
  for (const SimWindow* w : world_.windows_.windowsFrontToBack()) {
    if (displayOf(w->space) == display && world_.windows_.countsForActivation(*w) &&
        world_.windows_.isOnScreen(*w)) {
      front = w;
      break;
    }
  }
  // A full-screen Space belongs to its window's application, whatever else lies on it.
  if (const SimWindow* full = world_.windows_.window(shown.fullScreenWindow);
      full && (!front || front->app != full->app))
    front = full;
  if (!front) {
    world_.processes_.frontmost_.reset();
    return;
  }
  SimProcess* p = world_.processes_.mutableProcess(front->app);
  if (!p) return;
  world_.processes_.frontmost_ = p->handle;
  p->hidden = false;
  p->focused = front->handle;
}

void Spaces::leave(const SimWindow& w) {
  auto it = all_.find(w.space);
  if (it == all_.end() || it->second.fullScreenWindow != w.handle) return;
  const Space gone = it->second;
  all_.erase(it);
  Display& display = displays_[gone.display];
  if (display.current == w.space) {
    const bool previousThere =
        all_.count(gone.previous) && displayOf(gone.previous) == gone.display;
    display.current = previousThere ? gone.previous : lowestDesktopSpace(gone.display);
  }
  // Whatever else was on the full-screen Space (a dialog of its window) stays on that screen.
  const int stay = desktopShown(gone.display);
  for (auto& [handle, other] : world_.windows_.all_) {
    if (handle != w.handle && other.space == w.space) other.space = stay;
  }
}

bool Spaces::isCurrent(int space) const {
  auto it = all_.find(space);
  return it != all_.end() && displays_[it->second.display].current == space;
}

void Spaces::makeCurrent(int space) {
  displays_[displayOf(space)].current = space;
}

bool Spaces::onSomeScreen(Point p) const {
  return displayAt(p).has_value();
}

std::optional<std::size_t> Spaces::displayAt(Point p) const {
  for (std::size_t i = 0; i < displays_.size(); ++i)
    if (displays_[i].frame && displays_[i].frame->contains(p)) return i;
  return std::nullopt;
}

Point Spaces::nearestScreenPoint(Point p) const {
  std::optional<Point> best;
  double bestDistance = 0;
  for (const Display& d : displays_) {
    if (!d.frame) continue;
    const Rect& f = *d.frame;
    // As the pointer stops at a screen's last row and column of points.
    const Point q{std::clamp(p.x, f.origin.x, f.origin.x + f.size.width - 1),
                  std::clamp(p.y, f.origin.y, f.origin.y + f.size.height - 1)};
    const double distance = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    if (!best || distance < bestDistance) {
      best = q;
      bestDistance = distance;
    }
  }
  return best.value_or(p);
}

}  // namespace vespane::desktop
