#include "cli/RunCommand.hpp"

#include "scenario/Runner.hpp"

namespace vespane {

int runRunCommand(const std::vector<std::string>& files, bool quiet, const std::string& pictures,
                  std::ostream& out, std::ostream& err) {
  scenario::RunOptions options;
  options.quiet = quiet;
  options.pictures = pictures;
  options.picturesEachAction = !pictures.empty();
  return scenario::runScenarioFiles(files, options, out, err);
}

}  // namespace vespane
