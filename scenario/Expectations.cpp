// Expectations about the world, the log, happenings and the program's stored state. Each looks
// and changes nothing but its own cursor.

#include "desktop/appkit/AppKitWorld.hpp"
#include "desktop/appkit/ViewInteraction.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/View.hpp"
#include "rules/AppRule.hpp"
#include "scenario/Session.hpp"
#include "scenario/Values.hpp"

namespace vespane::scenario {

namespace {

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

std::string expectLog(Session& s, const Command& c) {
  auto log = s.monitorLog();
  if (c.verb == "expect no-log") {
    if (s.logChecked >= log.size()) return {};
    std::string got = quoted(log[s.logChecked]);
    std::size_t more = log.size() - s.logChecked - 1;
    if (more) got += " and " + std::to_string(more) + " more";
    s.logChecked = log.size();
    return "expected no log record, got " + got;
  }
  if (s.logChecked >= log.size()) return "expected log " + quoted(c.text(0)) + ", got no record";
  const std::string& got = log[s.logChecked++];
  if (got != c.text(0)) return "expected log " + quoted(c.text(0)) + ", got " + quoted(got);
  return {};
}

std::string yesNo(bool b, const char* yes, const char* no) {
  return b ? yes : no;
}

// Happenings that expectations consume: a positive one takes the first match in view; a
// negative one holds when none is in view, and from then on only later ones are.
std::string expectHappening(Session& s, const Command& c, Family family, const char* what,
                            const std::function<std::string(const desktop::Happening&)>& mismatch) {
  auto pending = s.pending(family);
  const auto& all = s.desktop->happenings();
  auto& consumed = s.consumed[family];
  if (c.verb.rfind("expect no-", 0) == 0) {
    consumed.mark = all.size();
    if (pending.empty()) return {};
    const auto& h = all[pending.front()];
    std::string got = h.text.empty() ? std::string(what) : quoted(h.text);
    return std::string("expected no ") + what + ", got " + got;
  }
  std::string nearest;
  for (std::size_t i : pending) {
    std::string why = mismatch(all[i]);
    if (why.empty()) {
      consumed.used.insert(i);
      return {};
    }
    if (nearest.empty()) nearest = why;
  }
  if (!nearest.empty()) return nearest;
  return std::string("expected ") + what + (c.args.empty() ? "" : " " + c.text(0)) + ", got none";
}

std::string expectAlert(Session& s, const Command& c) {
  if (c.args.empty()) {  // expect no-alert
    return expectHappening(s, c, Family::alert, "alert",
                           [](const desktop::Happening&) { return std::string(); });
  }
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
    case Value::Kind::real:
      return "real " + std::to_string(*v.asReal());
    case Value::Kind::string:
      return "string " + quoted(*v.asString());
    case Value::Kind::data: {
      const auto& d = *v.asData();
      return "data " + quoted(std::string(d.begin(), d.end()));
    }
    case Value::Kind::array:
      return "an array";
    case Value::Kind::dictionary:
      return "a dictionary";
    default:
      return "a value of another type";
  }
}

std::string expectDefaults(Session& s, const Command& c) {
  auto value = s.defaults->object(c.text(0));
  if (c.verb == "expect no-defaults") {
    if (!value) return {};
    return "expected no value for " + c.text(0) + ", got " + describeValue(*value);
  }
  const std::string& type = c.text(1);
  const std::string& want = c.text(2);
  const std::string expected = "expected " + c.text(0) + " " + type + " " + want;
  if (!value) return expected + ", got no value";
  bool ok = false;
  if (type == "bool") {
    ok = value->asBool() && *value->asBool() == (want == "true");
  } else if (type == "int") {
    ok = value->asInteger() && *value->asInteger() == std::stoll(want);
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

std::string expectWorld(Session& s, const Command& c) {
  auto& d = *s.desktop;
  const std::string& v = c.verb;
  if (v == "expect running" || v == "expect terminated") {
    bool wantRunning = v == "expect running";
    desktop::AppHandle app = s.app(c.text(0));
    bool running = app && d.isRunning(app);
    if (running == wantRunning) return {};
    return "expected " + c.text(0) + " " + yesNo(wantRunning, "running", "terminated") + ", got " +
           yesNo(running, "running", app ? "terminated" : "never launched");
  }
  if (v == "expect windows") {
    desktop::AppHandle app = s.app(c.text(0));
    std::size_t count = app ? d.openWindowCount(app) : 0;
    if (static_cast<std::int64_t>(count) == c.integer(1)) return {};
    return "expected " + c.text(0) + " to have " + std::to_string(c.integer(1)) +
           " open windows, got " + std::to_string(count);
  }
  if (v == "expect front") {
    auto front = d.frontmost();
    std::string got = front ? s.appName(*front) : "none";
    if (got == c.text(0)) return {};
    return "expected " + c.text(0) + " in front, got " + got;
  }
  if (v == "expect key-window") {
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
  if (v == "expect delivered" || v == "expect swallowed") {
    auto verdict = d.lastInputVerdict();
    std::string got = !verdict                                       ? "no input"
                      : *verdict == desktop::InputVerdict::delivered ? "delivered"
                                                                     : "swallowed";
    std::string want = v.substr(7);
    if (got == want) return {};
    return "expected the last input " + want + ", got " + got;
  }
  if (v == "expect taps") {
    bool mouse = d.tapExists(desktop::TapKind::mouse);
    bool keyboard = d.tapExists(desktop::TapKind::keyboard);
    std::string got = mouse && keyboard ? "both" : mouse ? "mouse" : keyboard ? "keyboard" : "none";
    if (got == c.text(0)) return {};
    return "expected taps " + c.text(0) + ", got " + got;
  }
  if (v == "expect exited") {
    // Each ended process of the program is seen once: after a relaunch the old process has
    // exited while the new one runs.
    for (auto& launch : s.launches) {
      if (launch.exitChecked || d.isRunning(launch.app)) continue;
      launch.exitChecked = true;
      return {};
    }
    return std::string("expected the program to have exited, got ") +
           (s.launches.empty() ? "no launch" : "it running");
  }
  if (v == "expect setting") {
    bool on = s.kit->automaticUpdates();
    if (on == (c.text(1) == "true")) return {};
    return "expected automaticUpdates " + c.text(1) + ", got " + yesNo(on, "true", "false");
  }
  if (v == "expect time") {
    if (d.now() == c.time(0)) return {};
    return "expected time " + formatTime(c.time(0)) + ", got " + formatTime(d.now());
  }
  return "internal: no expectation " + v;
}

std::string expectRules(Session& s, const Command& c) {
  VespaneAppDelegate* program = s.program();
  if (!program) return "expected the rule store of a running program, got none";
  const auto& rules = program->store().rules();
  if (c.verb == "expect rules") {
    if (static_cast<std::int64_t>(rules.size()) == c.integer(0)) return {};
    return "expected " + std::to_string(c.integer(0)) + " rules, got " +
           std::to_string(rules.size());
  }
  auto rule = parseRuleID(c.text(0));
  bool has = rule && rules.count(*rule);
  bool want = c.verb == "expect rule";
  if (has == want) return {};
  return "expected " + yesNo(want, "rule ", "no rule ") + c.text(0) + ", got " +
         yesNo(has, "it in the store", "none");
}

std::string expectWindowContent(Session& s, const Command& c) {
  const std::string which = c.verb == "expect view-text" ? c.text(0) : "exceptions";
  auto window = s.programWindow(which);
  auto content = window ? s.kit->content(*window) : std::nullopt;
  if (!content) return "expected the " + which + " window's content, got no window";
  if (c.verb == "expect view-text") {
    for (const auto& text : desktop::visibleTexts(*content))
      if (text == c.text(1)) return {};
    return "expected text " + quoted(c.text(1)) + " in the " + which + " window, got none";
  }
  auto rows = desktop::listRows(*content);
  auto shown = [&](const desktop::ListRowTexts& row, std::size_t line) {
    return line < row.lines.size() ? row.lines[line] : std::string();
  };
  if (c.verb == "expect list") {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(shown(row, 0));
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
  // expect row N NAME DETAIL
  auto n = static_cast<std::size_t>(c.integer(0));
  if (n > rows.size())
    return "expected row " + std::to_string(n) + ", got " + std::to_string(rows.size()) + " rows";
  const auto& row = rows[n - 1];
  if (shown(row, 0) == c.text(1) && shown(row, 1) == c.text(2)) return {};
  return "expected row " + std::to_string(n) + " " + quoted(c.text(1)) + " " + quoted(c.text(2)) +
         ", got " + quoted(shown(row, 0)) + " " + quoted(shown(row, 1));
}

}  // namespace

std::string playExpectation(Session& s, const Command& c) {
  const std::string& v = c.verb;
  if (auto menu = playMenuExpectation(s, c)) return *menu;
  if (v == "expect log" || v == "expect no-log") return expectLog(s, c);
  if (v == "expect alert" || v == "expect no-alert") return expectAlert(s, c);
  if (v == "expect relaunched" || v == "expect no-relaunch") return expectRelaunched(s, c);
  if (v == "expect opened-url" || v == "expect no-opened-url") {
    return expectHappening(s, c, Family::openedURL, "opened URL", [&](const desktop::Happening& h) {
      return h.text == c.text(0) ? std::string()
                                 : "expected opened URL " + c.text(0) + ", got " + h.text;
    });
  }
  if (v == "expect prompt" || v == "expect no-prompt") {
    return expectHappening(s, c, Family::prompt, "prompt", [&](const desktop::Happening& h) {
      std::string got = h.kind == desktop::Happening::Kind::accessibilityPrompt
                            ? "accessibility"
                            : "input-monitoring";
      return got == c.text(0) ? std::string()
                              : "expected prompt " + c.text(0) + ", got prompt " + got;
    });
  }
  if (v == "expect update-check" || v == "expect no-update-check") {
    return expectHappening(s, c, Family::updateCheck, "update check",
                           [](const desktop::Happening&) { return std::string(); });
  }
  if (v == "expect defaults" || v == "expect no-defaults") return expectDefaults(s, c);
  if (v == "expect rules" || v == "expect rule" || v == "expect no-rule") return expectRules(s, c);
  if (v == "expect list" || v == "expect row" || v == "expect view-text")
    return expectWindowContent(s, c);
  return expectWorld(s, c);
}

}  // namespace vespane::scenario
