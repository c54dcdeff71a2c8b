#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Failure.hpp"
#include "scenario/Command.hpp"

namespace vespane::scenario {

class Session;

// What one argument or option value may be. The reader checks each kind and converts it to its
// Arg; the runner reads it back without checking again.
enum class Type {
  text,       // any text, empty too
  key,        // any text but the empty one (identifiers, URLs, defaults keys)
  catalogue,  // a key of the program's string table, or a title as shown (as `key`)
  path,       // an absolute path of the simulated Mac
  picture,    // a .png or .svg file: in a scenario inside its folder, in the shell anywhere
  word,       // one of the words the parameter lists
  time,       // seconds, exact to the microsecond
  integer,    // any 64-bit integer
  count,      // 0 and up
  index,      // 1 and up
  pid,        // 1 and up
  u32,        // a window number
  i32,        // a window layer, an AXError code
  depth,      // 1 to 32 levels
  alpha,      // 0 to 1
  screen,     // the index of an attached screen
  point,      // X,Y or W.PART
  xy,         // X,Y
  frame,      // X,Y,W,H
  size,       // WxH
  newApp,     // a handle this line makes for an application
  newWindow,  // a handle this line makes for a window
  app,        // an application's handle, or `vespane`
  userApp,    // an application's handle, not `vespane`
  window,     // a window's handle, or `exceptions`, `about`
  dockItem,   // an application's handle or `vespane` (its Dock icon), or a window's handle (its
              // tile)
  front,      // an application's handle, `vespane` or `none`
  rule,       // bundleID:ID or applicationName:NAME
  combo,      // a key combination, cmd+w
  axError,    // an AXError code, bad-type or ok
  button,     // an alert's button, 1 and up, or escape
};

// One argument: its type, how many, and the name the usage line shows (for `word`, the words
// themselves, `a|b|c`).
struct Param {
  enum class Count { one, optional, rest, restAtLeastOne };
  Type type = Type::text;
  std::string_view shown;
  Count count = Count::one;
};

// An option of a verb: `name=value`, required or not, or a set of bare words of which at most
// one may be given (`on|off`).
struct Option {
  enum class Kind { value, required, flag };
  Kind kind = Kind::value;
  std::string_view name;  // for a flag, its words
  Param value;
  std::string_view help;  // what it means, for `help VERB`
};

enum class Section { world, program, user, expect };

// What a line does to the screens the reader counts (a screen index must name one of them).
enum class Screens { same, add, remove, none };

// Plays a parsed command; gives back the failure ("expected …, got …", or why the world could
// not do it), none when it did what it says.
using Play = Outcome (*)(Session& session, const Command& command);
// A check across a line's arguments, given the number of screens attached; the error, if any.
using Check = Outcome (*)(const Command& command, int screens);

// One verb of the scenario language: everything the reader, the help and the runner need.
struct Verb {
  std::string_view name;  // one word or two ("expect log", "menu choose")
  std::vector<Param> args;
  std::vector<Option> options;
  Section section = Section::world;
  std::string_view help;
  // One line using it, which parses after the lines of kExampleSetting: `help VERB` shows it
  // and the language reference carries it.
  std::string_view example;
  Play play = nullptr;
  Check check = nullptr;
  Screens screens = Screens::same;
  // A picture is taken after it when the runner writes one after each action that changes what
  // a person sees.
  bool picturedAfter = false;
  // The open menu and a shown alert stay in view after it: it changes nothing a person sees
  // (every expectation does so too).
  bool keepsMoment = false;

  // Its option named `name` (a flag's row for one of its words); null when it has none.
  const Option* option(std::string_view name) const;
  const Option* flag(std::string_view word) const;
};

// What every verb's example may rely on: two screens, an application `Notes` with a window `n1`.
inline constexpr std::string_view kExampleSetting =
    "screen 1440x900\n"
    "screen 1280x800\n"
    "app Notes bundle=com.example.Notes\n"
    "window n1 Notes\n";

// The language, one row per verb.
const std::vector<Verb>& grammar();
const Verb* findVerb(std::string_view name);
// True when some verb starts with `word` followed by a second word.
bool isVerbPrefix(std::string_view word);
// "app H [pid=N] …", from the row.
std::string usage(const Verb& verb);
// The usage line, what the verb does, each option with its meaning, and the example.
std::string verbDetail(const Verb& verb);
// An option's written form: `pid=N`, `[on|off]`.
std::string optionForm(const Option& option);
// The name a usage line shows for a parameter.
std::string placeholder(const Param& param);

}  // namespace vespane::scenario
