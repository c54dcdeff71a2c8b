#pragma once

#include "scenario/Runner.hpp"

namespace vespane::scenario {

// The scenario built into the program: a short story of what it does, told in plain words
// between the transcript lines. Returns true when every expectation of the story held.
// In real time it takes about fifteen seconds; in virtual time no time at all. With a pictures
// folder in the options, a picture of the screen after each step goes there (demo-01.png, …).
bool playDemo(RunOptions options);

// The story's commands alone, as a scenario file would hold them.
std::string demoScript();

}  // namespace vespane::scenario
