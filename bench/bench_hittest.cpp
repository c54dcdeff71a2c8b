// Cost of the close-button hit test, which runs inside the mouse tap callback while the system
// holds the user's click back, for an application with 1, 10 and 100 windows.
//
// Reported per call: ax_queries, the Accessibility queries the world answered (9 + N for an
// application with N windows; tests/monitor/query_counts_test.cpp holds the count to that).
// The census is measured in bench_census.

#include <benchmark/benchmark.h>

#include <memory>

#include "desktop/Desktop.hpp"
#include "monitor/CloseMonitor.hpp"

namespace vespane {
namespace {

void BM_TargetForCloseButton(benchmark::State& state) {
  const auto windows = static_cast<int>(state.range(0));
  desktop::Desktop desktop;
  desktop.spaces().attachScreen({1440, 900});
  desktop.launchProgramProcess();
  desktop.setAccessibilityTrusted(true);
  std::shared_ptr<CloseMonitor> monitor = CloseMonitor::create(desktop.programSystem());
  desktop::AppParams params;
  params.name = "Notes";
  auto app = *desktop.launchApp(params);
  for (int i = 1; i < windows; ++i) *desktop.windows().openWindow(app, desktop::WindowParams{});
  desktop::WindowHandle front = *desktop.windows().openWindow(app, desktop::WindowParams{});
  const Point close = *desktop.windows().partPoint(front, desktop::WindowArea::close);

  const std::uint64_t before = desktop.accessibilityCallCount();
  for (auto _ : state) {
    auto target = monitor->targetForCloseButton(close);
    benchmark::DoNotOptimize(target);
    if (!target || target->standardWindowCount != windows) {
      state.SkipWithError("the close button was not found");
      break;
    }
  }
  state.counters["ax_queries"] =
      benchmark::Counter(static_cast<double>(desktop.accessibilityCallCount() - before),
                         benchmark::Counter::kAvgIterations);
  monitor.reset();
}
BENCHMARK(BM_TargetForCloseButton)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
}  // namespace vespane

BENCHMARK_MAIN();
