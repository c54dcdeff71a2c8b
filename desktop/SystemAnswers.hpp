#pragma once

#include "platform/RunLoop.hpp"

namespace vespane::desktop {

enum class Grant { off, on, ask };
enum class RelaunchOutcome { newProcess, sameProcess, error };

// What the system answers the program: its permissions, whether its taps can be made, how long a
// tap callback may take, what the launcher reports for a relaunch.
struct SystemAnswers {
  bool trusted = false;
  bool secureInput = false;  // key events pass no event tap
  Grant inputMonitoring = Grant::off;
  bool tapCreateFails[2] = {false, false};  // by TapKind
  Micros tapTimeout = 1'000'000;
  RelaunchOutcome relaunch = RelaunchOutcome::newProcess;
};

}  // namespace vespane::desktop
