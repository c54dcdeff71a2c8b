// The exemption test runs inside the event-tap callbacks, so its cost must not grow with the
// number of rules. Compare the 23 built-in rules with 10,000.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "rules/AppRule.hpp"
#include "rules/RuleStore.hpp"

namespace vespane {
namespace {

RuleSet rulesOfSize(std::int64_t size) {
  RuleSet rules = RuleStore::builtInRules();
  for (std::int64_t i = 0; static_cast<std::int64_t>(rules.size()) < size; ++i) {
    rules.insert(AppRule(AppRule::Match::bundleID, "com.example.app" + std::to_string(i)));
    rules.insert(AppRule(AppRule::Match::applicationName, "Example App " + std::to_string(i)));
  }
  return rules;
}

// A hit on the identifier half: com.apple.Music is built in.
void BM_ExemptHit(benchmark::State& state) {
  const RuleSet rules = rulesOfSize(state.range(0));
  const std::optional<std::string> bundleID = "com.apple.Music";
  const std::optional<std::string> name = "Music";
  for (auto _ : state) benchmark::DoNotOptimize(isExemptByRules(bundleID, name, rules));
}

// A miss tests both halves; the names are near misses of built-in rules.
void BM_ExemptMiss(benchmark::State& state) {
  const RuleSet rules = rulesOfSize(state.range(0));
  const std::optional<std::string> bundleID = "com.tencent.qqmusicx";
  const std::optional<std::string> name = "QQMusic Helper";
  for (auto _ : state) benchmark::DoNotOptimize(isExemptByRules(bundleID, name, rules));
}

BENCHMARK(BM_ExemptHit)->Arg(23)->Arg(10'000);
BENCHMARK(BM_ExemptMiss)->Arg(23)->Arg(10'000);

}  // namespace
}  // namespace vespane

BENCHMARK_MAIN();
