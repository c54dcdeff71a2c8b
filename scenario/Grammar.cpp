/*
 * Holds the table of scenario verbs: a row gives a verb's arguments, options, help, example and
 * play function, and for some a check of rules that the types alone cannot hold. The same rows
 * serve findVerb, the usage and detail texts, and Command::has and Command::option, which compare
 * a player's requests with them. The options of applications and windows stand in tables of their
 * own, each beside the function that puts its value in the parameters, and the grammar copies its
 * option lists from there. The tables are built once and stay constant, so pointers into them
 * remain valid.
 */
#include "scenario/Grammar.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include <nlohmann/json.hpp>

#include "language/DateText.hpp"
#include "language/Handles.hpp"
#include "language/Numbers.hpp"
#include "language/ValueType.hpp"
#include "scenario/OptionRows.hpp"
#include "scenario/OptionWords.hpp"
#include "scenario/Plays.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

// The pieces a row is written with.
constexpr Param one(Type type, std::string_view shown = {}) {
  // An empty shown makes placeholder() fall back on the type, so one(Type::time) appears as S in
  // the usage line, while one(Type::key, "ATTRIBUTE") appears as ATTRIBUTE.
  return {type, shown, Param::Count::one};
}
// The list of allowed words, parted by |, goes in shown, so it serves as the placeholder in the
// usage line too. It is kept as a view: whatever text is passed must outlive the table, as
// literals and kKeyWindowWords do.
constexpr Param words(std::string_view list) {
  return {Type::word, list, Param::Count::one};
}
// The words of a table the plays read their values from.
template <const auto& table>
Param words() {
  // Takes the words from the table that gives them their values, so a word added there is allowed
  // here without a second list to keep in step.
  return words(wordList<table>());
}
// Works on its own copy of the parameter and changes only the count, so it wraps what the makers
// above return: maybe(one(Type::text, "VALUE")) may be left out and shows as [VALUE].
constexpr Param maybe(Param p) {
  p.count = Param::Count::optional;
  return p;
}
// Takes zero or more values. The row of expect list uses it, so that a line without names can ask
// for an empty list.
constexpr Param many(Param p) {
  p.count = Param::Count::rest;
  return p;
}
// Like many, but at least one value has to be there. Both print as a placeholder followed by
// "...", so the difference does not show in the usage line.
constexpr Param some(Param p) {
  p.count = Param::Count::restAtLeastOne;
  return p;
}
// An option that a line may leave out; usage puts it in brackets, as in [count=N].
constexpr Option opt(std::string_view name, Param value, std::string_view help) {
  return {Option::Kind::value, name, value, help};
}
// An option that a line must give: move has space= this way, and its usage reads move W space=N,
// without brackets.
constexpr Option need(std::string_view name, Param value, std::string_view help) {
  return {Option::Kind::required, name, value, help};
}
// The name may hold several alternatives parted by |, such as on|off; they form one option with
// one help text, and Verb::flag finds it by either word. A flag has no value, so its parameter
// stays empty.
constexpr Option flag(std::string_view list, std::string_view help) {
  return {Option::Kind::flag, list, {}, help};
}

// Checks the text of a value against the type word beside it. It uses the same readers as
// expectDefaults, namely readInteger, readNumber and readDate, so a text accepted here can be read
// there as well.
Outcome checkTypedValue(std::string_view typeWord, const std::string& value) {
  const auto type = wordValue(kValueTypes, typeWord);
  // An unknown type word is not refused here: the word parameter in the row already lists what is
  // allowed.
  if (!type) return {};
  switch (*type) {
    case ValueType::boolean:
      // Just these two spellings pass. expectDefaults relies on it, as it takes each text other
      // than "true" for false.
      if (value != "true" && value != "false")
        return Failure{"a bool value is true or false, not '" + value + "'"};
      return {};
    case ValueType::integer:
      if (!readInteger(value)) return Failure{"bad integer '" + value + "'"};
      return {};
    case ValueType::real:
      if (!readNumber(value)) return Failure{"bad number '" + value + "'"};
      return {};
    case ValueType::date:
      if (!readDate(value))
        return Failure{"a date is written 2024-05-01T12:30:15Z, not '" + value + "'"};
      return {};
    case ValueType::rules:
      // accept() answers with a bool and does not throw on bad JSON. It looks at the syntax alone:
      // 5 or {} passes here, and whether the value is an array of rules is not asked.
      if (!nlohmann::json::accept(value)) return Failure{"the rules value is not valid JSON"};
      return {};
    case ValueType::string:
    case ValueType::data:
    case ValueType::strings:
      // Any text, even an empty one, is a valid value of these three types.
      return {};
  }
  return {};
}

Outcome checkDefaultsValue(const Command& c, int) {
  // The rows defaults set and expect defaults both put KEY, TYPE and VALUE in places 0, 1 and 2,
  // so one check serves both. The number of screens that a check receives is not needed here.
  return checkTypedValue(c.text(1), c.text(2));
}

Outcome checkMainInfo(const Command& c, int) {
  // The third argument is optional in the row, so its presence has to be known before c.text(2) is
  // read.
  bool hasValue = c.args.size() > 2;
  // The table gives none an empty value, so wordValue answers with an optional inside an optional:
  // the outer one is empty for an unknown word, the inner one for none. value_or folds the two
  // into one test. So main-info CFBundleVersion none passes, and with a value after it the line is
  // refused.
  if (!wordValue(kInfoValueTypes, c.text(1)).value_or(std::nullopt)) {
    if (hasValue) return Failure{"main-info KEY none takes no value"};
    return {};
  }
  // From here on the type wants a value: main-info CFBundleVersion string alone is refused, and
  // with 42 after it the line goes on to the check of the value.
  if (!hasValue) return Failure{"main-info KEY " + c.text(1) + " needs a value"};
  // The word is looked up in kValueTypes there, not in kInfoValueTypes; one that the first table
  // lacks would pass unchecked.
  return checkTypedValue(c.text(1), c.text(2));
}

