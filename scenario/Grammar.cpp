#include "scenario/Grammar.hpp"

#include <nlohmann/json.hpp>

#include "scenario/Values.hpp"

namespace vespane::scenario {

namespace {

std::string checkTypedValue(const std::string& type, const std::string& value) {
  if (type == "bool" && value != "true" && value != "false")
    return "a bool value is true or false, not '" + value + "'";
  if (type == "int" && !readInteger(value)) return "bad integer '" + value + "'";
  if (type == "rules" && !nlohmann::json::accept(value)) return "the rules value is not valid JSON";
  return {};
}

std::string checkDefaultsValue(const Command& c) {
  return checkTypedValue(c.text(1), c.text(2));
}

std::string checkMainInfo(const Command& c) {
  bool hasValue = c.args.size() > 2;
  if (c.text(1) == "none") return hasValue ? "main-info KEY none takes no value" : "";
  if (!hasValue) return "main-info KEY " + c.text(1) + " needs a value";
  return checkTypedValue(c.text(1), c.text(2));
}

std::string checkFullScreen(const Command& c) {
  if (c.option("screen") && !c.has("fullscreen")) return "screen= is for a full-screen window";
  return {};
}

const std::vector<std::string_view> kAppOptions = {
    "pid=pid",
    "bundle=id",
    "name=text",
    "path=path",
    "quit=accept|refuse",
    "quit-delay=time",
    "on-close=close|dialog|reopen|keep|quit-when-last",
    "close-delay=time",
    "ax-latency=time",
    "ax=ok|dead",
};

const std::vector<std::string_view> kWindowOptions = {
    "kind=standard|dialog|floating|system-dialog",
    "subrole=text",
    "frame=frame",
    "screen=screen",
    "fullscreen",
    "fullscreen-attr=none|bad",
    "space=index",
    "layer=i32",
    "alpha=alpha",
    "minimized",
    "number=u32",
    "ax=no",
    "close-button=no",
    "close-inner",
    "close-depth=depth",
    "content-depth=depth",
};

const std::vector<std::string_view> kRowLook = {"on|off", "enabled|disabled", "grey|plain"};

}  // namespace

const std::vector<Syntax>& grammar() {
  static const std::vector<Syntax> table = {
      // Time.
      {"wait", {"time"}, {}, nullptr, "world", "advance the clock by S seconds"},
      // The world.
      {"screen", {"size"}, {"at=xy"}, nullptr, "world", "attach a screen"},
      {"screens none", {}, {}, nullptr, "world", "detach every screen"},
      {"app", {"newapp"}, kAppOptions, nullptr, "world", "launch an application"},
      {"window",
       {"newwindow", "userapp"},
       kWindowOptions,
       checkFullScreen,
       "world",
       "open a window of an application"},
      {"space", {"index"}, {}, nullptr, "world", "make Space N current"},
      {"focus",
       {"window"},
       {},
       nullptr,
       "world",
       "bring a window and its application to the front"},
      {"activate", {"app"}, {}, nullptr, "world", "bring an application to the front"},
      {"minimize", {"window"}, {}, nullptr, "world", "minimize a window"},
      {"unminimize", {"window"}, {}, nullptr, "world", "restore a minimized window"},
      {"hide", {"app"}, {}, nullptr, "world", "hide an application's windows"},
      {"unhide", {"app"}, {}, nullptr, "world", "show an application's windows"},
      {"close", {"window"}, {}, nullptr, "world", "the application closes the window by itself"},
      {"move", {"window"}, {"!space=index"}, nullptr, "world", "move a window to Space N"},
      {"quit", {"app"}, {}, nullptr, "world", "the application quits by itself"},
      {"ax-fault",
       {"app", "attribute"},
       {"!error=axerror", "count=index"},
       nullptr,
       "world",
       "make an application's answers for an attribute fail"},
      {"windowlist fail",
       {},
       {"count=index"},
       nullptr,
       "world",
       "the window server's list is unavailable"},
      {"windowlist ok", {}, {}, nullptr, "world", "the window server's list works again"},
      {"window-field",
       {"window", "field", "missing|bad"},
       {},
       nullptr,
       "world",
       "spoil one key of a window's entry in the window list"},
      {"installed", {"id", "path"}, {}, nullptr, "world", "install bundle ID at PATH"},
      {"uninstalled", {"id"}, {}, nullptr, "world", "bundle ID is not installed any more"},
      {"bundle",
       {"path"},
       {"id=id", "info=none|bad"},
       nullptr,
       "world",
       "create an application bundle directory"},
      // The program.
      {"permission accessibility",
       {"on|off"},
       {},
       nullptr,
       "program",
       "the program's Accessibility trust"},
      {"permission input-monitoring",
       {"on|off|ask"},
       {},
       nullptr,
       "program",
       "the program's Input Monitoring access"},
      {"tap-create",
       {"mouse|keyboard", "fail|ok"},
       {},
       nullptr,
       "program",
       "creating that event tap fails, or works again"},
      {"tap-disable",
       {"mouse|keyboard", "timeout|user-input"},
       {},
       nullptr,
       "program",
       "the system disables that event tap"},
      {"tap-timeout",
       {"time"},
       {},
       nullptr,
       "program",
       "how long a tap callback may take before its tap is disabled"},
      {"defaults set",
       {"key", "bool|int|string|data", "value"},
       {},
       checkDefaultsValue,
       "program",
       "store a value in the program's defaults"},
      {"defaults delete", {"key"}, {}, nullptr, "program", "remove a key from the defaults"},
      {"strings", {"none|en|zh-Hans"}, {}, nullptr, "program", "the program's string table"},
      {"string", {"key", "text"}, {}, nullptr, "program", "set one entry of the string table"},
      {"main-info",
       {"key", "string|int|none", "value?"},
       {},
       checkMainInfo,
       "program",
       "set or remove a key of the program's Info.plist"},
      {"icon", {"none|default"}, {}, nullptr, "program", "the menu bar icon is missing or present"},
      {"updater automatic",
       {"on|off"},
       {},
       nullptr,
       "program",
       "the updater's automatic-check switch"},
      {"login-item",
       {"enabled|not-registered|requires-approval|not-found"},
       {"fail=text"},
       nullptr,
       "program",
       "the login item's status"},
      {"relaunch",
       {"new|same|error"},
       {},
       nullptr,
       "program",
       "what the launcher reports when the program relaunches itself"},
      {"launch", {}, {"pid=pid"}, nullptr, "program", "start the program"},
      // The user.
      {"press", {"point"}, {}, nullptr, "user", "left button down at a point or W.PART"},
      {"release", {"point"}, {}, nullptr, "user", "left button up"},
      {"drag", {"point"}, {}, nullptr, "user", "drag the left button"},
      {"click", {"point"}, {}, nullptr, "user", "press then release"},
      {"key", {"combo"}, {"repeat"}, nullptr, "user", "a key down and up, like cmd+w"},
      {"menu", {}, {}, nullptr, "user", "open the status menu and show its rows"},
      {"menu choose", {"key"}, {}, nullptr, "user", "choose the status menu row titled from KEY"},
      {"alert-answer", {"button"}, {}, nullptr, "user", "answer the next alert with button N"},
      {"panel-answer",
       {"path"},
       {},
       nullptr,
       "user",
       "the next open panel chooses PATH (or cancel)"},
      {"view", {"exceptions|about"}, {}, nullptr, "user", "show that window's content"},
      {"view-click",
       {"key"},
       {"row=index"},
       nullptr,
       "user",
       "click a button in the program's key window"},
      {"key-window", {"exceptions|about"}, {}, nullptr, "user", "make that program window key"},
      {"view-toggle", {"key"}, {}, nullptr, "user", "click a checkbox"},
      {"become-active", {}, {}, nullptr, "user", "the program becomes the active application"},
      // Expectations.
      {"expect log", {"text"}, {}, nullptr, "expect", "the oldest unchecked log record"},
      {"expect no-log", {}, {}, nullptr, "expect", "every log record has been checked"},
      {"expect running", {"app"}, {}, nullptr, "expect", "the application is running"},
      {"expect terminated", {"app"}, {}, nullptr, "expect", "the application has ended"},
      {"expect windows", {"app", "count"}, {}, nullptr, "expect", "its number of open windows"},
      {"expect front", {"front"}, {}, nullptr, "expect", "the front-most application"},
      {"expect key-window",
       {"exceptions|about|none"},
       {},
       nullptr,
       "expect",
       "the program's key window"},
      {"expect delivered", {}, {}, nullptr, "expect", "the last input reached the application"},
      {"expect swallowed", {}, {}, nullptr, "expect", "the last input was swallowed"},
      {"expect menu-row", {"key"}, kRowLook, nullptr, "expect", "a status menu row and its look"},
      {"expect menu-text",
       {"text"},
       kRowLook,
       nullptr,
       "expect",
       "a status menu row by its shown title"},
      {"expect no-menu-row", {"key"}, {}, nullptr, "expect", "no such status menu row"},
      {"expect menu-rows", {"key+"}, {}, nullptr, "expect", "the status menu's rows (- separator)"},
      {"expect status", {"key"}, {}, nullptr, "expect", "the status menu's first row"},
      {"expect tooltip", {"text"}, {}, nullptr, "expect", "the status button's tooltip"},
      {"expect icon", {"yes|no"}, {}, nullptr, "expect", "whether the status button has an image"},
      {"expect rules", {"count"}, {}, nullptr, "expect", "the number of exception rules"},
      {"expect rule", {"rule"}, {}, nullptr, "expect", "the rule store holds that rule"},
      {"expect no-rule", {"rule"}, {}, nullptr, "expect", "the rule store lacks that rule"},
      {"expect list", {"name*"}, {}, nullptr, "expect", "the exceptions window's rows"},
      {"expect row",
       {"index", "name", "detail"},
       {},
       nullptr,
       "expect",
       "one row of the exceptions window"},
      {"expect view-text",
       {"exceptions|about", "text"},
       {},
       nullptr,
       "expect",
       "that window shows this text"},
      {"expect defaults",
       {"key", "bool|int|string|data|rules", "value"},
       {},
       checkDefaultsValue,
       "expect",
       "a stored default"},
      {"expect no-defaults", {"key"}, {}, nullptr, "expect", "no value is stored under KEY"},
      {"expect alert",
       {"key"},
       {"info=text", "buttons=keys"},
       nullptr,
       "expect",
       "an alert was shown"},
      {"expect no-alert", {}, {}, nullptr, "expect", "no alert since the last alert expectation"},
      {"expect opened-url", {"url"}, {}, nullptr, "expect", "the program opened URL"},
      {"expect no-opened-url", {}, {}, nullptr, "expect", "no URL opened since"},
      {"expect prompt",
       {"accessibility|input-monitoring"},
       {},
       nullptr,
       "expect",
       "the program made the system show that prompt"},
      {"expect no-prompt", {}, {}, nullptr, "expect", "no permission prompt since"},
      {"expect taps",
       {"mouse|keyboard|both|none"},
       {},
       nullptr,
       "expect",
       "which event taps exist"},
      {"expect relaunched", {}, {}, nullptr, "expect", "the program relaunched itself"},
      {"expect no-relaunch", {}, {}, nullptr, "expect", "no relaunch since"},
      {"expect exited", {}, {}, nullptr, "expect", "the program's process has ended"},
      {"expect update-check", {}, {}, nullptr, "expect", "a check for updates was requested"},
      {"expect no-update-check", {}, {}, nullptr, "expect", "no update check since"},
      {"expect setting",
       {"automaticUpdates", "true|false"},
       {},
       nullptr,
       "expect",
       "the updater's automatic-check switch"},
      {"expect time", {"time"}, {}, nullptr, "expect", "the clock reads S"},
  };
  return table;
}

const Syntax* findSyntax(std::string_view verb) {
  for (const auto& s : grammar())
    if (s.verb == verb) return &s;
  return nullptr;
}

bool isVerbPrefix(std::string_view word) {
  for (const auto& s : grammar()) {
    auto blank = s.verb.find(' ');
    if (blank != std::string_view::npos && s.verb.substr(0, blank) == word) return true;
  }
  return false;
}

namespace {

std::string placeholder(std::string_view type) {
  struct Name {
    std::string_view type, shown;
  };
  static constexpr Name names[] = {
      {"time", "S"},
      {"int", "N"},
      {"count", "N"},
      {"index", "N"},
      {"pid", "N"},
      {"u32", "N"},
      {"i32", "N"},
      {"depth", "N"},
      {"alpha", "F"},
      {"screen", "N"},
      {"point", "P"},
      {"xy", "X,Y"},
      {"frame", "X,Y,W,H"},
      {"size", "WxH"},
      {"newapp", "H"},
      {"newwindow", "H"},
      {"app", "APP"},
      {"userapp", "APP"},
      {"window", "W"},
      {"front", "APP|none"},
      {"rule", "bundleID:ID|applicationName:NAME"},
      {"combo", "COMBO"},
      {"axerror", "CODE|bad-type|ok"},
      {"id", "ID"},
      {"path", "PATH"},
      {"url", "URL"},
      {"attribute", "ATTRIBUTE"},
      {"field", "KEY"},
      {"value", "VALUE"},
      {"name", "NAME"},
      {"detail", "DETAIL"},
      {"button", "N"},
      {"keys", "K1,K2"},
      {"key", "KEY"},
      {"text", "TEXT"},
  };
  for (const auto& n : names)
    if (n.type == type) return std::string(n.shown);
  return std::string(type);  // a list of words
}

}  // namespace

std::string usage(const Syntax& syntax) {
  std::string line(syntax.verb);
  for (auto type : syntax.args) {
    char last = type.empty() ? ' ' : type.back();
    if (last == '?') {
      line += " [" + placeholder(type.substr(0, type.size() - 1)) + "]";
    } else if (last == '*' || last == '+') {
      line += " " + placeholder(type.substr(0, type.size() - 1)) + " ...";
    } else {
      line += " " + placeholder(type);
    }
  }
  for (auto option : syntax.options) {
    bool required = !option.empty() && option.front() == '!';
    if (required) option.remove_prefix(1);
    auto eq = option.find('=');
    std::string shown = eq == std::string_view::npos ? std::string(option)
                                                     : std::string(option.substr(0, eq + 1)) +
                                                           placeholder(option.substr(eq + 1));
    line += required ? " " + shown : " [" + shown + "]";
  }
  return line;
}

}  // namespace vespane::scenario
