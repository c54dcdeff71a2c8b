// Cost of the two tap handlers per event, in a world whose applications answer Accessibility
// queries at once: what remains is the handlers' own work plus the queries they make.
//
// Every benchmark reports ax_queries, the Accessibility queries per event, counted by a wrapper
// around the program's Accessibility service, and fails when the count differs from what the
// algorithm calls for:
//   press on the close button of a last window   10  (the hit test: 9 + one subrole per window)
//   press on window content                       5  (element at position, role, parent, role
//                                                     of the window, its close button)
//   Cmd-W on a last window                        5  (focused window, its subrole, the window
//                                                     list, full-screen flag, one subrole per
//                                                     window)
//   a key without Command, a repeated Cmd-W       0
// Quit requests and checks that the handlers post are dropped unrun, and log records go
// nowhere, so each iteration sees the same world.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "bench/CountingAccessibility.hpp"
#include "desktop/Desktop.hpp"
#include "monitor/CloseMonitor.hpp"
#include "platform/Accessibility.hpp"
#include "platform/Logger.hpp"
#include "platform/RunLoop.hpp"

namespace vespane {
namespace {

class DroppingQueue : public MainQueue {
 public:
  void async(std::function<void()>) override {}
  void asyncAfter(Micros, std::function<void()>) override {}
};

class NullSink : public LogSink {
 public:
  void write(const LogRecord&) override {}
};

// One screen, the program's process, and one application with a single standard window in
// front: the last window a click or Cmd-W would close.
struct HandlerWorld {
  desktop::Desktop desktop;
  std::unique_ptr<CountingAccessibility> ax;
  DroppingQueue queue;
  NullSink sink;
  std::shared_ptr<CloseMonitor> monitor;
  desktop::WindowHandle window = 0;

  HandlerWorld() {
    desktop.addScreen({1440, 900});
    desktop.launchProgramProcess();
    desktop.setAccessibilityTrusted(true);
    System system = desktop.programSystem();
    ax = std::make_unique<CountingAccessibility>(*system.accessibility);
    system.accessibility = ax.get();
    system.mainQueue = &queue;
    system.log = &sink;
    monitor = CloseMonitor::create(system);
    desktop::AppSpec params;
    params.name = "Notes";
    params.bundleID = "com.example.Notes";
    window = *desktop.openWindow(*desktop.launchApp(params), desktop::WindowSpec{});
    desktop.focus(window);
  }
  ~HandlerWorld() { monitor.reset(); }
};

// Runs `handler` on `event` once per iteration and checks the queries per event.
void run(benchmark::State& state, HandlerWorld& w, Event event, std::int64_t expectedQueries,
         bool expectSwallowed, Event* (CloseMonitor::*handler)(EventType, Event*)) {
  w.ax->queries = 0;
  for (auto _ : state) {
    Event* result = ((*w.monitor).*handler)(event.type, &event);
    benchmark::DoNotOptimize(result);
    if ((result == nullptr) != expectSwallowed) {
      state.SkipWithError("the handler gave another verdict");
      return;
    }
  }
  state.counters["ax_queries"] =
      benchmark::Counter(static_cast<double>(w.ax->queries), benchmark::Counter::kAvgIterations);
  if (w.ax->queries != static_cast<std::int64_t>(state.iterations()) * expectedQueries) {
    state.SkipWithError("more or fewer Accessibility queries than the algorithm calls for");
  }
}

void BM_PressOnCloseButton(benchmark::State& state) {
  HandlerWorld w;
  const Point p = *w.desktop.partPoint(w.window, desktop::WindowArea::close);
  run(state, w, Event{.type = kCGEventLeftMouseDown, .location = p}, 10, true,
      &CloseMonitor::handle);
}
BENCHMARK(BM_PressOnCloseButton);

void BM_PressOnContent(benchmark::State& state) {
  HandlerWorld w;
  const Point p = *w.desktop.partPoint(w.window, desktop::WindowArea::content);
  run(state, w, Event{.type = kCGEventLeftMouseDown, .location = p}, 5, false,
      &CloseMonitor::handle);
}
BENCHMARK(BM_PressOnContent);

void BM_CommandWOnLastWindow(benchmark::State& state) {
  HandlerWorld w;
  run(state, w, Event{.type = kCGEventKeyDown, .flags = kModifierCommand, .characters = "w"}, 5,
      false, &CloseMonitor::handleKeyboard);
  if (w.monitor->keyboardRequestID() != static_cast<std::int64_t>(state.iterations())) {
    state.SkipWithError("Cmd-W did not start a candidate every time");
  }
}
BENCHMARK(BM_CommandWOnLastWindow);

void BM_KeyWithoutCommand(benchmark::State& state) {
  HandlerWorld w;
  run(state, w, Event{.type = kCGEventKeyDown, .characters = "w"}, 0, false,
      &CloseMonitor::handleKeyboard);
}
BENCHMARK(BM_KeyWithoutCommand);

void BM_RepeatedCommandW(benchmark::State& state) {
  HandlerWorld w;
  run(state, w,
      Event{
          .type = kCGEventKeyDown, .flags = kModifierCommand, .isRepeat = true, .characters = "w"},
      0, false, &CloseMonitor::handleKeyboard);
}
BENCHMARK(BM_RepeatedCommandW);

}  // namespace
}  // namespace vespane

BENCHMARK_MAIN();