// Screens as displays come: a picture of one larger than any display would take minutes and
// gigabytes to draw.
constexpr double kSmallestScreenSide = 320, kLargestScreenSide = 8192;

Outcome checkScreen(const Command& c, int) {
  // The row's one argument is of Type::size, so the variant holds a Size; std::get would throw
  // otherwise. Both limits are allowed sizes: 320x8192 passes, 319x600 does not. The failure text
  // writes the limits out as digits, so change it together with the constants.
  const Size size = std::get<Size>(c.args[0]);
  for (double side : {size.width, size.height})
    if (side < kSmallestScreenSide || side > kLargestScreenSide)
      return Failure{"no display has that size: each side is 320 to 8192 points"};
  return {};
}

Outcome checkWindow(const Command& c, int screens) {
  // A plain window is accepted even with no screen attached; a full-screen one is refused, as it
  // has nothing to fill.
  if (c.has("fullscreen") && screens == 0) return Failure{"a full-screen window needs a screen"};
  // toolbar takes a value and is asked for with option(); fullscreen is a flag and is asked for
  // with has(). Swapping the two calls would end in refuseName, since each looks at its own kind
  // of entry in the row.
  if (c.option("toolbar") && !c.has("fullscreen"))
    return Failure{"toolbar= is for a full-screen window"};
  // Background excludes both others, and the next test excludes full screen together with
  // minimized, so at most one of the three flags gets through.
  if (c.has("background") && (c.has("fullscreen") || c.has("minimized")))
    return Failure{"a background window is neither full screen nor minimized"};
  if (c.has("fullscreen") && c.has("minimized"))
    return Failure{"a full-screen window cannot be minimized"};
  // Null when the line gives no kind, which then means the default, standard. So window n2 Notes
  // hides=no is refused, and the same line with kind=floating passes.
  const std::string* kind = c.optionText("kind");
  if (c.option("hides") && (!kind || *kind != "floating"))
    return Failure{"hides= is for a palette (kind=floating)"};
  return {};
}

// The fills of the option rows: a value of the row's type, which the reader has checked.
std::int64_t integerOf(const Arg& a) {
  // std::get throws when the argument holds another type, so a fill must use the reader that suits
  // the Type in its row: this one for pid, index, depth and the other whole numbers.
  return std::get<std::int64_t>(a);
}
const std::string& textOf(const Arg& a) {
  return std::get<std::string>(a);
}
Micros timeOf(const Arg& a) {
  return std::get<Duration>(a).micros;
}
template <const auto& table>
auto wordOf(const Arg& a) {
  // Dereferenced without a test, so the table here must hold each word that the option allows. A
  // row with words<kReopen>() and a fill that reads another table could dereference an empty
  // optional, which is undefined behaviour. The row close-key lists no by hand, and kYesNo holds
  // that word too.
  return *wordValue(table, textOf(a));
}
// A yes-or-no option written with its one word `no`.
bool notNo(const Arg& a) {
  // The rows that use this allow no as their one word, so an option that is written gives false.
  return textOf(a) != "no";
}

using desktop::AppChange;
using desktop::AppParams;
using desktop::WindowParams;

// The first function fills the parameters of a new application; the second, where there is one,
// makes the same setting for a running one. A row without the second can be given to app but not
// to app-set. The narrowing casts count on the row's Type having bounded the number. An option
// added here reaches kAppOptions by itself, and kAppSetOptions too if it has the second function.
const std::vector<AppOptionRow> kAppOptionRows = {
    {opt("pid", one(Type::pid), "its process id (default 501, 502, … in order of app lines)"),
     [](AppParams& p, const Arg& a) { p.pid = static_cast<std::int32_t>(integerOf(a)); }},
    {opt("bundle", one(Type::key, "ID|none"), "its bundle identifier (default none)"),
     [](AppParams& p, const Arg& a) {
       // The word none leaves the field as it was, and having no bundle identifier is already the
       // default.
       if (textOf(a) != "none") p.bundleID = textOf(a);
     }},
    {opt("name", one(Type::text, "TEXT|none"), "its name (default the handle)"),
     [](AppParams& p, const Arg& a) {
       // Here none has to be stored: left alone, the name would be the handle. Spelling out the
       // optional type on the second branch gives the conditional one common type.
       p.name = textOf(a) == "none" ? std::nullopt : std::optional<std::string>(textOf(a));
     }},
    {opt("path", one(Type::path), "its bundle's path (default /Applications/NAME.app)"),
     [](AppParams& p, const Arg& a) { p.path = textOf(a); }},
    {opt("quit", words<kQuitAnswers>(),
         "its answer to terminate: accept and end; stay: the request is sent but the person "
         "cancels and it stays; refuse: the request cannot be sent (default accept)"),
     [](AppParams& p, const Arg& a) { p.quit = wordOf<kQuitAnswers>(a); },
     [](AppChange& c, const Arg& a) { c.quit = wordOf<kQuitAnswers>(a); }},
    {opt("quit-delay", one(Type::time), "how long it takes to end once it accepted (default 0)"),
     [](AppParams& p, const Arg& a) { p.quitDelay = timeOf(a); },
     [](AppChange& c, const Arg& a) { c.quitDelay = timeOf(a); }},
    {opt("on-close", words<kOnClose>(),
         "what it does when asked to close a window (default close; sheet: a save sheet on it)"),
     [](AppParams& p, const Arg& a) { p.onClose = wordOf<kOnClose>(a); },
     [](AppChange& c, const Arg& a) { c.onClose = wordOf<kOnClose>(a); }},
    {opt("close-delay", one(Type::time), "how long it takes to close a window (default 0)"),
     [](AppParams& p, const Arg& a) { p.closeDelay = timeOf(a); },
     [](AppChange& c, const Arg& a) { c.closeDelay = timeOf(a); }},
    {opt("ax-latency", one(Type::time), "how long each Accessibility answer takes (default 0)"),
     [](AppParams& p, const Arg& a) { p.axLatency = timeOf(a); },
     [](AppChange& c, const Arg& a) { c.axLatency = timeOf(a); }},
    {opt("ax", words<kAxAnswers>(), "dead: it answers no Accessibility request (default ok)"),
     [](AppParams& p, const Arg& a) { p.axDead = wordOf<kAxAnswers>(a); },
     [](AppChange& c, const Arg& a) { c.axDead = wordOf<kAxAnswers>(a); }},
    {opt("reopen", words<kReopen>(),
         "what a click on its Dock icon does with no window to show: window opens a new one "
         "(default none)"),
     [](AppParams& p, const Arg& a) { p.reopen = wordOf<kReopen>(a); },
     [](AppChange& c, const Arg& a) { c.reopen = wordOf<kReopen>(a); }},
    {opt("close-key", words("no"),
         "no: its menus have no Close item, so Cmd-W and Cmd-Option-W close nothing"),
     [](AppParams& p, const Arg& a) { p.closeItem = wordOf<kYesNo>(a); },
     [](AppChange& c, const Arg& a) { c.closeItem = wordOf<kYesNo>(a); }},
};

