// Cost of the two tap handlers per event, in a world whose applications answer Accessibility
// queries at once: what remains is the handlers' own work plus the queries they make.
//
// Every benchmark reports ax_queries, the Accessibility queries per event that the world
// answered (tests/monitor/query_counts_test.cpp holds the handlers to their counts: 10 for a
// press on a last window's close button, 5 on content, 5 for Cmd-W on a last window, 0 for a
// key without Command or a repeat). Quit requests and checks that the handlers post are dropped
// unrun, and log records go nowhere, so each iteration sees the same world.

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "desktop/Desktop.hpp"
#include "monitor/CloseMonitor.hpp"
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
  DroppingQueue queue;
  NullSink sink;
  std::shared_ptr<CloseMonitor> monitor;
  desktop::WindowHandle window = 0;

  HandlerWorld() {
    desktop.spaces().attachScreen({1440, 900});
    desktop.launchProgramProcess();
    desktop.setAccessibilityTrusted(true);
    System system = desktop.programSystem();
    system.mainQueue = &queue;
    system.log = &sink;
    monitor = CloseMonitor::create(system);
    desktop::AppParams params;
    params.name = "Notes";
    params.bundleID = "com.example.Notes";
    window = *desktop.windows().openWindow(*desktop.launchApp(params), desktop::WindowParams{});
    desktop.windows().focus(window);
  }
  ~HandlerWorld() { monitor.reset(); }
};

// Runs `handler` on `event` once per iteration and reports the queries per event.
void run(benchmark::State& state, HandlerWorld& w, Event event, bool expectSwallowed,
         Event* (CloseMonitor::*handler)(EventType, Event*)) {
  const std::uint64_t before = w.desktop.accessibilityCallCount();
  for (auto _ : state) {
    Event* result = ((*w.monitor).*handler)(event.type, &event);
    benchmark::DoNotOptimize(result);
    if ((result == nullptr) != expectSwallowed) {
      state.SkipWithError("the handler gave another verdict");
      break;
    }
  }
  state.counters["ax_queries"] =
      benchmark::Counter(static_cast<double>(w.desktop.accessibilityCallCount() - before),
                         benchmark::Counter::kAvgIterations);
}

void BM_PressOnCloseButton(benchmark::State& state) {
  HandlerWorld w;
  const Point p = *w.desktop.windows().partPoint(w.window, desktop::WindowArea::close);
  run(state, w, Event{.type = kCGEventLeftMouseDown, .location = p}, true, &CloseMonitor::handle);
}
BENCHMARK(BM_PressOnCloseButton);

void BM_PressOnContent(benchmark::State& state) {
  HandlerWorld w;
  const Point p = *w.desktop.windows().partPoint(w.window, desktop::WindowArea::content);
  run(state, w, Event{.type = kCGEventLeftMouseDown, .location = p}, false, &CloseMonitor::handle);
}
BENCHMARK(BM_PressOnContent);

void BM_CommandWOnLastWindow(benchmark::State& state) {
  HandlerWorld w;
  run(state, w, Event{.type = kCGEventKeyDown, .flags = kModifierCommand, .characters = "w"}, false,
      &CloseMonitor::handleKeyboard);
  if (w.monitor->keyboardRequestID() != static_cast<std::int64_t>(state.iterations())) {
    state.SkipWithError("Cmd-W did not start a candidate every time");
  }
}
BENCHMARK(BM_CommandWOnLastWindow);

void BM_KeyWithoutCommand(benchmark::State& state) {
  HandlerWorld w;
  run(state, w, Event{.type = kCGEventKeyDown, .characters = "w"}, false,
      &CloseMonitor::handleKeyboard);
}
BENCHMARK(BM_KeyWithoutCommand);

void BM_RepeatedCommandW(benchmark::State& state) {
  HandlerWorld w;
  run(state, w,
      Event{
          .type = kCGEventKeyDown, .flags = kModifierCommand, .isRepeat = true, .characters = "w"},
      false, &CloseMonitor::handleKeyboard);
}
BENCHMARK(BM_RepeatedCommandW);

}  // namespace
}  // namespace vespane

BENCHMARK_MAIN();
