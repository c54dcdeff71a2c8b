/*
 * Turns the demo command's arguments into scenario run options, prints a banner, and maps the
 * playback result to an exit code.
 */
#include "cli/DemoCommand.hpp"

#include <ostream>

#include "scenario/Demo.hpp"

namespace vespane {

int runDemoCommand(bool fast, const std::string& pictures, std::ostream& out) {
  scenario::RunOptions options;
  options.mode = fast ? host::Scheduler::Mode::virtualTime : host::Scheduler::Mode::realTime;
  options.out = &out;
  options.pictures = pictures;
  // Goes out before playDemo, which gets the same stream, so the banner precedes the transcript.
  out << "Vespane demo: a simulated Mac, played " << (fast ? "at once" : "in real time")
      << ". Times are seconds since it began.\n";
  return scenario::playDemo(options) ? 0 : 1;
}

}  // namespace vespane