// Copies the option out of each row and leaves the functions behind. It has to stand below
// kAppOptionRows: variables like these are initialized in the order they are written in a file,
// and from above it the loop would read a vector not yet built.
const std::vector<Option> kAppOptions = [] {
  std::vector<Option> options;
  for (const auto& row : kAppOptionRows) options.push_back(row.option);
  return options;
}();

// What `app-set` may change of a running application: its behaviour, not who it is; a Close
// item can come back.
const std::vector<Option> kAppSetOptions = [] {
  std::vector<Option> options;
  for (const auto& row : kAppOptionRows) {
    // The rows pid, bundle, name and path have no change function, so they do not become options
    // of app-set.
    if (!row.change) continue;
    options.push_back(row.option);
    // The row is pushed first and then replaced, which keeps its place in the list. At launch
    // close-key takes no alone; for a running application yes is needed too, to bring the item
    // back. The row's change function reads the word through kYesNo, not notNo, and so handles
    // both.
    if (row.option.name == "close-key")
      options.back() =
          opt("close-key", words<kYesNo>(), "whether its menus have a Close item for Cmd-W");
  }
  return options;
}();

// A fill writes just what its own option speaks of, so it leaves the other fields of the
// parameters alone. Flags carry no value, which is why their fills ignore the argument and set
// true. Which options may stand together is not judged here but in checkWindow, so a new option
// that clashes with another needs a test there.
const std::vector<WindowOptionRow> kWindowOptionRows = {
    {opt("kind", words<kWindowKinds>(),
         "what sort of window it is (default standard; floating: a palette at layer 3)"),
     [](WindowParams& p, const Arg& a) { p.kind = wordOf<kWindowKinds>(a); }},
    {opt("subrole", one(Type::text, "TEXT|none|bad"),
         "its AXSubrole instead of the kind's; none: no value; bad: a wrong type"),
     [](WindowParams& p, const Arg& a) {
       using S = WindowParams::Subrole;
       // The words none and bad have a meaning of their own here, so neither can be given as the
       // text of a subrole.
       const std::string& subrole = textOf(a);
       // The text is stored in each case, also for none and bad, so whoever reads these parameters
       // has to look at subroleMode before subrole.
       p.subroleMode = subrole == "none" ? S::none : subrole == "bad" ? S::bad : S::text;
       p.subrole = subrole;
     }},
    {opt("frame", one(Type::frame), "its frame in global points (default: placed in a cascade)"),
     [](WindowParams& p, const Arg& a) { p.frame = std::get<Rect>(a); }},
    {opt("screen", one(Type::screen),
         "its screen, from 0: that screen's current Space (default 0)"),
     [](WindowParams& p, const Arg& a) { p.screen = static_cast<int>(integerOf(a)); }},
    {flag("fullscreen", "fills its screen, on a new Space of its own"),
     [](WindowParams& p, const Arg&) { p.fullscreen = true; }},
    {opt("fullscreen-attr", words<kFullScreenAttrs>(),
         "its AXFullScreen attribute has no value, or a wrong type"),
     [](WindowParams& p, const Arg& a) { p.fullScreenAttr = wordOf<kFullScreenAttrs>(a); }},
    {opt("space", one(Type::index),
         "the Space it is on (default the current one); a number never used makes it"),
     [](WindowParams& p, const Arg& a) { p.space = static_cast<int>(integerOf(a)); }},
    {opt("layer", one(Type::i32), "its window level (default 0; 3 for floating)"),
     [](WindowParams& p, const Arg& a) { p.layer = static_cast<int>(integerOf(a)); }},
    {opt("alpha", one(Type::alpha), "its opacity in the window list (default 1)"),
     [](WindowParams& p, const Arg& a) { p.alpha = std::get<double>(a); }},
    {flag("minimized", "opens minimized"), [](WindowParams& p, const Arg&) { p.minimized = true; }},
    {flag("background", "opens behind the front application's windows, activating nothing"),
     [](WindowParams& p, const Arg&) { p.background = true; }},
    {opt("tabs", one(Type::index),
         "how many tabs it holds (default 1); Cmd-W closes the front one"),
     [](WindowParams& p, const Arg& a) { p.tabs = static_cast<int>(integerOf(a)); }},
    {opt("toolbar", one(Type::index, "H"),
         "with fullscreen: the window is its screen less the top H points, under a toolbar strip"),
     [](WindowParams& p, const Arg& a) { p.toolbar = static_cast<double>(integerOf(a)); }},
    {opt("number", one(Type::u32), "its window number (default 1001, 1002, … in order)"),
     [](WindowParams& p, const Arg& a) { p.number = static_cast<std::uint32_t>(integerOf(a)); }},
    {opt("ax", words("no"), "no: it has no Accessibility element"),
     [](WindowParams& p, const Arg& a) { p.hasAX = notNo(a); }},
    {opt("close-button", words("no"), "no: it has no close button"),
     [](WindowParams& p, const Arg& a) { p.hasCloseButton = notNo(a); }},
    {opt("minimize-button", words("no"), "no: its minimize button is disabled"),
     [](WindowParams& p, const Arg& a) { p.minimizable = notNo(a); }},
    {opt("zoom-button", words("no"), "no: its zoom button is disabled"),
     [](WindowParams& p, const Arg& a) { p.zoomable = notNo(a); }},
    {opt("title", one(Type::text), "its title (default the handle)"),
     [](WindowParams& p, const Arg& a) { p.title = textOf(a); }},
    {opt("hides", words("no"),
         "no: a palette that stays on screen while its application is not in front"),
     [](WindowParams& p, const Arg& a) { p.hides = notNo(a); }},
    {flag("close-inner", "the point of W.close hits an element inside the close button"),
     [](WindowParams& p, const Arg&) { p.closeInner = true; }},
    {opt("close-depth", one(Type::depth), "how many levels below the window the close button sits"),
     [](WindowParams& p, const Arg& a) { p.closeDepth = static_cast<int>(integerOf(a)); }},
    {opt("content-depth", one(Type::depth), "how deep the content's innermost element is"),
     [](WindowParams& p, const Arg& a) { p.contentDepth = static_cast<int>(integerOf(a)); }},
};

