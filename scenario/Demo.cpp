/*
 * Tells and plays a fixed story: one list of steps, each with a text to narrate and a piece of
 * scenario script. demoScript joins the pieces; playDemo parses the whole script first, then plays
 * its commands step by step on a single Runner. Commands are matched to steps by line number, so
 * both functions must read the same list.
 */
#include "scenario/Demo.hpp"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <variant>
#include <vector>

#include "scenario/Parser.hpp"

namespace vespane::scenario {

namespace {

struct Step {
  const char* narration;  // empty: none
  // Whole lines, each ended by a newline: joining the scripts and counting their lines both depend
  // on it.
  const char* script;
  // The step's picture is taken after this many of its lines; 0: after them all. A step whose
  // end looks like the one before it is shown at its telling moment instead.
  int pictureAfter = 0;
};

// Each step is told, then played. The waits give a person time to read; in virtual time they
// cost nothing.
const std::vector<Step>& story() {
  // Order matters, since the steps play in one world: the first makes the windows notes, inbox,
  // letter and library that later steps click or focus, and the two Mail windows that `expect
  // windows Mail 1` counts on.
  static const std::vector<Step> steps = {
      {"A Mac with one screen and five apps: Notes, TextEdit and Preview with one window "
       "each, Mail with two, and Music.",
       "screen 1440x900\n"
       "app Notes bundle=com.apple.Notes\n"
       "window notes Notes frame=80,80,700,500\n"
       "app Mail bundle=com.apple.mail\n"
       "window inbox Mail frame=200,120,800,560\n"
       "window draft Mail frame=640,300,600,420\n"
       "app TextEdit bundle=com.apple.TextEdit\n"
       "window letter TextEdit frame=300,200,640,480\n"
       "app Music bundle=com.apple.Music\n"
       "window library Music frame=120,160,900,600\n"
       "app Preview bundle=com.apple.Preview\n"
       "defaults set keyboardEnabled bool true\n"
       "permission input-monitoring on\n"
       "wait 1\n"},
      {"Vespane starts. It has not been given Accessibility access yet, so it cannot watch "
       "clicks; its menu says so.",
       "launch\n"
       "expect status status.accessibilityRequired\n"
       "menu\n"
       "wait 1.5\n"},
      {"You turn on Accessibility for Vespane in System Settings. Within a second it notices, "
       "starts a fresh copy of itself and the old one quits.",
       "permission accessibility on\n"
       "wait 1.2\n"
       "expect relaunched\n"
       "expect exited\n"
       "expect running vespane\n"
       "expect status status.enabled\n"
       "expect taps both\n"
       "wait 1\n"},
      {"You click the red close button on Notes' only window. Vespane holds the click back "
       "and asks Notes to quit.",
       "click notes.close\n"
       "expect swallowed\n"
       "expect log \"quit requested: source=redButton kind=standard pid=501 accepted=true\"\n"
       "expect terminated Notes\n"
       "wait 1.5\n"},
      {"Mail has two windows. Closing one of them just closes it: Mail keeps running.",
       "click inbox.close\n"
       "expect delivered\n"
       "expect running Mail\n"
       "expect windows Mail 1\n"
       "wait 1.5\n"},
      {"In TextEdit you press Cmd-W on its last window. The window closes; Vespane looks twice "
       "over the next moments, finds no window left, and asks TextEdit to quit.",
       "focus letter\n"
       "key cmd+w\n"
       "expect delivered\n"
       "wait 0.6\n"
       "expect terminated TextEdit\n"
       "wait 1\n",
       1},
      {"Music is on the exceptions list. Closing its last window leaves it running.",
       "click library.close\n"
       "expect delivered\n"
       "expect running Music\n"
       "expect windows Music 0\n"
       "wait 1.5\n"},
      {"A Preview window in full screen, on a Space of its own. You close it; Vespane watches "
       "over the next second until the window is really gone, then asks Preview to quit.",
       "window photo Preview fullscreen\n"
       "wait 1\n"
       "click photo.close\n"
       "wait 1.5\n"
       "expect terminated Preview\n",
       2},
      {"Finally, Vespane's menu in the menu bar.",
       "menu\n"
       "expect menu-row menu.enable on\n"
       "expect menu-row menu.keyboard on\n"},
  };
  return steps;
}

}  // namespace

std::string demoScript() {
  std::string text;
  for (const auto& step : story()) text += step.script;
  return text;
}

bool playDemo(RunOptions options) {
  // A mistake anywhere in the script stops the demo here, before anything is narrated or played.
  auto parsed = parseScenario("demo", demoScript());
  if (auto error = std::get_if<ParseError>(&parsed)) {
    std::cerr << error->text() << "\n";
    return false;
  }
  const auto& commands = std::get<Scenario>(parsed).commands;
  Runner runner(options);
  // next and line run on across the steps: next is the first command not yet played, line the last
  // script line of the current step.
  std::size_t next = 0;
  int line = 0;
  int number = 0;
  for (const auto& step : story()) {
    runner.narrate(step.narration);
    // The step's own lines, by their numbers in the whole script.
    std::string_view script = step.script;
    // The first step has 14 lines and the second 4, so for the second step first is 15 and line
    // becomes 18.
    const int first = line + 1;
    for (char ch : script) line += ch == '\n';
    const int pictureLine = step.pictureAfter > 0 ? first + step.pictureAfter - 1 : line;
    ++number;
    const auto takePicture = [&]() {
      if (options.pictures.empty()) return true;
      char name[32];
      std::snprintf(name, sizeof name, "demo-%02d.png", number);
      const Outcome failure =
          runner.picture((std::filesystem::path(options.pictures) / name).string());
      if (failure) std::cerr << "vespane: " << failure->text << "\n";
      return !failure;
    };
    // Stops after the step's last line and leaves the rest to the next step. A set outcome from
    // play is a failure and ends the demo before any picture. pictureLine must hold a command: a
    // blank line there would match none and give no picture.
    for (; next < commands.size() && commands[next].line <= line; ++next) {
      if (runner.play(commands[next])) return false;
      if (commands[next].line == pictureLine && !takePicture()) return false;
    }
  }
  runner.narrate("That is all. Try it yourself with `vespane shell`.");
  return true;
}

}  // namespace vespane::scenario
