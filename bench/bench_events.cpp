// Cost per line of a long scenario run, and what the run keeps of its past.
//
// Plays `app aN` / `window wN aN` / `click wN.title` / `quit aM` through the scenario runner in
// virtual time, quiet, with the program running and watching the clicks: one live application
// at a time (M = N), or about forty (M = N - 39). An event is one played line. Lines are read
// in chunks outside the timed part; the time is that of playing them.
//
// Counters:
//   ns_per_event  the time per played line; flat across the sizes when no step of the runner or
//                 the world grows with what came before
//   kept          what the world still holds after the run: happenings + log records + running
//                 processes + open windows. Bounded by the live objects, not by the events.
//   happenings, log_records, processes, windows: its parts

#include <benchmark/benchmark.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "bench/DiscardedOutput.hpp"
#include "desktop/Desktop.hpp"
#include "desktop/World.hpp"
#include "host/MemoryLogSink.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

namespace vespane::scenario {
namespace {

// The lines of one run, made and read a chunk at a time, so the run is never all in memory.
class Lines {
 public:
  Lines(std::size_t events, std::size_t live) : events_(events), live_(live) {}

  // The set-up lines first, then the next `count` events or a few more (an application's lines
  // stay together); empty at the end.
  const std::vector<Command>& next(std::size_t count) {
    chunk_.clear();
    if (number_ == 0) {
      for (const char* text : {"screen 1440x900", "permission accessibility on",
                               "permission input-monitoring on", "launch"})
        add(text);  // kSetUpLines
    }
    for (const std::size_t end = made_ + count; made_ < end && made_ < events_; ++app_) {
      const std::string n = std::to_string(app_);
      add("app a" + n);
      add("window w" + n + " a" + n);
      add("click w" + n + ".title");
      // In the shape with several live applications, the first ones stay until it is full.
      if (app_ + 1 >= live_) add("quit a" + std::to_string(app_ + 1 - live_));
    }
    return chunk_;
  }

  std::size_t events() const { return made_; }

 private:
  // An event, but for the set-up lines.
  void add(const std::string& text) {
    if (number_ >= kSetUpLines) ++made_;
    chunk_.push_back(std::move(*parser_.parseLine(text, ++number_).command));
  }

  static constexpr int kSetUpLines = 4;

  Parser parser_{"events.vsc"};
  std::vector<Command> chunk_;
  const std::size_t events_;
  const std::size_t live_;
  std::size_t made_ = 0;
  std::size_t app_ = 0;
  int number_ = 0;
};

void BM_LongRun(benchmark::State& state) {
  const auto events = static_cast<std::size_t>(state.range(0));
  const auto live = static_cast<std::size_t>(state.range(1));
  bench::DiscardedOutput out;
  double seconds = 0;
  std::size_t played = 0;
  for (auto _ : state) {
    RunOptions options;
    options.quiet = true;
    options.out = &out;
    Runner runner(options);
    Lines lines(events, live);
    double run = 0;
    Outcome failure;
    while (!failure) {
      const auto& chunk = lines.next(1000);
      if (chunk.empty()) break;
      const auto start = std::chrono::steady_clock::now();
      for (const auto& command : chunk) {
        failure = runner.play(command);
        if (failure) break;
      }
      run += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (failure) {
      state.SkipWithError(failure->text.c_str());
      break;
    }
    state.SetIterationTime(run);
    seconds += run;
    played += lines.events();
    auto& desktop = runner.desktop();
    const auto happenings = static_cast<double>(desktop.journal().happenings().size());
    const auto records = static_cast<double>(desktop.log().count());
    const auto processes = static_cast<double>(desktop.processes().processCount());
    const auto windows = static_cast<double>(desktop.windows().windowCount());
    state.counters["happenings"] = happenings;
    state.counters["log_records"] = records;
    state.counters["processes"] = processes;
    state.counters["windows"] = windows;
    state.counters["kept"] = happenings + records + processes + windows;
  }
  state.counters["ns_per_event"] = seconds * 1e9 / static_cast<double>(played);
}
BENCHMARK(BM_LongRun)
    ->ArgNames({"events", "live"})
    ->ArgsProduct({{10'000, 40'000, 160'000}, {1, 40}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vespane::scenario

BENCHMARK_MAIN();