// Built like kAppOptions and bound to the same order: kWindowOptionRows must be initialized first.
const std::vector<Option> kWindowOptions = [] {
  std::vector<Option> options;
  for (const auto& row : kWindowOptionRows) options.push_back(row.option);
  return options;
}();

// Each entry is one flag with two opposite words, so a request for off is found through the list
// on|off. usage prints them as [on|off] [enabled|disabled] [grey|plain]. The rows expect menu-row
// and expect menu-text share them.
const std::vector<Option> kRowLook = {flag("on|off", "its check mark"),
                                      flag("enabled|disabled", "whether it can be chosen"),
                                      flag("grey|plain", "its title drawn grey or plain")};

// The program's key window, or none.
const std::string kKeyWindowWords = std::string(wordList<kProgramWindows>()) + "|none";

// Each row names its section itself; nothing in the table takes it from the verb's name, so the
// word expect in front does not by itself put a row among the expectations.
constexpr Section W = Section::world;
constexpr Section P = Section::program;
constexpr Section U = Section::user;
constexpr Section E = Section::expect;

}  // namespace

// To add a verb: a row here, its play function (Plays.hpp), its entry in the language reference
// (docs/scenario-language.md), and a line of it in the grammar's table test.
const std::vector<Verb>& grammar() {
  // Built at the first call and then shared. The rows copy kAppOptions, kWindowOptions and
  // kRowLook, so the first call must come after this file's variables are initialized; from
  // another file's static initializer it could copy empty lists. Rows without member names must
  // keep the order of Verb's members: name, arguments, options, section, help, example, play,
  // check, screens. Rows that set keepsMoment or picturedAfter name their members, and what they
  // leave out takes its default.
  static const std::vector<Verb> table = {
      // Time.
      {.name = "wait",
       .args = {one(Type::time)},
       .section = W,
       .help = "advance the clock by S seconds",
       .example = "wait 0.5",
       .play = playWait,
       .keepsMoment = true},
      // The world.
      {"screen",
       {one(Type::size)},
       {opt("at", one(Type::xy), "its top-left corner (default: right of the last screen)")},
       W,
       "attach a screen",
       "screen 1280x800 at=1440,0",
       playScreen,
       checkScreen,
       Screens::add},
      {.name = "screens none",
       .section = W,
       .help = "detach every screen",
       .example = "screens none",
       .play = playScreensNone,
       .screens = Screens::none},
      {.name = "screen-detach",
       .args = {one(Type::screen)},
       .section = W,
       .help = "detach screen N (0 = the first); the Space it shows merges into the first screen's",
       .example = "screen-detach 1",
       .play = playScreenDetach,
       .screens = Screens::remove},
      {"app",
       {one(Type::newApp)},
       kAppOptions,
       W,
       "launch an application",
       "app Mail bundle=com.apple.mail on-close=dialog",
       playApp},
      {"app-set",
       {one(Type::userApp)},
       kAppSetOptions,
       W,
       "change how a running application behaves from now on",
       "app-set Notes quit=refuse",
       playAppSet},
      {"window",
       {one(Type::newWindow), one(Type::userApp)},
       kWindowOptions,
       W,
       "open a window of an application",
       "window n2 Notes kind=dialog frame=200,150,500,300",
       playWindow,
       checkWindow},
      {"space",
       {one(Type::index)},
       {},
       W,
       "switch to Space N: the owner of its front window comes forward",
       "space 2",
       playSpace},
      {"focus",
       {one(Type::window)},
       {},
       W,
       "bring a window and its application to the front",
       "focus n1",
       playFocus},
      {"activate",
       {one(Type::app)},
       {},
       W,
       "bring an application to the front",
       "activate Notes",
       playActivate},
      {"minimize", {one(Type::window)}, {}, W, "minimize a window", "minimize n1", playMinimize},
      {"unminimize",
       {one(Type::window)},
       {},
       W,
       "restore a minimized window, as a click on its Dock tile",
       "unminimize n1",
       playUnminimize},
      {"hide", {one(Type::app)}, {}, W, "hide an application's windows", "hide Notes", playHide},
      {"unhide",
       {one(Type::app)},
       {},
       W,
       "show an application's windows",
       "unhide Notes",
       playUnhide},
      {"close",
       {one(Type::window)},
       {},
       W,
       "the application closes the window by itself",
       "close n1",
       playClose},
      {"dismiss-sheet",
       {one(Type::window)},
       {},
       W,
       "the person cancels the save sheet on a window",
       "dismiss-sheet n1",
       playDismissSheet},
      {"move",
       {one(Type::window)},
       {need("space", one(Type::index), "the Space it goes to")},
       W,
       "move a window to Space N",
       "move n1 space=2",
       playMove},
      {"dock-click",
       {one(Type::dockItem)},
       {},
       W,
       "click an application's Dock icon, or a minimized window's tile",
       "dock-click Notes",
       playDockClick},
      {"quit", {one(Type::app)}, {}, W, "the application quits by itself", "quit Notes", playQuit},
      {"ax-fault",
       {one(Type::app), one(Type::key, "ATTRIBUTE")},
       {need("error", one(Type::axError),
             "the AXError code, bad-type (a wrong type), or ok (clear)"),
        opt("count", one(Type::index), "for the next N reads only (default all)")},
       W,
       "make an application's answers for an attribute fail",
       "ax-fault Notes AXWindows error=-25204 count=2",
       playAXFault},
      {"windowlist fail",
       {},
       {opt("count", one(Type::index), "for the next N requests only (default until ok)")},
       W,
       "the window server's list is unavailable",
       "windowlist fail count=1",
       playWindowListFail},
      {"windowlist ok",
       {},
       {},
       W,
       "the window server answers again, from the world's own windows",
       "windowlist ok",
       playWindowListOk},
      {"windowlist load",
       {one(Type::key, "FILE")},
       {},
       W,
       "the window server answers with a recorded list (a property-list file)",
       "windowlist load recorded.plist",
       playWindowListLoad},
      {"window-field",
       {one(Type::window), one(Type::key), words<kFieldFaults>()},
       {},
       W,
       "spoil one key of a window's entry in the window list",
       "window-field n1 kCGWindowNumber missing",
       playWindowField},
      {"installed",
       {one(Type::key, "ID"), one(Type::path)},
       {},
       W,
       "install bundle ID at PATH",
       "installed com.example.Notes /Applications/Notes.app",
       playInstalled},
      {"uninstalled",
       {one(Type::key, "ID")},
       {},
       W,
       "bundle ID is not installed any more",
       "uninstalled com.example.Notes",
       playUninstalled},
      {"bundle",
       {one(Type::path)},
       {opt("id", one(Type::text, "ID"), "the CFBundleIdentifier of its Info.plist (default none)"),
        opt("info", words("none|bad"), "none: no Info.plist; bad: one that cannot be read")},
       W,
       "create an application bundle directory",
       "bundle /Applications/Notes.app id=com.example.Notes",
       playBundle},
      // The program.
      {"permission accessibility",
       {words<kOnOff>()},
       {},
       P,
       "the program's Accessibility trust",
       "permission accessibility on",
       playAccessibility},
      {"permission input-monitoring",
       {words<kGrants>()},
       {},
       P,
       "the program's Input Monitoring access",
       "permission input-monitoring ask",
       playInputMonitoring},
      {"secure-input",
       {words<kOnOff>()},
       {},
       P,
       "secure event input: key events reach no event tap",
       "secure-input on",
       playSecureInput},
      {"tap-create",
       {words<kTapKinds>(), words<kTapCreateAnswers>()},
       {},
       P,
       "creating that event tap fails, or works again",
       "tap-create keyboard fail",
       playTapCreate},
      {"tap-disable",
       {words<kTapKinds>(), words<kTapDisableReasons>()},
       {},
       P,
       "the system disables that event tap",
       "tap-disable mouse timeout",
       playTapDisable},
      {"tap-timeout",
       {one(Type::time)},
       {},
       P,
       "how long a tap callback may take before its tap is disabled",
       "tap-timeout 0.5",
       playTapTimeout},
      {"defaults set",
       {one(Type::key), words<kStoredValueTypes>(), one(Type::text, "VALUE")},
       {},
       P,
       "store a value in the program's defaults",
       "defaults set keyboardEnabled bool true",
       playDefaultsSet,
       checkDefaultsValue},
      {"defaults delete",
       {one(Type::key)},
       {},
       P,
       "remove a key from the defaults",
       "defaults delete keyboardEnabled",
       playDefaultsDelete},
      {"strings",
       {words("none|en|zh-Hans")},
       {flag("now", "the running program answers from the new table at once")},
       P,
       "the program's string table (now: the running program's too)",
       "strings zh-Hans now",
       playStrings},
      {"string",
       {one(Type::catalogue), one(Type::text)},
       {},
       P,
       "set one entry of the string table",
       "string menu.addCurrent \"Add %@\"",
       playString},
      {"main-info",
       {one(Type::key), words<kInfoValueTypes>(), maybe(one(Type::text, "VALUE"))},
       {},
       P,
       "set or remove a key of the program's Info.plist",
       "main-info CFBundleVersion string 42",
       playMainInfo,
       checkMainInfo},
      {"icon",
       {words("none|default")},
       {},
       P,
       "the menu bar icon is missing or present",
       "icon none",
       playIcon},
      {"updater automatic",
       {words<kOnOff>()},
       {},
       P,
       "the updater's automatic-check switch",
       "updater automatic on",
       playUpdaterAutomatic},
      {"login-item",
       {words<kLoginStatuses>()},
       {opt("fail", one(Type::text),
            "the next register or unregister fails with this description")},
       P,
       "the login item's status",
       "login-item requires-approval fail=\"Operation not permitted\"",
       playLoginItem},
      {"relaunch",
       {words<kRelaunchAnswers>()},
       {},
       P,
       "what the launcher reports when the program relaunches itself (hold: not yet)",
       "relaunch hold",
       playRelaunch},
      {"relaunch finish",
       {words<kRelaunchOutcomes>()},
       {},
       P,
       "the launcher reports the held relaunch",
       "relaunch finish new",
       playRelaunchFinish},
      {"launch",
       {},
       {opt("pid", one(Type::pid), "the program's process id (default 100)")},
       P,
       "start the program",
       "launch",
       playLaunch},
      // The user.
      {"press",
       {one(Type::point)},
       {},
       U,
       "left button down at a point or W.PART",
       "press n1.close",
       playPress},
      {"release", {one(Type::point)}, {}, U, "left button up", "release n1.close", playRelease},
      {"drag", {one(Type::point)}, {}, U, "drag the left button", "drag 400,300", playDrag},
      {.name = "click",
       .args = {one(Type::point)},
       .section = U,
       .help = "press then release",
       .example = "click n1.close",
       .play = playClick,
       .picturedAfter = true},
      {.name = "key",
       .args = {one(Type::combo)},
       .options = {flag("repeat", "an auto-repeat of a held key"),
                   flag("no-nsevent", "the event cannot become an application-level key event")},
       .section = U,
       .help = "a key down and up, like cmd+w",
       .example = "key cmd+w",
       .play = playKey,
       .picturedAfter = true},
      {.name = "menu",
       .section = U,
       .help = "open the status menu and show its rows",
       .example = "menu",
       .play = playMenu,
       .picturedAfter = true},
      {"menu choose",
       {one(Type::catalogue)},
       {},
       U,
       "choose the status menu row titled from KEY",
       "menu choose menu.keyboard",
       playMenuChoose},
      {"alert-answer",
       {one(Type::button)},
       {},
       U,
       "answer the next alert with button N, or dismiss it with Escape",
       "alert-answer 1",
       playAlertAnswer},
      {"panel-answer",
       {one(Type::path, "PATH|cancel")},
       {},
       U,
       "the next open panel chooses PATH (or cancel)",
       "panel-answer /Applications/Notes.app",
       playPanelAnswer},
      {.name = "view",
       .args = {words<kProgramWindows>()},
       .section = U,
       .help = "show that window's content",
       .example = "view exceptions",
       .play = playView,
       .picturedAfter = true},
      {"view-click",
       {one(Type::catalogue)},
       {opt("row", one(Type::index), "the button inside the Nth row of the list, from 1")},
       U,
       "click a button in the program's key window",
       "view-click settings.remove row=1",
       playViewClick},
      {"key-window",
       {words<kProgramWindows>()},
       {},
       U,
       "make that program window key",
       "key-window exceptions",
       playKeyWindow},
      {"view-toggle",
       {one(Type::catalogue)},
       {},
       U,
       "click a checkbox",
       "view-toggle about.automaticUpdates",
       playViewToggle},
      {"become-active",
       {},
       {},
       U,
       "the program becomes the active application",
       "become-active",
       playBecomeActive},
      {.name = "picture",
       .args = {one(Type::picture, "FILE.png|FILE.svg")},
       .section = U,
       .help = "write a picture of the screens as a person sees them now",
       .example = "picture desktop.png",
       .play = playPicture,
       .keepsMoment = true},
      // Expectations.
      {"expect log",
       {one(Type::text)},
       {opt("subsystem", one(Type::key, "ID"), "the logger's subsystem"),
        opt("category", one(Type::key, "NAME"), "the logger's category"),
        opt("level", words("debug|info|default|error|fault"), "the record's level")},
       E,
       "the oldest unchecked log record",
       "expect log \"quit requested: source=redButton kind=standard pid=501 accepted=true\"",
       expectLog},
      {"expect no-log",
       {},
       {},
       E,
       "every log record has been checked",
       "expect no-log",
       expectNoLog},
      {"expect running",
       {one(Type::app)},
       {},
       E,
       "the application is running",
       "expect running Notes",
       expectRunning},
      {"expect terminated",
       {one(Type::app)},
       {},
       E,
       "the application has ended",
       "expect terminated Notes",
       expectTerminated},
      {"expect windows",
       {one(Type::app), one(Type::count)},
       {},
       E,
       "its number of open windows",
       "expect windows Notes 1",
       expectWindows},
      {"expect front",
       {one(Type::front)},
       {},
       E,
       "the front-most application",
       "expect front Notes",
       expectFront},
      {"expect key-window",
       {words(kKeyWindowWords)},
       {},
       E,
       "the program's key window",
       "expect key-window exceptions",
       expectKeyWindow},
      {"expect delivered",
       {},
       {},
       E,
       "the last input reached the application",
       "expect delivered",
       expectDelivered},
      {"expect swallowed",
       {},
       {},
       E,
       "the last input was swallowed",
       "expect swallowed",
       expectSwallowed},
      {"expect menu-row",
       {one(Type::catalogue)},
       kRowLook,
       E,
       "a status menu row and its look",
       "expect menu-row menu.keyboard off enabled plain",
       expectMenuRow},
      {"expect menu-text",
       {one(Type::text)},
       kRowLook,
       E,
       "a status menu row by its shown title",
       "expect menu-text \"Open at Login\" off",
       expectMenuText},
      {"expect no-menu-row",
       {one(Type::catalogue)},
       {},
       E,
       "no such status menu row",
       "expect no-menu-row menu.grantAccessibility",
       expectNoMenuRow},
      {"expect menu-rows",
       {some(one(Type::catalogue))},
       {},
       E,
       "the status menu's rows (- separator)",
       "expect menu-rows status.enabled - menu.enable menu.keyboard menu.login menu.addCurrent "
       "menu.exceptions - menu.about menu.quit",
       expectMenuRows},
      {"expect menu-rebuilds",
       {one(Type::count)},
       {},
       E,
       "status menu rebuilds since the last such expectation",
       "expect menu-rebuilds 1",
       expectMenuRebuilds},
      {"expect status",
       {one(Type::catalogue)},
       {},
       E,
       "the status menu's first row",
       "expect status status.enabled",
       expectStatus},
      {"expect tooltip",
       {one(Type::text)},
       {},
       E,
       "the status button's tooltip",
       "expect tooltip \"Vespane\"",
       expectTooltip},
      {"expect icon",
       {words<kYesNo>()},
       {},
       E,
       "whether the status button has an image",
       "expect icon yes",
       expectIcon},
      {"expect rules",
       {one(Type::count)},
       {},
       E,
       "the number of exception rules",
       "expect rules 1",
       expectRules},
      {"expect rule",
       {one(Type::rule)},
       {},
       E,
       "the rule store holds that rule",
       "expect rule bundleID:com.example.Notes",
       expectRule},
      {"expect no-rule",
       {one(Type::rule)},
       {},
       E,
       "the rule store lacks that rule",
       "expect no-rule applicationName:Notes",
       expectNoRule},
      {"expect list",
       {many(one(Type::text, "NAME"))},
       {},
       E,
       "the exceptions window's rows",
       "expect list \"Notes\" \"Mail\"",
       expectList},
      {"expect row",
       {one(Type::index), one(Type::text, "NAME"), one(Type::text, "DETAIL")},
       {},
       E,
       "one row of the exceptions window",
       "expect row 1 \"Notes\" \"com.example.Notes\"",
       expectRow},
      {"expect view-text",
       {words<kProgramWindows>(), one(Type::text)},
       {},
       E,
       "that window shows this text",
       "expect view-text about \"Credits\"",
       expectViewText},
      {"expect defaults",
       {one(Type::key), words<kValueTypes>(), one(Type::text, "VALUE")},
       {},
       E,
       "a stored default",
       "expect defaults keyboardEnabled bool true",
       expectDefaults,
       checkDefaultsValue},
      {"expect no-defaults",
       {one(Type::key)},
       {},
       E,
       "no value is stored under KEY",
       "expect no-defaults applicationRules",
       expectNoDefaults},
      {"expect alert",
       {one(Type::catalogue)},
       {opt("info", one(Type::text), "its informative text, exactly"),
        opt("buttons", one(Type::key, "K1,K2"), "its buttons' catalogue keys, in order")},
       E,
       "an alert was shown",
       "expect alert settings.cannotAddApp buttons=common.okay",
       expectAlert},
      {"expect no-alert",
       {},
       {},
       E,
       "no alert since the last alert expectation",
       "expect no-alert",
       expectNoAlert},
      {"expect opened-url",
       {one(Type::key, "URL")},
       {},
       E,
       "the program opened URL",
       "expect opened-url "
       "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
       expectOpenedURL},
      {"expect no-opened-url",
       {},
       {},
       E,
       "no URL opened since",
       "expect no-opened-url",
       expectNoOpenedURL},
      {"expect prompt",
       {words("accessibility|input-monitoring")},
       {},
       E,
       "the program made the system show that prompt",
       "expect prompt accessibility",
       expectPrompt},
      {"expect no-prompt",
       {},
       {},
       E,
       "no permission prompt since",
       "expect no-prompt",
       expectNoPrompt},
      {"expect taps",
       {words("mouse|keyboard|both|none")},
       {},
       E,
       "which event taps exist",
       "expect taps both",
       expectTaps},
      {"expect relaunched",
       {},
       {},
       E,
       "the program relaunched itself",
       "expect relaunched",
       expectRelaunched},
      {"expect no-relaunch",
       {},
       {},
       E,
       "no relaunch since",
       "expect no-relaunch",
       expectNoRelaunch},
      {"expect exited",
       {},
       {},
       E,
       "the program's process has ended",
       "expect exited",
       expectExited},
      {"expect update-check",
       {},
       {},
       E,
       "a check for updates was requested",
       "expect update-check",
       expectUpdateCheck},
      {"expect no-update-check",
       {},
       {},
       E,
       "no update check since",
       "expect no-update-check",
       expectNoUpdateCheck},
      {"expect setting",
       {words("automaticUpdates"), words("true|false")},
       {},
       E,
       "the updater's automatic-check switch",
       "expect setting automaticUpdates true",
       expectSetting},
      {"expect time", {one(Type::time)}, {}, E, "the clock reads S", "expect time 1.5", expectTime},
  };
  return table;
}

