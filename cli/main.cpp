// The vespane command: one subcommand per file, dispatched from here.
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/DemoCommand.hpp"
#include "cli/RulesCommand.hpp"
#include "cli/RunCommand.hpp"
#include "cli/Shell.hpp"
#include "formats/QuotedText.hpp"
#include "scenario/Parser.hpp"
#include "vespane/BuildInfo.hpp"

namespace {

// A standard descriptor the command was started without is held by /dev/null, read-only, before
// anything opens a file: otherwise the next pipe or file would take its number (a shell without
// standard input read its own wake-up pipe for ever). Reading it ends at once, and writing to it
// fails as writing to a closed descriptor does.
void holdStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

// What the command printed must have reached its standard output: a full disk or a closed
// descriptor is a failure, not a success nobody saw.
int checkOutput(int status) {
  errno = 0;
  std::cout.flush();
  int error = errno;
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good();
  if (written) return status;
  if (error == 0) error = errno != 0 ? errno : EIO;
  std::cerr << "vespane: cannot write the output: " << std::strerror(error) << "\n";
  return status != 0 ? status : 1;
}

// A file named on the command line, which the command may make but not its folder: an empty name
// or one in a folder that is not there is refused before anything is done.
const CLI::Validator kFileInAFolder(
    [](std::string& path) -> std::string {
      if (path.empty()) return "an empty file name";
      const std::filesystem::path folder = std::filesystem::path(path).parent_path();
      std::error_code ec;
      if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return "the folder " + folder.string() + " does not exist";
      return {};
    },
    "", "a file in a folder that exists");

// A folder to write pictures into, made when missing (with the folders on the way, as for an
// output folder): one that cannot be made or written is refused before anything plays.
const CLI::Validator kFolderToWriteIn(
    [](std::string& path) -> std::string {
      if (path.empty()) return "an empty folder name";
      std::error_code ec;
      std::filesystem::create_directories(path, ec);
      if (ec) return "cannot make the folder " + path + ": " + ec.message();
      if (!std::filesystem::is_directory(path, ec)) return path + " is not a folder";
      if (access(path.c_str(), W_OK | X_OK) != 0)
        return "cannot write in " + path + ": " + std::strerror(errno);
      return {};
    },
    "DIR", "a folder to write in");

}  // namespace

