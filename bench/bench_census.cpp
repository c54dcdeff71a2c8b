// Cost of the window census, which runs inside the tap callbacks' decisions and in every check.
//
// Each query is measured twice over the same window list: once against the simulated world,
// which builds the list afresh on every call (as the window server does), and once against a
// prepared list built once and handed back as it is, so what remains is the monitor's own work.
// Reported per call: entry (time per window-list entry) and allocs (heap allocations, counted
// by the replaced global operator new below). On the prepared list the census copies no entry and
// builds no key: what it allocates does not grow with the list, except the numbers of the
// asked-about application's screen-sized windows, kept for the count. screenSizedWindowID stops at
// the foremost screen-sized window, here the list's first entry, so its time per entry is the
// list's check alone.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "desktop/Desktop.hpp"
#include "monitor/CloseMonitor.hpp"
#include "platform/WindowServer.hpp"

namespace {
std::atomic<std::int64_t> allocations{0};
}  // namespace

// Kept out of line: inlined into its callers, GCC takes the free() for a mismatch with new.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
  std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace vespane {
namespace {

// Hands back the lists it was given, whatever is asked: the answer of a window server that took
// no time to make it.
class PreparedWindowServer : public WindowServer {
 public:
  PreparedWindowServer(Value onScreen, Value all) : onScreen_(onScreen), all_(all) {}
  std::optional<Value> copyWindowInfo(std::uint32_t options, std::uint32_t) override {
    return (options & kCGWindowListOptionOnScreenOnly) != 0 ? onScreen_ : all_;
  }

 private:
  Value onScreen_;
  Value all_;
};

// One 1440x900 screen, the program's process, and a window list of `entries` windows spread
// over 20 processes; the one asked about owns every 20th, a quarter of those screen-sized.
struct CensusWorld {
  desktop::Desktop desktop;
  std::unique_ptr<PreparedWindowServer> prepared;
  std::shared_ptr<CloseMonitor> monitor;
  std::int32_t pid = 0;
  std::uint32_t closing = 0;

  CensusWorld(int entries, bool usePrepared) {
    desktop.spaces().attachScreen({1440, 900});
    desktop.launchProgramProcess();
    const int owners = 20;
    std::vector<desktop::AppHandle> apps;
    for (int i = 0; i < owners; ++i) {
      desktop::AppParams params;
      params.name = "App" + std::to_string(i);
      apps.push_back(*desktop.launchApp(params));
    }
    pid = desktop.processes().pid(apps[0]);
    for (int i = 0; i < entries; ++i) {
      desktop::WindowParams params;
      const bool big = (i / owners) % 4 == 0;
      params.frame = big ? Rect{{0, 0}, {1440, 900}} : Rect{{10, 10}, {300, 200}};
      desktop::WindowHandle h = *desktop.windows().openWindow(apps[i % owners], params);
      if (i == 0) closing = desktop.windows().windowNumber(h);
    }
    System system = desktop.programSystem();
    if (usePrepared) {
      WindowServer& world = *system.windowServer;
      prepared = std::make_unique<PreparedWindowServer>(
          *world.copyWindowInfo(
              kCGWindowListOptionOnScreenOnly | kCGWindowListExcludeDesktopElements,
              kCGNullWindowID),
          *world.copyWindowInfo(kCGWindowListExcludeDesktopElements, kCGNullWindowID));
      system.windowServer = prepared.get();
    }
    monitor = CloseMonitor::create(system);
  }
  ~CensusWorld() { monitor.reset(); }
};

template <typename Query>
void runCensus(benchmark::State& state, Query query) {
  const auto entries = state.range(0);
  CensusWorld w(static_cast<int>(entries), state.range(1) != 0);
  state.SetLabel(state.range(1) != 0 ? "prepared list" : "world");
  if (!query(*w.monitor, w)) {
    state.SkipWithError("the census found nothing");
    return;
  }
  const std::int64_t before = allocations.load(std::memory_order_relaxed);
  for (auto _ : state) {
    auto result = query(*w.monitor, w);
    benchmark::DoNotOptimize(result);
  }
  const auto made = allocations.load(std::memory_order_relaxed) - before;
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  state.counters["entry"] = benchmark::Counter(
      static_cast<double>(entries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

// Lengths 100, 1,000 and 10,000; second argument 0 for the world, 1 for the prepared list.
void lengths(benchmark::internal::Benchmark* b) {
  for (int prepared : {0, 1}) {
    for (int entries : {100, 1000, 10000}) b->Args({entries, prepared});
  }
}
BENCHMARK(BM_VisibleWindowCount)->Apply(lengths);
BENCHMARK(BM_ScreenSizedWindowID)->Apply(lengths);
BENCHMARK(BM_ScreenSizedWindowCount)->Apply(lengths);

}  // namespace
}  // namespace vespane

BENCHMARK_MAIN();