const std::vector<AppOptionRow>& appOptionRows() {
  // Gives the rows with their fill and change functions, which the option lists inside grammar()
  // leave out.
  return kAppOptionRows;
}

const std::vector<WindowOptionRow>& windowOptionRows() {
  return kWindowOptionRows;
}

const Option* Verb::option(std::string_view name) const {
  // Flags are passed over, so asking for fullscreen as an option finds nothing even in the row of
  // window. The pointer leads into the verb's own list and is good as long as the verb is.
  for (const auto& o : options)
    if (o.kind != Option::Kind::flag && o.name == name) return &o;
  return nullptr;
}

const Option* Verb::flag(std::string_view word) const {
  // The word is looked for within the alternatives of each flag: off finds the entry on|off, and
  // on finds the same one, so the two can be known to belong together.
  for (const auto& o : options)
    if (o.kind == Option::Kind::flag && listHas(o.name, word)) return &o;
  return nullptr;
}

namespace {

// A player asking for an option or flag its row does not list: a mistake of this program, not
// of the line. Reported where it happens; fatal where contracts are checked, so tests stop there.
void refuseName(const Command& c, std::string_view what, std::string_view name) {
  // Goes to the error stream and not into an Outcome, so it cannot be taken for a failed
  // expectation of the scenario.
  std::cerr << "vespane: internal error: " << c.verb << " has no " << what << " '" << name << "'\n";
#if defined(_GLIBCXX_ASSERTIONS) || defined(VESPANE_CONTRACTS)
  // Without either macro the function returns, and its callers go on as if the line had left the
  // flag or option out.
  std::abort();
#endif
}

}  // namespace

