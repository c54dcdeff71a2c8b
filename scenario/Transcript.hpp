#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "desktop/Happening.hpp"
#include "platform/RunLoop.hpp"

namespace vespane::scenario {

class Session;

// What a run prints: one line per happening, each after the clock's time in seconds with three
// decimals; failures always, everything else unless quiet.
class Transcript {
 public:
  Transcript(std::ostream& out, bool quiet) : out_(out), quiet_(quiet) {}

  void line(Micros time, const std::string& text);
  // A line and an indented block under it (menus, window contents).
  void block(Micros time, const std::string& title, const std::string& body);
  void failure(Micros time, const std::string& text);
  // Plain words between the transcript lines, without a time.
  void narration(const std::string& text);
  bool quiet() const { return quiet_; }

 private:
  std::ostream& out_;
  bool quiet_;
};

// The transcript's words for a happening; none for those it leaves out (windows and
// applications the scenario itself made, key-up events).
std::optional<std::string> describe(const desktop::Happening& h, const Session& s);

}  // namespace vespane::scenario
