// Expectations about the world, the log, happenings and the program's stored state. Each looks
// and changes nothing but its own cursor.

#include "desktop/appkit/AppKitWorld.hpp"
#include "desktop/appkit/ViewInteraction.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/View.hpp"
#include "rules/AppRule.hpp"
#include "scenario/Plays.hpp"
#include "scenario/Session.hpp"
#include "scenario/Values.hpp"

namespace vespane::scenario {

namespace {

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

std::string yesNo(bool b, const char* yes, const char* no) {
  return b ? yes : no;
}

// Happenings that expectations consume: a positive one takes the first match in view; a
// negative one holds when none is in view, and from then on only later ones are.
std::string expectHappening(Session& s, const Command& c, Family family, const char* what,
                            const std::function<std::string(const desktop::Happening&)>& mismatch) {
  s.gather();
  auto& pending = s.unconsumed[family];
  std::string nearest;
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    std::string why = mismatch(*it);
    if (why.empty()) {
      pending.erase(it);
      return {};
    }
    if (nearest.empty()) nearest = why;
  }
  if (!nearest.empty()) return nearest;
  return std::string("expected ") + what + (c.args.empty() ? "" : " " + c.text(0)) + ", got none";
}

std::string expectNoHappening(Session& s, Family family, const char* what) {
  s.gather();
  auto& pending = s.unconsumed[family];
  if (pending.empty()) return {};
  const std::string text = pending.front().text;
  pending.clear();
  std::string got = text.empty() ? std::string(what) : quoted(text);
  return std::string("expected no ") + what + ", got " + got;
}

std::string anyHappening(const desktop::Happening&) {
  return {};
}

// True when a JSON text has no blank outside its strings.
bool isCompactJSON(const std::string& json) {
  bool inString = false, escaped = false;
  for (char ch : json) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (ch == '\\')
        escaped = true;
      else if (ch == '"')
        inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r') {
      return false;
    }
  }
  return true;
}

std::string describeValue(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::boolean:
      return std::string("bool ") + (*v.asBool() ? "true" : "false");
    case Value::Kind::integer:
      return "int " + std::to_string(*v.asInteger());
    case Value::Kind::real: {
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", *v.asReal());
      return std::string("real ") + text;
    }
    case Value::Kind::date:
      return "date " + formatDate(*v.asDate());
    case Value::Kind::string:
      return "string " + quoted(*v.asString());
    case Value::Kind::data: {
      const auto& d = *v.asData();
      return "data " + quoted(std::string(d.begin(), d.end()));
    }
    case Value::Kind::array: {
      std::string texts;
      for (const Value& item : *v.asArray()) {
        if (!item.asString()) return "an array";
        texts += (texts.empty() ? "" : ",") + *item.asString();
      }
      return "strings " + quoted(texts);
    }
    case Value::Kind::dictionary:
      return "a dictionary";
    default:
      return "a value of another type";
  }
}

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "debug";
    case LogLevel::info:
      return "info";
    case LogLevel::defaultLevel:
      return "default";
    case LogLevel::error:
      return "error";
    case LogLevel::fault:
      return "fault";
  }
  return "info";
}

}  // namespace

std::string expectLog(Session& s, const Command& c) {
  s.gather();
  const std::string want = "expected log " + quoted(c.text(0));
  if (s.uncheckedLog.empty()) return want + ", got no record";
  const LogRecord got = std::move(s.uncheckedLog.front());
  s.uncheckedLog.pop_front();
  if (got.message != c.text(0)) return want + ", got " + quoted(got.message);
  // Who wrote it, and at which level, when the line asks.
  auto differs = [&](const char* option, const std::string& value) {
    const std::string* asked = c.optionText(option);
    return asked && *asked != value ? want + " with " + option + " " + *asked + ", got " + value
                                    : std::string();
  };
  for (auto [option, value] : {std::pair<const char*, std::string>{"subsystem", got.subsystem},
                               {"category", got.category},
                               {"level", levelName(got.level)}}) {
    if (auto why = differs(option, value); !why.empty()) return why;
  }
  return {};
}

std::string expectNoLog(Session& s, const Command&) {
  s.gather();
  if (s.uncheckedLog.empty()) return {};
  std::string got = quoted(s.uncheckedLog.front().message);
  const std::size_t more = s.uncheckedLog.size() - 1;
  if (more) got += " and " + std::to_string(more) + " more";
  s.uncheckedLog.clear();
  return "expected no log record, got " + got;
}

