#include <cmath>
#include <limits>

#include "monitor/CloseMonitor.hpp"
#include "platform/Screens.hpp"
#include "platform/WindowServer.hpp"

// The window server's view of an application's windows. Nothing is cached; an absent result
// means the list (or the screens) could not be had and is never the same as 0. A field of one
// entry that is missing or of another type only fails that entry's test.

namespace vespane {

namespace {

constexpr std::uint32_t kOnScreenList =
    kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements;     // 0x11
constexpr std::uint32_t kAllSpacesList = kCGWindowListExcludeDesktopElements;  // 0x10
constexpr double kScreenSizedFraction = 0.95;

// A number that reads exactly as a 64-bit integer (an integral real does too).
std::optional<std::int64_t> readInteger(const Value* value) {
  if (!value) return std::nullopt;
  if (const std::int64_t* i = value->asInteger()) return *i;
  if (const double* d = value->asReal()) {
    if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -9.2e18 && *d <= 9.2e18) {
      return static_cast<std::int64_t>(*d);
    }
  }
  return std::nullopt;
}

std::optional<double> readDouble(const Value* value) {
  if (!value) return std::nullopt;
  return value->asNumber();
}

std::optional<std::uint32_t> readWindowNumber(const Value& entry) {
  std::optional<std::int64_t> n = readInteger(entry.find("kCGWindowNumber"));
  if (!n || *n < 0 || *n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// The window list as the server answered it, when it is an array of dictionaries. The answer
// shares its entries; holding it keeps them alive without copying one.
std::optional<Value> windowList(WindowServer& server, std::uint32_t options) {
  std::optional<Value> list = server.copyWindowInfo(options, kCGNullWindowID);
  if (!list) return std::nullopt;
  const Array* entries = list->asArray();
  if (!entries) return std::nullopt;
  for (const Value& entry : *entries) {
    if (!entry.asDictionary()) return std::nullopt;
  }
  return list;
}

bool ownedAtNormalLayer(const Value& entry, std::int32_t pid) {
  std::optional<std::int64_t> owner = readInteger(entry.find("kCGWindowOwnerPID"));
  if (!owner || *owner != static_cast<std::int64_t>(pid)) return false;
  std::optional<std::int64_t> layer = readInteger(entry.find("kCGWindowLayer"));
  return layer && *layer == 0;
}

// Both dimensions against the same screen; NaN compares false and so never passes.
bool fillsSomeScreen(double width, double height, const std::vector<Size>& screens) {
  for (const Size& screen : screens) {
    if (kScreenSizedFraction * screen.width <= width &&
        kScreenSizedFraction * screen.height <= height) {
      return true;
    }
  }
  return false;
}

bool isScreenSized(const Value& entry, std::int32_t pid, const std::vector<Size>& screens) {
  if (!ownedAtNormalLayer(entry, pid)) return false;
  std::optional<double> alpha = readDouble(entry.find("kCGWindowAlpha"));
  if (!alpha || !(*alpha > 0)) return false;
  const Value* bounds = entry.find("kCGWindowBounds");
  if (!bounds) return false;
  std::optional<double> width = readDouble(bounds->find("Width"));
  std::optional<double> height = readDouble(bounds->find("Height"));
  if (!width || !height) return false;
  return fillsSomeScreen(*width, *height, screens);
}

// Hands each screen-sized window of `pid`, front to back, to `visit` until it returns false.
// False when the list or the screens could not be had.
template <typename Visit>
bool visitScreenSized(const System& system, std::int32_t pid, std::uint32_t options, Visit visit) {
  const std::optional<Value> list = windowList(*system.windowServer, options);
  if (!list) return false;
  std::vector<Size> screens;
  for (const Rect& frame : system.screens->screenFrames()) screens.push_back(frame.size);
  if (screens.empty()) return false;
  for (const Value& entry : *list->asArray()) {
    if (isScreenSized(entry, pid, screens) && !visit(entry)) break;
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> CloseMonitor::visibleWindowCount(std::int32_t pid) {
  const std::optional<Value> list = windowList(*system_.windowServer, kOnScreenList);
  if (!list) return std::nullopt;
  std::int64_t count = 0;
  for (const Value& entry : *list->asArray()) {
    if (ownedAtNormalLayer(entry, pid)) ++count;
  }
  return count;
}

std::optional<std::vector<Value>> CloseMonitor::screenSizedWindows(std::int32_t pid,
                                                                   std::uint32_t options) {
  std::vector<Value> kept;
  const bool listed = visitScreenSized(system_, pid, options, [&](const Value& entry) {
    kept.push_back(entry);
    return true;
  });
  if (!listed) return std::nullopt;
  return kept;
}

std::optional<std::uint32_t> CloseMonitor::screenSizedWindowID(std::int32_t pid) {
  // The foremost one only: a later window is not a stand-in for an unreadable first.
  std::optional<std::uint32_t> front;
  visitScreenSized(system_, pid, kOnScreenList, [&](const Value& entry) {
    front = readWindowNumber(entry);
    return false;
  });
  return front;
}

std::optional<std::int64_t> CloseMonitor::screenSizedWindowCount(std::int32_t pid,
                                                                 std::uint32_t excluding) {
  std::vector<std::uint32_t> numbers;
  // A window that cannot be told apart from the closing one makes the count unknowable.
  bool unreadable = false;
  const bool listed = visitScreenSized(system_, pid, kAllSpacesList, [&](const Value& entry) {
    std::optional<std::uint32_t> n = readWindowNumber(entry);
    if (!n) {
      unreadable = true;
      return false;
    }
    numbers.push_back(*n);
    return true;
  });
  if (!listed || unreadable) return std::nullopt;
  return CloseDecision::otherWindowCount(numbers, excluding);
}

namespace CloseDecision {

std::optional<std::int64_t> otherWindowCount(const std::optional<std::vector<std::uint32_t>>& ids,
                                             std::optional<std::uint32_t> excluding) {
  if (!ids || !excluding) return std::nullopt;
  std::int64_t count = 0;
  for (std::uint32_t id : *ids) {
    if (id != *excluding) ++count;
  }
  return count;
}

bool shouldQuitAfterFullScreenClose(std::optional<std::int64_t> remainingStandardWindowCount,
                                    std::optional<std::int64_t> remainingVisibleWindowCount,
                                    std::optional<std::int64_t> remainingScreenSizedWindowCount) {
  // An absent count means the census failed; that never permits a quit.
  return remainingStandardWindowCount == 0 && remainingVisibleWindowCount == 0 &&
         remainingScreenSizedWindowCount == 0;
}

}  // namespace CloseDecision

}  // namespace vespane
