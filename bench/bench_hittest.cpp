// Cost of the close-button hit test and of the window census, which both run inside the mouse
// tap callback while the system holds the user's click back.
//
// Every benchmark reports ax_queries: Accessibility queries per call, counted by a wrapper
// around the program's Accessibility service. A hit test on an application with N windows
// asks exactly 9 + N: element at position, role of the button, its parent, role of the
// window, its close button, its pid, the application's window list, one subrole per listed
// window, the window's full-screen flag and its subrole. The census asks none and grows
// linearly with the window list (see the reported complexity).

#include <benchmark/benchmark.h>

#include <memory>

#include "bench/CountingAccessibility.hpp"
#include "desktop/Desktop.hpp"
#include "monitor/CloseMonitor.hpp"
#include "platform/Accessibility.hpp"

namespace vespane {
namespace {

// A world with one screen, the program's process and a monitor whose Accessibility calls are
// counted.
struct BenchWorld {
  desktop::Desktop desktop;
  std::unique_ptr<CountingAccessibility> ax;
  std::shared_ptr<CloseMonitor> monitor;

  BenchWorld() {
    desktop.addScreen({1440, 900});
    desktop.launchProgramProcess();
    desktop.setAccessibilityTrusted(true);
    System system = desktop.programSystem();
    ax = std::make_unique<CountingAccessibility>(*system.accessibility);
    system.accessibility = ax.get();
    monitor = CloseMonitor::create(system);
  }
  ~BenchWorld() { monitor.reset(); }
};

void reportQueries(benchmark::State& state, const CountingAccessibility& ax) {
  state.counters["ax_queries"] =
      benchmark::Counter(static_cast<double>(ax.queries), benchmark::Counter::kAvgIterations);
}

void BM_TargetForCloseButton(benchmark::State& state) {
  const auto windows = static_cast<int>(state.range(0));
  BenchWorld w;
  desktop::AppSpec params;
  params.name = "Notes";
  auto app = *w.desktop.launchApp(params);
  for (int i = 1; i < windows; ++i) {
    *w.desktop.openWindow(app, desktop::WindowSpec{});
  }
  desktop::WindowHandle front = *w.desktop.openWindow(app, desktop::WindowSpec{});
  const Point close = *w.desktop.partPoint(front, desktop::WindowArea::close);

  w.ax->queries = 0;
  for (auto _ : state) {
    auto target = w.monitor->targetForCloseButton(close);
    benchmark::DoNotOptimize(target);
    if (!target || target->standardWindowCount != windows) {
      state.SkipWithError("the close button was not found");
      return;
    }
  }
  reportQueries(state, *w.ax);
  const auto expected = static_cast<std::int64_t>(state.iterations()) * (9 + windows);
  if (w.ax->queries != expected) state.SkipWithError("unexpected number of queries");
}
BENCHMARK(BM_TargetForCloseButton)->Arg(1)->Arg(10)->Arg(100);

// A window list of `entries` windows spread over 20 processes; the one asked about owns every
// 20th, a quarter of those screen-sized.
struct CensusWorld : BenchWorld {
  std::int32_t pid = 0;
  std::uint32_t closing = 0;

  explicit CensusWorld(int entries) {
    const int owners = 20;
    std::vector<desktop::AppHandle> apps;
    for (int i = 0; i < owners; ++i) {
      desktop::AppSpec params;
      params.name = "App" + std::to_string(i);
      apps.push_back(*desktop.launchApp(params));
    }
    pid = desktop.pid(apps[0]);
    for (int i = 0; i < entries; ++i) {
      desktop::WindowSpec params;
      const bool big = (i / owners) % 4 == 0;
      params.frame = big ? Rect{{0, 0}, {1440, 900}} : Rect{{10, 10}, {300, 200}};
      desktop::WindowHandle h = *desktop.openWindow(apps[i % owners], params);
      if (i == 0) closing = desktop.windowNumber(h);
    }
  }
};

template <typename Query>
void runCensus(benchmark::State& state, Query query) {
  CensusWorld w(static_cast<int>(state.range(0)));
  w.ax->queries = 0;
  for (auto _ : state) {
    auto result = query(*w.monitor, w);
    benchmark::DoNotOptimize(result);
  }
  reportQueries(state, *w.ax);
  state.SetComplexityN(state.range(0));
}

void BM_VisibleWindowCount(benchmark::State& state) {
  runCensus(state, [](CloseMonitor& m, CensusWorld& w) { return m.visibleWindowCount(w.pid); });
}
void BM_ScreenSizedWindowID(benchmark::State& state) {
  runCensus(state, [](CloseMonitor& m, CensusWorld& w) { return m.screenSizedWindowID(w.pid); });
}
void BM_ScreenSizedWindowCount(benchmark::State& state) {
  runCensus(state, [](CloseMonitor& m, CensusWorld& w) {
    return m.screenSizedWindowCount(w.pid, w.closing);
  });
}
BENCHMARK(BM_VisibleWindowCount)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_ScreenSizedWindowID)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ScreenSizedWindowCount)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace vespane

BENCHMARK_MAIN();