bool Command::has(std::string_view flag) const {
  // A command without a row is not checked, since there is nothing to compare with. The name is a
  // single word, such as fullscreen or off, not the whole list of a flag such as on|off.
  if (row && !row->flag(flag)) {
    refuseName(*this, "flag", flag);
    return false;
  }
  return flags.count(flag) != 0;
}

const Arg* Command::option(std::string_view name) const {
  // There are two ways to null: a name that the row does not list is reported first, while a
  // listed option that the line left out gives null quietly and is the ordinary case.
  if (row && !row->option(name)) {
    refuseName(*this, "option", name);
    return nullptr;
  }
  auto it = options.find(name);
  // Points into this command's own map, so the command must outlive the use of the value.
  return it == options.end() ? nullptr : &it->second;
}

const Verb* findVerb(std::string_view name) {
  // The whole name must be equal, with the single blank of a two-word verb: menu and menu choose
  // are separate rows. The pointer leads into the shared table, so callers may keep it and must
  // not free it.
  for (const auto& v : grammar())
    if (v.name == name) return &v;
  return nullptr;
}

bool isVerbPrefix(std::string_view word) {
  for (const auto& v : grammar()) {
    auto blank = v.name.find(' ');
    // Without the test for npos, substr would give the whole name of a one-word verb, and wait
    // would count as a prefix. The answer is true for expect, defaults and menu; as menu is also a
    // verb by itself, a true answer does not mean that findVerb would fail on the word.
    if (blank != std::string_view::npos && v.name.substr(0, blank) == word) return true;
  }
  return false;
}