int main(int argc, char** argv) {
  holdStandardDescriptors();
  // Past a file-size limit a write fails with EFBIG, which every writer reports and cleans up
  // after; the signal would end the process with a part of the file written.
  std::signal(SIGXFSZ, SIG_IGN);
  CLI::App app{"Vespane quits an application when its last window is closed.", "vespane"};
  // Every error the command writes starts with its name, CLI11's own as well.
  app.failure_message([](const CLI::App*, const CLI::Error& e) {
    return "vespane: " + std::string(e.what()) + " (see vespane --help)\n";
  });
  app.set_version_flag("--version", std::string("vespane ") + vespane::kVespaneVersion);
  app.require_subcommand(0, 1);

  CLI::App* rules = app.add_subcommand("rules", "List, add or remove exception rules");
  std::string defaultsPath;
  rules->add_option("--defaults", defaultsPath, "Defaults file to use instead of the program's")
      ->check(kFileInAFolder);
  rules->require_subcommand(0, 1);
  std::string ruleID;
  CLI::App* add = rules->add_subcommand("add", "Add a rule: bundleID:ID or applicationName:NAME");
  add->add_option("ID", ruleID, "The rule's id")->required();
  add->fallthrough();
  CLI::App* remove = rules->add_subcommand("remove", "Remove a rule by its id");
  remove->add_option("ID", ruleID, "The rule's id")->required();
  remove->fallthrough();
  CLI::App* list = rules->add_subcommand("list", "List the rules (as with no subcommand)");
  list->fallthrough();
  CLI::App* reset = rules->add_subcommand(
      "reset", "Store the built-in rules, keeping what was stored in a file beside the defaults");
  reset->fallthrough();

  CLI::App* run = app.add_subcommand("run", "Play scenario files in virtual time and check them");
  std::vector<std::string> runFiles;
  bool runQuiet = false;
  run->add_option("FILE", runFiles, "Scenario files (.vsc)")->required();
  run->add_flag("--quiet", runQuiet, "Print failed expectations only");
  std::string runPictures;
  run->add_option("--pictures", runPictures,
                  "Write a picture of the screens after each menu, view, click and key line into "
                  "DIR (FILE-LINE-VERB.png); `picture` lines write there too")
      ->option_text("DIR")
      ->check(kFolderToWriteIn);

  CLI::App* demo = app.add_subcommand("demo", "Watch Vespane at work on a simulated Mac");
  bool demoFast = false;
  demo->add_flag("--fast", demoFast, "Play it in virtual time, without waiting");
  std::string demoPictures;
  demo->add_option("--pictures", demoPictures,
                   "Write a picture of the screens after each step into DIR (demo-01.png, …)")
      ->option_text("DIR")
      ->check(kFolderToWriteIn);

  CLI::App* shell = app.add_subcommand("shell", "Drive a simulated Mac by hand, in real time");
  std::string shellFile, shellDefaults;
  bool shellMemory = false;
  shell->add_option("FILE", shellFile, "A scenario to play first");
  auto* shellDefaultsOption =
      shell
          ->add_option("--defaults", shellDefaults, "Defaults file to use instead of the program's")
          ->check(kFileInAFolder);
  shell->add_flag("--memory", shellMemory, "Keep the defaults in memory only")
      ->excludes(shellDefaultsOption);
  vespane::ShellOptions shellOptions;
  std::string shellRecord;
  shell->add_option("--record", shellRecord, "Write the session to FILE as a scenario as it goes")
      ->check(kFileInAFolder);
  shell->add_flag("--window", shellOptions.window,
                  "Show the simulated Mac in a window too: click and type at it");
  shell
      ->add_option("--command-key", shellOptions.commandKey,
                   "In the window, the key that stands for Command besides Super")
      ->check(CLI::IsMember({"ctrl", "alt"}));

  CLI::App* help = app.add_subcommand(
      "help", "Show this list, a subcommand's usage, or a scenario verb's usage and example");
  std::vector<std::string> helpWords;  // a two-word verb is two words
  help->add_option("TOPIC", helpWords, "A subcommand, a scenario verb, or all (every verb)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version are printed here: a failure to write them is the command's too.
    const int status = app.exit(e);
    return status == 0 ? checkOutput(0) : 2;  // usage errors are status 2
  }

  if (help->parsed()) {
    std::string helpTopic;
    for (const auto& word : helpWords) helpTopic += (helpTopic.empty() ? "" : " ") + word;
    if (helpTopic.empty()) {
      // The command's own list (app.help() would show the help subcommand's, it being chosen).
      std::cout << app.get_formatter()->make_help(&app, "vespane", CLI::AppFormatMode::Normal)
                << "\nThe verbs of a scenario, and of the shell:\n"
                << vespane::scenario::verbHelp();
      return checkOutput(0);
    }
    for (CLI::App* sub : {rules, run, demo, shell})
      if (sub->get_name() == helpTopic) {
        std::cout << sub->help("vespane");
        return checkOutput(0);
      }
    if (auto text = vespane::scenario::verbHelp(helpTopic)) {
      std::cout << *text;
      return checkOutput(0);
    }
    std::cerr << "vespane: no subcommand or verb " << vespane::formats::shownQuoted(helpTopic)
              << " (vespane help lists them)\n";
    return 2;
  }

  if (rules->parsed()) {
    using Action = vespane::RulesRequest::Action;
    vespane::RulesRequest request;
    if (add->parsed()) request.action = Action::add;
    if (remove->parsed()) request.action = Action::remove;
    if (reset->parsed()) request.action = Action::reset;
    request.id = ruleID;
    if (rules->count("--defaults") > 0) request.defaultsPath = defaultsPath;
    return checkOutput(vespane::runRulesCommand(request, std::cout, std::cerr));
  }
  if (shell->parsed()) {
    if (shell->count("FILE") > 0) shellOptions.file = shellFile;
    if (shell->count("--defaults") > 0) shellOptions.defaults = shellDefaults;
    if (shell->count("--record") > 0) shellOptions.record = shellRecord;
    shellOptions.memory = shellMemory;
    return vespane::Shell(shellOptions).run();
  }
  if (demo->parsed())
    return checkOutput(vespane::runDemoCommand(demoFast, demoPictures, std::cout));
  if (run->parsed())
    return checkOutput(
        vespane::runRunCommand(runFiles, runQuiet, runPictures, std::cout, std::cerr));
  std::cout << app.help();
  return checkOutput(0);
}
