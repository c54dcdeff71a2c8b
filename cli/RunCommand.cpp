#include "cli/RunCommand.hpp"

#include <atomic>
#include <csignal>

#include "cli/Interrupts.hpp"
#include "host/FileContent.hpp"
#include "scenario/Runner.hpp"

namespace vespane {

int runRunCommand(const std::vector<std::string>& files, bool quiet, const std::string& pictures,
                  std::ostream& out, std::ostream& err) {
  // Ctrl-C, a hang-up or SIGTERM ends the run before the next line, through the runners' usual
  // end, so that no scenario's sandbox is left behind. Set up before the world starts a thread.
  std::atomic<bool> stop{false};
  Interrupts signals({SIGINT, SIGHUP, SIGTERM}, [&](int) { stop = true; });
  // A file that is a FIFO without a writer (a scenario, a window list) is given up on as well.
  host::FileContent::Interruption fifoWaits(signals.fd(), [&] {
    signals.take(0);
    return signals.last() != 0;  // set before the pipe is written, unlike `stop`
  });
  scenario::RunOptions options;
  options.quiet = quiet;
  options.pictures = pictures;
  options.picturesEachAction = !pictures.empty();
  options.stop = &stop;
  const int status = scenario::runScenarioFiles(files, options, out, err);
  return stop ? 128 + signals.last() : status;
}

}  // namespace vespane