std::string placeholder(const Param& param) {
  // What the row shows wins over the type: a list of words, or a more telling name such as NAME in
  // expect list.
  if (!param.shown.empty()) return std::string(param.shown);
  // There is no default case, so a compiler can warn when a new Type has no placeholder. Different
  // types may share one: pid, depth and screen all print N, so the usage line does not tell which
  // numbers each of them takes.
  switch (param.type) {
    case Type::text:
      return "TEXT";
    case Type::key:
    case Type::catalogue:
      return "KEY";
    case Type::path:
      return "PATH";
    case Type::picture:
      return "FILE.png";
    case Type::word:
      return "WORD";
    case Type::time:
      return "S";
    case Type::integer:
    case Type::count:
    case Type::index:
    case Type::pid:
    case Type::u32:
    case Type::i32:
    case Type::depth:
    case Type::screen:
      return "N";
    case Type::alpha:
      return "F";
    case Type::point:
      return "P";
    case Type::xy:
      return "X,Y";
    case Type::frame:
      return "X,Y,W,H";
    case Type::size:
      return "WxH";
    case Type::newApp:
    case Type::newWindow:
      return "H";
    case Type::app:
    case Type::userApp:
      return "APP";
    case Type::window:
      return "W";
    case Type::dockItem:
      return "APP|W";
    case Type::front:
      return "APP|none";
    case Type::rule:
      return "bundleID:ID|applicationName:NAME";
    case Type::combo:
      return "COMBO";
    case Type::axError:
      return "CODE|bad-type|ok";
    case Type::button:
      return "N|escape";
  }
  return "VALUE";
}