std::string expectAlert(Session& s, const Command& c) {
  const std::string message = s.text(c.text(0));
  std::optional<std::vector<std::string>> buttons;
  if (auto keys = c.optionText("buttons")) {
    buttons.emplace();
    std::size_t start = 0;
    while (start <= keys->size()) {
      auto comma = keys->find(',', start);
      auto key =
          keys->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      buttons->push_back(s.text(key));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  return expectHappening(s, c, Family::alert, "alert", [&](const desktop::Happening& h) {
    if (h.text != message)
      return "expected alert " + quoted(message) + ", got alert " + quoted(h.text);
    if (auto info = c.optionText("info"); info && *info != h.detail)
      return "expected alert info " + quoted(*info) + ", got " + quoted(h.detail);
    if (buttons && *buttons != h.items) {
      std::string got;
      for (const auto& b : h.items) got += (got.empty() ? "" : ",") + b;
      std::string want;
      for (const auto& b : *buttons) want += (want.empty() ? "" : ",") + b;
      return "expected alert buttons " + quoted(want) + ", got " + quoted(got);
    }
    return std::string();
  });
}

std::string expectNoAlert(Session& s, const Command&) {
  return expectNoHappening(s, Family::alert, "alert");
}

std::string expectRelaunched(Session& s, const Command& c) {
  std::string ownPath =
      s.launches.empty() ? "" : s.desktop->programSystem().bundles->mainBundle()->bundlePath();
  return expectHappening(s, c, Family::relaunch, "relaunch", [&](const desktop::Happening& h) {
    const auto& config = h.configuration;
    if (h.text != ownPath) return "expected a relaunch of " + ownPath + ", got " + h.text;
    if (!config.createsNewApplicationInstance || config.activates || config.addsToRecentItems)
      return std::string(
                 "expected a relaunch as a new instance, in the background, not in "
                 "recent items, got ") +
             yesNo(config.createsNewApplicationInstance, "new instance", "same instance") + ", " +
             yesNo(config.activates, "activating", "background") + ", " +
             yesNo(config.addsToRecentItems, "in recent items", "not in recent items");
    return std::string();
  });
}

std::string expectNoRelaunch(Session& s, const Command&) {
  return expectNoHappening(s, Family::relaunch, "relaunch");
}

std::string expectOpenedURL(Session& s, const Command& c) {
  return expectHappening(s, c, Family::openedURL, "opened URL", [&](const desktop::Happening& h) {
    return h.text == c.text(0) ? std::string()
                               : "expected opened URL " + c.text(0) + ", got " + h.text;
  });
}

std::string expectNoOpenedURL(Session& s, const Command&) {
  return expectNoHappening(s, Family::openedURL, "opened URL");
}

std::string expectPrompt(Session& s, const Command& c) {
  return expectHappening(s, c, Family::prompt, "prompt", [&](const desktop::Happening& h) {
    std::string got = h.kind == desktop::Happening::Kind::accessibilityPrompt ? "accessibility"
                                                                              : "input-monitoring";
    return got == c.text(0) ? std::string()
                            : "expected prompt " + c.text(0) + ", got prompt " + got;
  });
}

std::string expectNoPrompt(Session& s, const Command&) {
  return expectNoHappening(s, Family::prompt, "prompt");
}

std::string expectUpdateCheck(Session& s, const Command& c) {
  return expectHappening(s, c, Family::updateCheck, "update check", anyHappening);
}

std::string expectNoUpdateCheck(Session& s, const Command&) {
  return expectNoHappening(s, Family::updateCheck, "update check");
}

std::string expectDefaults(Session& s, const Command& c) {
  auto value = s.defaults->object(c.text(0));
  const std::string& type = c.text(1);
  const std::string& want = c.text(2);
  const std::string expected = "expected " + c.text(0) + " " + type + " " + want;
  if (!value) return expected + ", got no value";
  bool ok = false;
  if (type == "bool") {
    ok = value->asBool() && *value->asBool() == (want == "true");
  } else if (type == "int") {
    ok = value->asInteger() && *value->asInteger() == readInteger(want);
  } else if (type == "real") {
    ok = value->asReal() && *value->asReal() == readNumber(want);
  } else if (type == "date") {
    ok = value->asDate() && readDate(want) && *value->asDate() == *readDate(want);
  } else if (type == "strings") {
    std::vector<std::string> got;
    if (const Array* items = value->asArray()) {
      ok = true;
      for (const Value& item : *items) {
        if (!item.asString()) ok = false;
        if (item.asString()) got.push_back(*item.asString());
      }
    }
    ok = ok && got == readTexts(want);
  } else if (type == "string") {
    ok = value->asString() && *value->asString() == want;
  } else if (type == "data") {
    ok = value->asData() && std::string(value->asData()->begin(), value->asData()->end()) == want;
  } else if (type == "rules") {
    if (!value->asData()) return expected + ", got " + describeValue(*value);
    std::string stored(value->asData()->begin(), value->asData()->end());
    if (!isCompactJSON(stored)) return expected + ", got JSON that is not compact: " + stored;
    auto got = decodeRules(stored);
    auto wanted = decodeRules(want);
    if (!wanted) return "the expected value is not an array of rules: " + want;
    ok = got && *got == *wanted;
  }
  return ok ? std::string() : expected + ", got " + describeValue(*value);
}

std::string expectNoDefaults(Session& s, const Command& c) {
  auto value = s.defaults->object(c.text(0));
  if (!value) return {};
  return "expected no value for " + c.text(0) + ", got " + describeValue(*value);
}

namespace {

std::string expectRunningIs(Session& s, const Command& c, bool wantRunning) {
  desktop::AppHandle app = s.app(c.text(0));
  bool running = app && s.desktop->isRunning(app);
  if (running == wantRunning) return {};
  return "expected " + c.text(0) + " " + yesNo(wantRunning, "running", "terminated") + ", got " +
         yesNo(running, "running", app ? "terminated" : "never launched");
}

std::string expectLastInput(Session& s, desktop::InputVerdict want) {
  auto verdict = s.desktop->lastInputVerdict();
  auto word = [](desktop::InputVerdict v) {
    return v == desktop::InputVerdict::delivered ? "delivered" : "swallowed";
  };
  if (verdict == want) return {};
  return std::string("expected the last input ") + word(want) + ", got " +
         (verdict ? word(*verdict) : "no input");
}

std::string expectRuleIs(Session& s, const Command& c, bool want) {
  VespaneAppDelegate* program = s.program();
  if (!program) return "expected the rule store of a running program, got none";
  auto rule = parseRuleID(c.text(0));
  bool has = rule && program->store().rules().count(*rule);
  if (has == want) return {};
  return "expected " + yesNo(want, "rule ", "no rule ") + c.text(0) + ", got " +
         yesNo(has, "it in the store", "none");
}

// The exceptions window's content as it is drawn now; none with the failure when it is not there.
std::optional<ViewNode> windowContent(Session& s, const std::string& which, std::string& failure) {
  auto window = s.programWindow(which);
  auto content = window ? s.kit->content(*window) : std::nullopt;
  if (!content) failure = "expected the " + which + " window's content, got no window";
  return content;
}

std::string shownLine(const desktop::ListRowTexts& row, std::size_t line) {
  return line < row.lines.size() ? row.lines[line] : std::string();
}

}  // namespace

std::string expectRunning(Session& s, const Command& c) {
  return expectRunningIs(s, c, true);
}

std::string expectTerminated(Session& s, const Command& c) {
  return expectRunningIs(s, c, false);
}

std::string expectWindows(Session& s, const Command& c) {
  desktop::AppHandle app = s.app(c.text(0));
  std::size_t count = app ? s.desktop->openWindowCount(app) : 0;
  if (static_cast<std::int64_t>(count) == c.integer(1)) return {};
  return "expected " + c.text(0) + " to have " + std::to_string(c.integer(1)) +
         " open windows, got " + std::to_string(count);
}

std::string expectFront(Session& s, const Command& c) {
  auto front = s.desktop->frontmost();
  std::string got = front ? s.appName(*front) : "none";
  if (got == c.text(0)) return {};
  return "expected " + c.text(0) + " in front, got " + got;
}

std::string expectKeyWindow(Session& s, const Command& c) {
  auto key = s.kit->keyWindow();
  std::string got = "none";
  if (key && key == s.programWindow("exceptions"))
    got = "exceptions";
  else if (key && key == s.programWindow("about"))
    got = "about";
  else if (key)
    got = "another window";
  if (got == c.text(0)) return {};
  return "expected key window " + c.text(0) + ", got " + got;
}

std::string expectDelivered(Session& s, const Command&) {
  return expectLastInput(s, desktop::InputVerdict::delivered);
}

std::string expectSwallowed(Session& s, const Command&) {
  return expectLastInput(s, desktop::InputVerdict::swallowed);
}

std::string expectTaps(Session& s, const Command& c) {
  bool mouse = s.desktop->tapExists(desktop::TapKind::mouse);
  bool keyboard = s.desktop->tapExists(desktop::TapKind::keyboard);
  std::string got = mouse && keyboard ? "both" : mouse ? "mouse" : keyboard ? "keyboard" : "none";
  if (got == c.text(0)) return {};
  return "expected taps " + c.text(0) + ", got " + got;
}

std::string expectExited(Session& s, const Command&) {
  // Each ended process of the program is seen once: after a relaunch the old process has
  // exited while the new one runs.
  for (auto& launch : s.launches) {
    if (launch.exitChecked || s.desktop->isRunning(launch.app)) continue;
    launch.exitChecked = true;
    return {};
  }
  return std::string("expected the program to have exited, got ") +
         (s.launches.empty() ? "no launch" : "it running");
}

std::string expectSetting(Session& s, const Command& c) {
  bool on = s.kit->automaticUpdates();
  if (on == (c.text(1) == "true")) return {};
  return "expected automaticUpdates " + c.text(1) + ", got " + yesNo(on, "true", "false");
}

std::string expectTime(Session& s, const Command& c) {
  if (s.desktop->now() == c.time(0)) return {};
  return "expected time " + formatTime(c.time(0)) + ", got " + formatTime(s.desktop->now());
}

std::string expectRules(Session& s, const Command& c) {
  VespaneAppDelegate* program = s.program();
  if (!program) return "expected the rule store of a running program, got none";
  auto count = program->store().rules().size();
  if (static_cast<std::int64_t>(count) == c.integer(0)) return {};
  return "expected " + std::to_string(c.integer(0)) + " rules, got " + std::to_string(count);
}

std::string expectRule(Session& s, const Command& c) {
  return expectRuleIs(s, c, true);
}

std::string expectNoRule(Session& s, const Command& c) {
  return expectRuleIs(s, c, false);
}

std::string expectViewText(Session& s, const Command& c) {
  std::string failure;
  auto content = windowContent(s, c.text(0), failure);
  if (!content) return failure;
  for (const auto& text : desktop::visibleTexts(*content))
    if (text == c.text(1)) return {};
  return "expected text " + quoted(c.text(1)) + " in the " + c.text(0) + " window, got none";
}

std::string expectList(Session& s, const Command& c) {
  std::string failure;
  auto content = windowContent(s, "exceptions", failure);
  if (!content) return failure;
  std::vector<std::string> names;
  for (const auto& row : desktop::listRows(*content)) names.push_back(shownLine(row, 0));
  std::vector<std::string> want;
  for (std::size_t i = 0; i < c.args.size(); ++i) want.push_back(c.text(i));
  if (names == want) return {};
  std::string got;
  for (const auto& n : names) got += (got.empty() ? "" : " ") + quoted(n);
  std::string expected;
  for (const auto& w : want) expected += (expected.empty() ? "" : " ") + quoted(w);
  return "expected the list " + (expected.empty() ? "empty" : expected) + ", got " +
         (got.empty() ? "an empty list" : got);
}

std::string expectRow(Session& s, const Command& c) {
  std::string failure;
  auto content = windowContent(s, "exceptions", failure);
  if (!content) return failure;
  auto rows = desktop::listRows(*content);
  auto n = static_cast<std::size_t>(c.integer(0));
  if (n > rows.size())
    return "expected row " + std::to_string(n) + ", got " + std::to_string(rows.size()) + " rows";
  const auto& row = rows[n - 1];
  if (shownLine(row, 0) == c.text(1) && shownLine(row, 1) == c.text(2)) return {};
  return "expected row " + std::to_string(n) + " " + quoted(c.text(1)) + " " + quoted(c.text(2)) +
         ", got " + quoted(shownLine(row, 0)) + " " + quoted(shownLine(row, 1));
}

}  // namespace vespane::scenario
