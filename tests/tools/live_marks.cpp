// For the live window's test: plays a scenario in virtual time and prints where the picture of
// its end draws each thing ("NAME X Y W H", world points, tab-separated; a status-menu row
// with its title after), so the test knows which pixels to click without reading them off a
// screenshot. With --open-panel, as the open panel shows over that end while a person picks.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <variant>

#include "host/FileContent.hpp"
#include "picture/HitMap.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"

int main(int argc, char** argv) {
  const bool openPanel = argc == 3 && std::string(argv[2]) == "--open-panel";
  if (argc != 2 && !openPanel) {
    std::cerr << "usage: live_marks FILE.vsc [--open-panel]\n";
    return 2;
  }
  auto content = vespane::host::FileContent::read(argv[1]);
  if (!content.bytes) return 2;
  auto parsed = vespane::scenario::parseScenario(argv[1], *content.bytes);
  if (!std::holds_alternative<vespane::scenario::Scenario>(parsed)) return 2;
  std::ostringstream transcript;
  vespane::scenario::RunOptions options;
  options.out = &transcript;
  if (const char* bundle = std::getenv("VESPANE_BUNDLE_DIR")) options.resources = bundle;
  vespane::scenario::Runner runner(options);
  for (const auto& c : std::get<vespane::scenario::Scenario>(parsed).commands) runner.play(c);
  if (openPanel) runner.showOpenPanel();
  const auto scene = runner.scene();
  const auto map = vespane::picture::HitMap::of(scene);
  for (const auto& m : map.marks()) {
    std::printf("%s\t%.0f\t%.0f\t%.0f\t%.0f", m.name().c_str(), m.frame.origin.x, m.frame.origin.y,
                m.frame.size.width, m.frame.size.height);
    if (m.kind == vespane::picture::Mark::Kind::menuRow && scene.moment.statusMenu) {
      const auto index = static_cast<std::size_t>(m.index);
      if (index < scene.moment.statusMenu->size())
        std::printf("\t%s", (*scene.moment.statusMenu)[index].title.c_str());
    }
    std::printf("\n");
  }
  return 0;
}
