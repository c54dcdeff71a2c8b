// The exceptions window with a long rule list: a Remove (the store writes the set, the window
// sorts and builds its rows again) and a picture of the screens with the window open. Played
// through the scenario runner, as a person's `view-click` and `picture` lines are.
//
// Arguments: the number of stored rules. Each Remove takes one rule away, so the list shrinks
// by the iteration count; at 10,000 rules that is well under one per cent.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "bench/DiscardedOutput.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

namespace vespane::scenario {
namespace {

// Half bundle-identifier rules, half application names, none of them installed.
std::string rulesJson(std::int64_t count) {
  std::string json = "[";
  for (std::int64_t i = 0; i < count; ++i) {
    if (i > 0) json += ',';
    json += i % 2 == 0
                ? R"({"match":"bundleID","value":"com.example.app)" + std::to_string(i) + "\"}"
                : R"({"match":"applicationName","value":"Example App )" + std::to_string(i) + "\"}";
  }
  return json + "]";
}

// A runner with the program launched on `count` stored rules and its exceptions window open.
class OpenWindow {
 public:
  OpenWindow(std::int64_t count, const std::string& pictures) {
    RunOptions options;
    options.quiet = true;
    options.out = &out_;
    options.pictures = pictures;
    runner_ = std::make_unique<Runner>(options);
    for (const std::string& line :
         {std::string("screen 1440x900"),
          "defaults set applicationRules data '" + rulesJson(count) + "'", std::string("launch"),
          std::string("menu choose menu.exceptions")}) {
      failure = play(line);
      if (failure) return;
    }
  }

  Outcome play(const std::string& line) {
    auto parsed = parser_.parseLine(line, ++number_);
    if (!parsed.command) return Failure{"does not parse: " + line};
    return runner_->play(*parsed.command);
  }

  Runner& runner() { return *runner_; }
  Outcome failure;

 private:
  bench::DiscardedOutput out_;
  Parser parser_{"exceptions.vsc"};
  int number_ = 0;
  std::unique_ptr<Runner> runner_;
};

void BM_RemoveRow(benchmark::State& state) {
  OpenWindow window(state.range(0), "");
  if (window.failure) return state.SkipWithError(window.failure->text.c_str());
  for (auto _ : state) {
    const Outcome failure = window.play("view-click settings.remove row=1");
    if (failure) return state.SkipWithError(failure->text.c_str());
  }
}

void BM_Picture(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "vespane-bench-exceptions";
  std::filesystem::create_directories(folder);
  OpenWindow window(state.range(0), folder.string());
  if (window.failure) return state.SkipWithError(window.failure->text.c_str());
  for (auto _ : state) {
    const Outcome failure = window.runner().picture((folder / "screens.png").string());
    if (failure) return state.SkipWithError(failure->text.c_str());
  }
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_RemoveRow)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_Picture)->Arg(23)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vespane::scenario

BENCHMARK_MAIN();
