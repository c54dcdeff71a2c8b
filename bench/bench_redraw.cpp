// The live window's redraw: the scene read from the world and painted on a raster, for a world
// of two screens and twenty windows with the program's menu open. A frame at 60 Hz has 16 ms.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <variant>

#include "picture/Picture.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

namespace {

std::string world(bool menu) {
  std::string script = "screen 1440x900\nscreen 1920x1080\n";
  for (int i = 0; i < 20; ++i) {
    const std::string app = "A" + std::to_string(i % 5);
    if (i < 5) script += "app " + app + "\n";
    const int x = (i % 10) * 120 + (i >= 10 ? 1500 : 40);
    script += "window w" + std::to_string(i) + " " + app + " frame=" + std::to_string(x) + "," +
              std::to_string(60 + (i % 7) * 50) + ",640,420\n";
  }
  script += "permission accessibility on\nlaunch\nmenu choose menu.exceptions\n";
  if (menu) script += "menu\n";
  return script;
}

void BM_Redraw(benchmark::State& state) {
  std::ostringstream out;
  vespane::scenario::RunOptions options;
  options.out = &out;
  vespane::scenario::Runner runner(options);
  auto parsed = vespane::scenario::parseScenario("bench.vsc", world(state.range(0) != 0));
  for (const auto& c : std::get<vespane::scenario::Scenario>(parsed).commands) runner.play(c);
  // As the live window does: the scene read again, drawn on the raster of the redraw before.
  auto picture = vespane::picture::Picture::draw(runner.scene());
  for (auto _ : state) {
    picture.redraw(runner.scene());
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_Redraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
