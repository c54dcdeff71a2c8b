#include "scenario/Grammar.hpp"

#include <nlohmann/json.hpp>

#include "picture/Picture.hpp"
#include "scenario/Plays.hpp"
#include "scenario/Values.hpp"

namespace vespane::scenario {

namespace {

// The pieces a row is written with.
constexpr Param one(Type type, std::string_view shown = {}) {
  return {type, shown, Param::Count::one};
}
constexpr Param words(std::string_view list) {
  return {Type::word, list, Param::Count::one};
}
constexpr Param maybe(Param p) {
  p.count = Param::Count::optional;
  return p;
}
constexpr Param many(Param p) {
  p.count = Param::Count::rest;
  return p;
}
constexpr Param some(Param p) {
  p.count = Param::Count::restAtLeastOne;
  return p;
}
constexpr Option opt(std::string_view name, Param value) {
  return {Option::Kind::value, name, value};
}
constexpr Option need(std::string_view name, Param value) {
  return {Option::Kind::required, name, value};
}
constexpr Option flag(std::string_view list) {
  return {Option::Kind::flag, list, {}};
}

std::string checkTypedValue(const std::string& type, const std::string& value) {
  if (type == "bool" && value != "true" && value != "false")
    return "a bool value is true or false, not '" + value + "'";
  if (type == "int" && !readInteger(value)) return "bad integer '" + value + "'";
  if (type == "real" && !readNumber(value)) return "bad number '" + value + "'";
  if (type == "date" && !readDate(value))
    return "a date is written 2024-05-01T12:30:15Z, not '" + value + "'";
  if (type == "rules" && !nlohmann::json::accept(value)) return "the rules value is not valid JSON";
  return {};
}

std::string checkDefaultsValue(const Command& c, int) {
  return checkTypedValue(c.text(1), c.text(2));
}

std::string checkMainInfo(const Command& c, int) {
  bool hasValue = c.args.size() > 2;
  if (c.text(1) == "none") return hasValue ? "main-info KEY none takes no value" : "";
  if (!hasValue) return "main-info KEY " + c.text(1) + " needs a value";
  return checkTypedValue(c.text(1), c.text(2));
}

// Screens as displays come: a picture of one larger than any display would take minutes and
// gigabytes to draw.
constexpr double kSmallestScreenSide = 320, kLargestScreenSide = 8192;

std::string checkScreen(const Command& c, int) {
  const Size size = std::get<Size>(c.args[0]);
  for (double side : {size.width, size.height})
    if (side < kSmallestScreenSide || side > kLargestScreenSide)
      return "no display has that size: each side is 320 to 8192 points";
  return {};
}

std::string checkWindow(const Command& c, int screens) {
  if (c.has("fullscreen") && screens == 0) return "a full-screen window needs a screen";
  if (c.option("toolbar") && !c.has("fullscreen")) return "toolbar= is for a full-screen window";
  if (c.has("background") && (c.has("fullscreen") || c.has("minimized")))
    return "a background window is neither full screen nor minimized";
  return {};
}

// A picture is written inside its folder (the scenario's, or the pictures folder), never
// outside it.
std::string checkPicture(const Command& c, int) {
  const std::string& file = c.text(0);
  if (!picture::isPicturePath(file)) return "a picture is a .png or .svg file, not '" + file + "'";
  if (file.front() == '/') return "a picture's path is relative to its folder: '" + file + "'";
  std::string_view rest = file;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    if (rest.substr(0, slash) == "..") return "a picture's path has no '..': '" + file + "'";
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return {};
}

const std::vector<Option> kAppOptions = {
    opt("pid", one(Type::pid)),
    opt("bundle", one(Type::key, "ID|none")),
    opt("name", one(Type::text, "TEXT|none")),
    opt("path", one(Type::path)),
    opt("quit", words("accept|stay|refuse")),
    opt("quit-delay", one(Type::time)),
    opt("on-close", words("close|dialog|sheet|reopen|keep|quit-when-last")),
    opt("close-delay", one(Type::time)),
    opt("ax-latency", one(Type::time)),
    opt("ax", words("ok|dead")),
};

// What `app-set` may change of a running application: its behaviour, not who it is.
const std::vector<Option> kAppSetOptions(kAppOptions.begin() + 4, kAppOptions.end());

const std::vector<Option> kWindowOptions = {
    opt("kind", words("standard|dialog|floating|system-dialog")),
    opt("subrole", one(Type::text, "TEXT|none|bad")),
    opt("frame", one(Type::frame)),
    opt("screen", one(Type::screen)),
    flag("fullscreen"),
    opt("fullscreen-attr", words("none|bad")),
    opt("space", one(Type::index)),
    opt("layer", one(Type::i32)),
    opt("alpha", one(Type::alpha)),
    flag("minimized"),
    flag("background"),
    opt("tabs", one(Type::index)),
    opt("toolbar", one(Type::index, "H")),
    opt("number", one(Type::u32)),
    opt("ax", words("no")),
    opt("close-button", words("no")),
    flag("close-inner"),
    opt("close-depth", one(Type::depth)),
    opt("content-depth", one(Type::depth)),
};

const std::vector<Option> kRowLook = {flag("on|off"), flag("enabled|disabled"), flag("grey|plain")};

constexpr Section W = Section::world;
constexpr Section P = Section::program;
constexpr Section U = Section::user;
constexpr Section E = Section::expect;

}  // namespace

// To add a verb: a row here, its play function (Plays.hpp), and a line of it in the grammar's
// table test.
const std::vector<Verb>& grammar() {
  static const std::vector<Verb> table = {
      // Time.
      {"wait", {one(Type::time)}, {}, W, "advance the clock by S seconds", playWait},
      // The world.
      {"screen",
       {one(Type::size)},
       {opt("at", one(Type::xy))},
       W,
       "attach a screen",
       playScreen,
       checkScreen,
       Screens::add},
      {"screens none", {}, {}, W, "detach every screen", playScreensNone, nullptr, Screens::none},
      {"screen-detach",
       {one(Type::screen)},
       {},
       W,
       "detach screen N (0 = the first); its windows move to the first screen",
       playScreenDetach,
       nullptr,
       Screens::remove},
      {"app", {one(Type::newApp)}, kAppOptions, W, "launch an application", playApp},
      {"app-set",
       {one(Type::userApp)},
       kAppSetOptions,
       W,
       "change how a running application behaves from now on",
       playAppSet},
      {"window",
       {one(Type::newWindow), one(Type::userApp)},
       kWindowOptions,
       W,
       "open a window of an application",
       playWindow,
       checkWindow},
      {"space", {one(Type::index)}, {}, W, "make Space N current", playSpace},
      {"focus",
       {one(Type::window)},
       {},
       W,
       "bring a window and its application to the front",
       playFocus},
      {"activate", {one(Type::app)}, {}, W, "bring an application to the front", playActivate},
      {"minimize", {one(Type::window)}, {}, W, "minimize a window", playMinimize},
      {"unminimize", {one(Type::window)}, {}, W, "restore a minimized window", playUnminimize},
      {"hide", {one(Type::app)}, {}, W, "hide an application's windows", playHide},
      {"unhide", {one(Type::app)}, {}, W, "show an application's windows", playUnhide},
      {"close",
       {one(Type::window)},
       {},
       W,
       "the application closes the window by itself",
       playClose},
      {"dismiss-sheet",
       {one(Type::window)},
       {},
       W,
       "the person cancels the save sheet on a window",
       playDismissSheet},
      {"move",
       {one(Type::window)},
       {need("space", one(Type::index))},
       W,
       "move a window to Space N",
       playMove},
      {"quit", {one(Type::app)}, {}, W, "the application quits by itself", playQuit},
      {"ax-fault",
       {one(Type::app), one(Type::key, "ATTRIBUTE")},
       {need("error", one(Type::axError)), opt("count", one(Type::index))},
       W,
       "make an application's answers for an attribute fail",
       playAXFault},
      {"windowlist fail",
       {},
       {opt("count", one(Type::index))},
       W,
       "the window server's list is unavailable",
       playWindowListFail},
      {"windowlist ok",
       {},
       {},
       W,
       "the window server answers again, from the world's own windows",
       playWindowListOk},
      {"windowlist load",
       {one(Type::key, "FILE")},
       {},
       W,
       "the window server answers with a recorded list (a property-list file)",
       playWindowListLoad},
      {"window-field",
       {one(Type::window), one(Type::key), words("missing|bad|real")},
       {},
       W,
       "spoil one key of a window's entry in the window list",
       playWindowField},
      {"installed",
       {one(Type::key, "ID"), one(Type::path)},
       {},
       W,
       "install bundle ID at PATH",
       playInstalled},
      {"uninstalled",
       {one(Type::key, "ID")},
       {},
       W,
       "bundle ID is not installed any more",
       playUninstalled},
      {"bundle",
       {one(Type::path)},
       {opt("id", one(Type::text, "ID")), opt("info", words("none|bad"))},
       W,
       "create an application bundle directory",
       playBundle},
      // The program.
      {"permission accessibility",
       {words("on|off")},
       {},
       P,
       "the program's Accessibility trust",
       playAccessibility},
      {"permission input-monitoring",
       {words("on|off|ask")},
       {},
       P,
       "the program's Input Monitoring access",
       playInputMonitoring},
      {"secure-input",
       {words("on|off")},
       {},
       P,
       "secure event input: key events reach no event tap",
       playSecureInput},
      {"tap-create",
       {words("mouse|keyboard"), words("fail|ok")},
       {},
       P,
       "creating that event tap fails, or works again",
       playTapCreate},
      {"tap-disable",
       {words("mouse|keyboard"), words("timeout|user-input")},
       {},
       P,
       "the system disables that event tap",
       playTapDisable},
      {"tap-timeout",
       {one(Type::time)},
       {},
       P,
       "how long a tap callback may take before its tap is disabled",
       playTapTimeout},
      {"defaults set",
       {one(Type::key), words("bool|int|real|string|data|date|strings"), one(Type::text, "VALUE")},
       {},
       P,
       "store a value in the program's defaults",
       playDefaultsSet,
       checkDefaultsValue},
      {"defaults delete",
       {one(Type::key)},
       {},
       P,
       "remove a key from the defaults",
       playDefaultsDelete},
      {"strings",
       {words("none|en|zh-Hans")},
       {flag("now")},
       P,
       "the program's string table (now: the running program's too)",
       playStrings},
      {"string",
       {one(Type::key), one(Type::text)},
       {},
       P,
       "set one entry of the string table",
       playString},
      {"main-info",
       {one(Type::key), words("string|int|none"), maybe(one(Type::text, "VALUE"))},
       {},
       P,
       "set or remove a key of the program's Info.plist",
       playMainInfo,
       checkMainInfo},
      {"icon", {words("none|default")}, {}, P, "the menu bar icon is missing or present", playIcon},
      {"updater automatic",
       {words("on|off")},
       {},
       P,
       "the updater's automatic-check switch",
       playUpdaterAutomatic},
      {"login-item",
       {words("enabled|not-registered|requires-approval|not-found")},
       {opt("fail", one(Type::text))},
       P,
       "the login item's status",
       playLoginItem},
      {"relaunch",
       {words("new|same|error|hold")},
       {},
       P,
       "what the launcher reports when the program relaunches itself (hold: not yet)",
       playRelaunch},
      {"relaunch finish",
       {words("new|same|error")},
       {},
       P,
       "the launcher reports the held relaunch",
       playRelaunchFinish},
      {"launch", {}, {opt("pid", one(Type::pid))}, P, "start the program", playLaunch},
      // The user.
      {"press", {one(Type::point)}, {}, U, "left button down at a point or W.PART", playPress},
      {"release", {one(Type::point)}, {}, U, "left button up", playRelease},
      {"drag", {one(Type::point)}, {}, U, "drag the left button", playDrag},
      {"click", {one(Type::point)}, {}, U, "press then release", playClick},
      {"key",
       {one(Type::combo)},
       {flag("repeat"), flag("no-nsevent")},
       U,
       "a key down and up, like cmd+w",
       playKey},
      {"menu", {}, {}, U, "open the status menu and show its rows", playMenu},
      {"menu choose",
       {one(Type::key)},
       {},
       U,
       "choose the status menu row titled from KEY",
       playMenuChoose},
      {"alert-answer",
       {one(Type::button)},
       {},
       U,
       "answer the next alert with button N, or dismiss it with Escape",
       playAlertAnswer},
      {"panel-answer",
       {one(Type::path, "PATH|cancel")},
       {},
       U,
       "the next open panel chooses PATH (or cancel)",
       playPanelAnswer},
      {"view", {words("exceptions|about")}, {}, U, "show that window's content", playView},
      {"view-click",
       {one(Type::key)},
       {opt("row", one(Type::index))},
       U,
       "click a button in the program's key window",
       playViewClick},
      {"key-window",
       {words("exceptions|about")},
       {},
       U,
       "make that program window key",
       playKeyWindow},
      {"view-toggle", {one(Type::key)}, {}, U, "click a checkbox", playViewToggle},
      {"become-active", {}, {}, U, "the program becomes the active application", playBecomeActive},
      {"picture",
       {one(Type::key, "FILE.png|FILE.svg")},
       {},
       U,
       "write a picture of the screens as a person sees them now",
       playPicture,
       checkPicture},
      // Expectations.
      {"expect log",
       {one(Type::text)},
       {opt("subsystem", one(Type::key, "ID")), opt("category", one(Type::key, "NAME")),
        opt("level", words("debug|info|default|error|fault"))},
       E,
       "the oldest unchecked log record",
       expectLog},
      {"expect no-log", {}, {}, E, "every log record has been checked", expectNoLog},
      {"expect running", {one(Type::app)}, {}, E, "the application is running", expectRunning},
      {"expect terminated", {one(Type::app)}, {}, E, "the application has ended", expectTerminated},
      {"expect windows",
       {one(Type::app), one(Type::count)},
       {},
       E,
       "its number of open windows",
       expectWindows},
      {"expect front", {one(Type::front)}, {}, E, "the front-most application", expectFront},
      {"expect key-window",
       {words("exceptions|about|none")},
       {},
       E,
       "the program's key window",
       expectKeyWindow},
      {"expect delivered", {}, {}, E, "the last input reached the application", expectDelivered},
      {"expect swallowed", {}, {}, E, "the last input was swallowed", expectSwallowed},
      {"expect menu-row",
       {one(Type::key)},
       kRowLook,
       E,
       "a status menu row and its look",
       expectMenuRow},
      {"expect menu-text",
       {one(Type::text)},
       kRowLook,
       E,
       "a status menu row by its shown title",
       expectMenuText},
      {"expect no-menu-row", {one(Type::key)}, {}, E, "no such status menu row", expectNoMenuRow},
      {"expect menu-rows",
       {some(one(Type::key))},
       {},
       E,
       "the status menu's rows (- separator)",
       expectMenuRows},
      {"expect menu-rebuilds",
       {one(Type::count)},
       {},
       E,
       "status menu rebuilds since the last such expectation",
       expectMenuRebuilds},
      {"expect status", {one(Type::key)}, {}, E, "the status menu's first row", expectStatus},
      {"expect tooltip", {one(Type::text)}, {}, E, "the status button's tooltip", expectTooltip},
      {"expect icon",
       {words("yes|no")},
       {},
       E,
       "whether the status button has an image",
       expectIcon},
      {"expect rules", {one(Type::count)}, {}, E, "the number of exception rules", expectRules},
      {"expect rule", {one(Type::rule)}, {}, E, "the rule store holds that rule", expectRule},
      {"expect no-rule", {one(Type::rule)}, {}, E, "the rule store lacks that rule", expectNoRule},
      {"expect list",
       {many(one(Type::text, "NAME"))},
       {},
       E,
       "the exceptions window's rows",
       expectList},
      {"expect row",
       {one(Type::index), one(Type::text, "NAME"), one(Type::text, "DETAIL")},
       {},
       E,
       "one row of the exceptions window",
       expectRow},
      {"expect view-text",
       {words("exceptions|about"), one(Type::text)},
       {},
       E,
       "that window shows this text",
       expectViewText},
      {"expect defaults",
       {one(Type::key), words("bool|int|real|string|data|date|strings|rules"),
        one(Type::text, "VALUE")},
       {},
       E,
       "a stored default",
       expectDefaults,
       checkDefaultsValue},
      {"expect no-defaults",
       {one(Type::key)},
       {},
       E,
       "no value is stored under KEY",
       expectNoDefaults},
      {"expect alert",
       {one(Type::key)},
       {opt("info", one(Type::text)), opt("buttons", one(Type::key, "K1,K2"))},
       E,
       "an alert was shown",
       expectAlert},
      {"expect no-alert", {}, {}, E, "no alert since the last alert expectation", expectNoAlert},
      {"expect opened-url",
       {one(Type::key, "URL")},
       {},
       E,
       "the program opened URL",
       expectOpenedURL},
      {"expect no-opened-url", {}, {}, E, "no URL opened since", expectNoOpenedURL},
      {"expect prompt",
       {words("accessibility|input-monitoring")},
       {},
       E,
       "the program made the system show that prompt",
       expectPrompt},
      {"expect no-prompt", {}, {}, E, "no permission prompt since", expectNoPrompt},
      {"expect taps",
       {words("mouse|keyboard|both|none")},
       {},
       E,
       "which event taps exist",
       expectTaps},
      {"expect relaunched", {}, {}, E, "the program relaunched itself", expectRelaunched},
      {"expect no-relaunch", {}, {}, E, "no relaunch since", expectNoRelaunch},
      {"expect exited", {}, {}, E, "the program's process has ended", expectExited},
      {"expect update-check", {}, {}, E, "a check for updates was requested", expectUpdateCheck},
      {"expect no-update-check", {}, {}, E, "no update check since", expectNoUpdateCheck},
      {"expect setting",
       {words("automaticUpdates"), words("true|false")},
       {},
       E,
       "the updater's automatic-check switch",
       expectSetting},
      {"expect time", {one(Type::time)}, {}, E, "the clock reads S", expectTime},
  };
  return table;
}

const Verb* findVerb(std::string_view name) {
  for (const auto& v : grammar())
    if (v.name == name) return &v;
  return nullptr;
}

bool isVerbPrefix(std::string_view word) {
  for (const auto& v : grammar()) {
    auto blank = v.name.find(' ');
    if (blank != std::string_view::npos && v.name.substr(0, blank) == word) return true;
  }
  return false;
}

bool listHas(std::string_view list, std::string_view word) {
  std::size_t start = 0;
  while (start <= list.size()) {
    auto bar = list.find('|', start);
    auto item = list.substr(start, bar == std::string_view::npos ? list.npos : bar - start);
    if (item == word) return true;
    if (bar == std::string_view::npos) return false;
    start = bar + 1;
  }
  return false;
}

std::string placeholder(const Param& param) {
  if (!param.shown.empty()) return std::string(param.shown);
  switch (param.type) {
    case Type::text:
      return "TEXT";
    case Type::key:
      return "KEY";
    case Type::path:
      return "PATH";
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
    switch (option.kind) {
      case Option::Kind::flag:
        line += " [" + std::string(option.name) + "]";
        break;
      case Option::Kind::value:
        line += " [" + std::string(option.name) + "=" + placeholder(option.value) + "]";
        break;
      case Option::Kind::required:
        line += " " + std::string(option.name) + "=" + placeholder(option.value);
        break;
    }
  }
  return line;
}

}  // namespace vespane::scenario
