// The live window's redraw: the scene read from the world and painted on a raster, for a world
// of two screens and twenty windows with the exceptions window shown. A frame at 60 Hz has
// 16 ms. BM_Redraw paints the whole picture (with the program's menu open, and without);
// BM_ClickThatClosesAWindow plays a click on one window's close button and paints what it
// changed, as the live window does after a click.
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

// The world above on a runner whose transcript goes nowhere; `parser` goes on knowing its
// handles, for the lines a benchmark plays afterwards.
struct BenchWorld {
  std::ostringstream out;
  vespane::scenario::Runner runner;
  vespane::scenario::Parser parser{"bench.vsc"};

  explicit BenchWorld(bool menu) : runner(optionsTo(out)) {
    std::istringstream lines(world(menu));
    int number = 0;
    for (std::string line; std::getline(lines, line);)
      if (auto parsed = parser.parseLine(line, ++number); parsed.command)
        runner.play(*parsed.command);
  }

  static vespane::scenario::RunOptions optionsTo(std::ostream& out) {
    vespane::scenario::RunOptions options;
    options.out = &out;
    return options;
  }
};

void BM_Redraw(benchmark::State& state) {
  BenchWorld world(state.range(0) != 0);
  auto& runner = world.runner;
  // As the live window did: the scene read again, drawn whole on the raster of the one before.
  auto picture = vespane::picture::Picture::draw(runner.scene());
  for (auto _ : state) {
    picture.redraw(runner.scene());
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_Redraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ClickThatClosesAWindow(benchmark::State& state) {
  BenchWorld world(false);
  auto& runner = world.runner;
  auto& parser = world.parser;
  auto picture = vespane::picture::Picture::draw(runner.scene());
  int number = 1000;
  for (auto _ : state) {
    // One of the twenty opened again where the last one closed (not timed), then closed by a
    // click on its red button and the picture brought up to date.
    state.PauseTiming();
    const std::string window = "c" + std::to_string(number);
    auto opened = parser.parseLine("window " + window + " A0 frame=300,200,640,420", ++number);
    runner.play(*opened.command);
    auto click = parser.parseLine("click " + window + ".close", ++number);
    picture.update(runner.scene());
    state.ResumeTiming();
    runner.play(*click.command);
    benchmark::DoNotOptimize(picture.update(runner.scene()));
  }
}
BENCHMARK(BM_ClickThatClosesAWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