std::string usage(const Verb& verb) {
  // Builds the line from the row alone, so it follows a change of the grammar by itself. The row
  // of wait gives wait S, that of move gives move W space=N, and that of main-info ends in
  // [VALUE].
  std::string line(verb.name);
  for (const auto& param : verb.args) {
    switch (param.count) {
      case Param::Count::one:
        line += " " + placeholder(param);
        break;
      case Param::Count::optional:
        line += " [" + placeholder(param) + "]";
        break;
      case Param::Count::rest:
      case Param::Count::restAtLeastOne:
        line += " " + placeholder(param) + " ...";
        break;
    }
  }
  for (const auto& option : verb.options) {
    const std::string form = optionForm(option);
    // optionForm has already put brackets round a flag, and a required option is shown bare; the
    // others get their brackets here. Calling front() needs a text that is not empty, and form
    // holds at least a bracket or an equals sign.
    line += " " + (option.kind == Option::Kind::required || form.front() == '[' ? form
                                                                                : "[" + form + "]");
  }
  return line;
}

std::string optionForm(const Option& option) {
  // Flags come with brackets and value options without, because the callers treat the latter
  // differently: usage adds the brackets itself, while verbDetail marks the required ones in
  // words.
  if (option.kind == Option::Kind::flag) return "[" + std::string(option.name) + "]";
  return std::string(option.name) + "=" + placeholder(option.value);
}

std::string verbDetail(const Verb& verb) {
  std::string out = usage(verb) + "\n  " + std::string(verb.help) + "\n";
  for (const auto& option : verb.options) {
    std::string form = "  " + optionForm(option);
    if (option.kind == Option::Kind::required) form += " (required)";
    // Pads the form so that the help texts start at column 28, or two blanks after a form too long
    // for that. The form of space=N with its indent and "(required)" is 20 characters and grows to
    // 28; one of 30 grows to 32. The new size is never smaller, so nothing is cut off.
    form.resize(std::max<std::size_t>(form.size() + 2, 28), ' ');
    out += form + std::string(option.help) + "\n";
  }
  out += "  example: " + std::string(verb.example) + "\n";
  return out;
}

}  // namespace vespane::scenario
