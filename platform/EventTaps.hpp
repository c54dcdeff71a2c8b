#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Geometry.hpp"

namespace vespane {

// CGEventType values.
using EventType = std::uint32_t;
inline constexpr EventType kCGEventLeftMouseDown = 1;
inline constexpr EventType kCGEventLeftMouseUp = 2;
inline constexpr EventType kCGEventLeftMouseDragged = 6;
inline constexpr EventType kCGEventKeyDown = 10;
inline constexpr EventType kCGEventKeyUp = 11;
inline constexpr EventType kCGEventTapDisabledByTimeout = 0xFFFFFFFE;
inline constexpr EventType kCGEventTapDisabledByUserInput = 0xFFFFFFFF;

constexpr std::uint64_t eventMaskBit(EventType t) {
  return std::uint64_t{1} << t;
}

// Modifier flags, with the NSEvent (and CGEventFlags) bit values.
inline constexpr std::uint64_t kModifierCapsLock = 0x10000;
inline constexpr std::uint64_t kModifierShift = 0x20000;
inline constexpr std::uint64_t kModifierControl = 0x40000;
inline constexpr std::uint64_t kModifierOption = 0x80000;
inline constexpr std::uint64_t kModifierCommand = 0x100000;
inline constexpr std::uint64_t kModifierNumericPad = 0x200000;
inline constexpr std::uint64_t kModifierHelp = 0x400000;
inline constexpr std::uint64_t kModifierFunction = 0x800000;

enum class TapLocation { hid, session, annotatedSession };  // kCGSessionEventTap = session
enum class TapPlacement { headInsert, tailAppend };
enum class TapOptions { defaultTap, listenOnly };  // kCGEventTapOptionDefault = defaultTap

// A CGEvent. Owned by whoever posts it; a tap callback sees it for the duration of the call.
struct Event {
  EventType type = 0;
  Point location;           // CGEventGetLocation
  std::uint64_t flags = 0;  // modifier flags
  bool isRepeat = false;    // key events: an auto-repeat of a held key
  std::string characters;   // key events: characters ignoring modifiers
  std::uint16_t keyCode = 0;
};

inline Point eventGetLocation(const Event& event) {
  return event.location;
}

// The NSEvent view of a key event (eventWithCGEvent:).
struct NSEventView {
  bool isARepeat = false;
  std::uint64_t modifierFlags = 0;
  std::optional<std::string> charactersIgnoringModifiers;
};

struct EventTapProxy {};

// CGEventTapCallBack: return the event to deliver it, or null to swallow it.
using EventTapCallBack = Event* (*)(EventTapProxy* proxy, EventType type, Event* event,
                                    void* userInfo);

// A created tap (its CFMachPort) and its run-loop source. Opaque; the service that made them
// knows what they are.
class EventTap {
 public:
  virtual ~EventTap() = default;
};
class RunLoopSource {
 public:
  virtual ~RunLoopSource() = default;
};
using EventTapRef = std::shared_ptr<EventTap>;
using RunLoopSourceRef = std::shared_ptr<RunLoopSource>;

// Event taps and their run-loop sources (CoreGraphics and CoreFoundation), and listen-event
// access. Sources are added to the main run loop in the common modes.
class EventTaps {
 public:
  virtual ~EventTaps() = default;
  // None when the permission is missing or creation fails.
  virtual EventTapRef tapCreate(TapLocation location, TapPlacement placement, TapOptions options,
                                std::uint64_t eventsOfInterest, EventTapCallBack callback,
                                void* userInfo) = 0;
  virtual void tapEnable(const EventTapRef& tap, bool enable) = 0;
  virtual RunLoopSourceRef createRunLoopSource(const EventTapRef& tap, int order) = 0;
  virtual void addSourceToMainRunLoop(const RunLoopSourceRef& source) = 0;
  virtual void removeSourceFromMainRunLoop(const RunLoopSourceRef& source) = 0;
  virtual bool preflightListenEventAccess() = 0;
  virtual bool requestListenEventAccess() = 0;
  // NSEvent eventWithCGEvent:; none when the event cannot be converted.
  virtual std::optional<NSEventView> eventWithCGEvent(const Event& event) = 0;
};

}  // namespace vespane
