#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "desktop/Happening.hpp"
#include "platform/EventTaps.hpp"

namespace vespane::desktop {

class World;
struct TapSource;

// Event taps and the main run loop's tap sources of one process, and its listen-event access.
class EventTapService : public EventTaps {
 public:
  EventTapService(World& world, AppHandle self) : world_(world), self_(self) {}

  EventTapRef tapCreate(TapLocation location, TapPlacement placement, TapOptions options,
                        std::uint64_t eventsOfInterest, EventTapCallBack callback,
                        void* userInfo) override;
  void tapEnable(const EventTapRef& tap, bool enable) override;
  RunLoopSourceRef createRunLoopSource(const EventTapRef& tap, int order) override;
  void addSourceToMainRunLoop(const RunLoopSourceRef& source) override;
  void removeSourceFromMainRunLoop(const RunLoopSourceRef& source) override;
  bool preflightListenEventAccess() override;
  bool requestListenEventAccess() override;
  std::optional<NSEventView> eventWithCGEvent(const Event& event) override;

  // The process ended: the run loop lets go of every source.
  void removeAllSources();

 private:
  World& world_;
  AppHandle self_;
  std::vector<std::shared_ptr<TapSource>> sources_;  // added to the main run loop
};

}  // namespace vespane::desktop
