// Expectations about the world, the log, happenings and the program's stored state. Each looks
// and changes nothing but its own cursor.

#include "desktop/appkit/AppKitWorld.hpp"
#include "desktop/appkit/ViewInteraction.hpp"
#include "formats/QuotedText.hpp"
#include "language/DateText.hpp"
#include "language/Handles.hpp"
#include "language/Numbers.hpp"
#include "language/ValueType.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/View.hpp"
#include "rules/AppRule.hpp"
#include "scenario/Plays.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

using formats::shownQuoted;

// Gives a std::string rather than a const char*, so a caller can join the result with + to a
// literal.
std::string yesNo(bool b, const char* yes, const char* no) {
  return b ? yes : no;
}

// Happenings that expectations consume: a positive one takes the first match in view; a
// negative one holds when none is in view, and from then on only later ones are.
Outcome expectHappening(Session& s, const Command& c, Family family, const char* what,
                        const std::function<Outcome(const desktop::Happening&)>& mismatch) {
  // Each function here that reads s.unconsumed or s.uncheckedLog calls gather() before it looks,
  // so keep this call ahead of the queue's first use.
  s.gather();
  auto& pending = s.unconsumed[family];
  Outcome nearest;
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    // An empty answer means a match, so the oldest happening that fits is taken. Those before it
    // stay pending: with alerts A and B in view, expecting B takes B, and a later expectation of
    // no alert still fails on A.
    Outcome why = mismatch(*it);
    if (!why) {
      pending.erase(it);
      return {};
    }
    // The oldest mismatch is the one told. With alerts A and C pending and B expected, the failure
    // says it got A.
    if (!nearest) nearest = std::move(why);
  }
  // Each happening passed over left a reason here, so getting past this line means that the queue
  // was empty.
  if (nearest) return nearest;
  return Failure{std::string("expected ") + what + (c.args.empty() ? "" : " " + c.text(0)) +
                 ", got none"};
}

// Reports the oldest happening but drops them all, so one surprise fails one expectation and not
// the later ones of the same family too.
Outcome expectNoHappening(Session& s, Family family, const char* what) {
  s.gather();
  auto& pending = s.unconsumed[family];
  if (pending.empty()) return {};
  // Copied before the clear, which destroys the happening it comes from.
  const std::string text = pending.front().text;
  pending.clear();
  std::string got = text.empty() ? std::string(what) : shownQuoted(text);
  return Failure{std::string("expected no ") + what + ", got " + got};
}

Outcome anyHappening(const desktop::Happening&) {
  return {};
}

// True when a JSON text has no blank outside its strings.
bool isCompactJSON(const std::string& json) {
  // Blanks count only outside quotes, so the scan has to know where a string ends. {"a b":1}
  // passes, and {"a": 1} fails at the blank after the colon. A backslash keeps the next character
  // from ending the string. Spacing alone is judged, not whether the text is valid JSON.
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

// Writes a stored value as type then value, the order of the expectation line, so the two halves
// of a failure can be compared: "expected keyboardEnabled bool true, got bool false". Each case
// dereferences the accessor of the kind just switched on, so a new case must pair the two.
std::string describeValue(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::boolean:
      return std::string("bool ") + (*v.asBool() ? "true" : "false");
    case Value::Kind::integer:
      return "int " + std::to_string(*v.asInteger());
    case Value::Kind::real: {
      char text[40];
      // Seventeen significant digits tell any two doubles apart, so 0.1 shows as
      // 0.10000000000000001 and a difference in the last bit is visible.
      std::snprintf(text, sizeof text, "%.17g", *v.asReal());
      return std::string("real ") + text;
    }
    case Value::Kind::date:
      return "date " + formatDate(*v.asDate());
    case Value::Kind::string:
      return "string " + shownQuoted(*v.asString());
    case Value::Kind::data: {
      const auto& d = *v.asData();
      return "data " + shownQuoted(std::string(d.begin(), d.end()));
    }
    case Value::Kind::array: {
      std::string texts;
      for (const Value& item : *v.asArray()) {
        // One item that is not a string gives up the listing, since the comma-joined form can show
        // texts only.
        if (!item.asString()) return "an array";
        texts += (texts.empty() ? "" : ",") + *item.asString();
      }
      return "strings " + shownQuoted(texts);
    }
    case Value::Kind::dictionary:
      return "a dictionary";
    default:
      return "a value of another type";
  }
}

// expectLog compares these words with what follows level= on the line, so they must stay the same
// as the list in that verb's grammar row: debug|info|default|error|fault.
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

// Why the program has no keyboard tap, for a failure that wanted one: Cmd-W closing is off
// unless the defaults turn it on, and the tap needs Input Monitoring. Empty when it has one, or
// the program does not run.
std::string whyNoKeyboardTap(Session& s) {
  // The hint is empty where there is nothing to explain and otherwise begins with a blank, so
  // callers append it without a test.
  if (s.desktop->tapExists(desktop::TapKind::keyboard)) return {};
  const VespaneAppDelegate* program = s.program();
  if (!program) return {};
  // The switch is asked about before the permission: while closing by Cmd-W is off, advice to
  // grant Input Monitoring would not be enough.
  if (!program->keyboardEnabled())
    return " (the program has no keyboard tap: Cmd-W closing is off; turn it on with "
           "`defaults set keyboardEnabled bool true` before `launch`, or `menu choose "
           "menu.keyboard`)";
  return " (the program has no keyboard tap: Input Monitoring is not granted; `permission "
         "input-monitoring on`)";
}

}  // namespace

// Takes the oldest record whether or not it matches; unlike expectHappening it does not search.
// With records A and B, expecting B fails with "got A" and uses A up, so expecting B again then
// holds. A scenario therefore has to name records in the order of the queue.
Outcome expectLog(Session& s, const Command& c) {
  s.gather();
  const std::string want = "expected log " + shownQuoted(c.text(0));
  // A keyboard record that never came most often means there was no tap to see the keys.
  const std::string why =
      c.text(0).find("source=keyboard") != std::string::npos ? whyNoKeyboardTap(s) : "";
  if (s.uncheckedLog.empty()) return Failure{want + ", got no record" + why};
  // Moved out before pop_front destroys it; the failure texts below still need its message and
  // fields.
  const LogRecord got = std::move(s.uncheckedLog.front());
  s.uncheckedLog.pop_front();
  if (got.message != c.text(0)) return Failure{want + ", got " + shownQuoted(got.message) + why};
  // Who wrote it, and at which level, when the line asks.
  for (auto [option, value] : {std::pair<const char*, std::string>{"subsystem", got.subsystem},
                               {"category", got.category},
                               {"level", levelName(got.level)}}) {
    // Null when the line leaves the option out, and then that field is not compared. Of several
    // that differ, the first in the order subsystem, category, level is reported.
    const std::string* asked = c.optionText(option);
    if (asked && *asked != value)
      return Failure{want + " with " + option + " " + *asked + ", got " + value};
  }
  return {};
}

// Names the oldest record and counts the others: three left over read as the first one "and 2
// more". All are dropped, so the next expectation starts from an empty queue.
Outcome expectNoLog(Session& s, const Command&) {
  s.gather();
  if (s.uncheckedLog.empty()) return {};
  std::string got = shownQuoted(s.uncheckedLog.front().message);
  const std::size_t more = s.uncheckedLog.size() - 1;
  if (more) got += " and " + std::to_string(more) + " more";
  s.uncheckedLog.clear();
  return Failure{"expected no log record, got " + got};
}

// The line holds catalogue keys, while an alert carries shown texts, so s.text turns each key into
// the text to compare. When no alert is pending, the failure names the key as written.
Outcome expectAlert(Session& s, const Command& c) {
  const std::string message = s.text(c.text(0));
  // Stays empty when the line has no buttons=, which tells "do not look at the buttons" from a
  // list to compare.
  std::optional<std::vector<std::string>> buttons;
  if (auto keys = c.optionText("buttons")) {
    buttons.emplace();
    std::size_t start = 0;
    // Splits at commas: for "a,b" it takes "a" up to the comma at 1, then "b" from 2 to the end.
    // The <= lets an empty key after a last comma still count, so "a," asks for two buttons.
    while (start <= keys->size()) {
      auto comma = keys->find(',', start);
      auto key =
          keys->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      buttons->push_back(s.text(key));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  // The message is compared first, then the informative text, then the buttons in number and
  // order; the first difference is the one told.
  return expectHappening(s, c, Family::alert, "alert", [&](const desktop::Happening& h) -> Outcome {
    if (h.text != message)
      return Failure{"expected alert " + shownQuoted(message) + ", got alert " +
                     shownQuoted(h.text)};
    if (auto info = c.optionText("info"); info && *info != h.detail)
      return Failure{"expected alert info " + shownQuoted(*info) + ", got " +
                     shownQuoted(h.detail)};
    if (buttons && *buttons != h.items) {
      std::string got;
      for (const auto& b : h.items) got += (got.empty() ? "" : ",") + b;
      std::string want;
      for (const auto& b : *buttons) want += (want.empty() ? "" : ",") + b;
      return Failure{"expected alert buttons " + shownQuoted(want) + ", got " + shownQuoted(got)};
    }
    return {};
  });
}

Outcome expectNoAlert(Session& s, const Command&) {
  return expectNoHappening(s, Family::alert, "alert");
}

Outcome expectRelaunched(Session& s, const Command& c) {
  // The bundle path is asked for only once the program has been launched; before that it is left
  // empty.
  std::string ownPath =
      !s.programLaunched() ? "" : s.desktop->programSystem().bundles->mainBundle()->bundlePath();
  return expectHappening(
      s, c, Family::relaunch, "relaunch", [&](const desktop::Happening& h) -> Outcome {
        const auto& config = h.configuration;
        if (h.text != ownPath)
          return Failure{"expected a relaunch of " + ownPath + ", got " + h.text};
        // All three flags have to be right, and one wrong flag shows all of them, as in "got new
        // instance, activating, not in recent items".
        if (!config.createsNewApplicationInstance || config.activates || config.addsToRecentItems)
          return Failure{
              std::string("expected a relaunch as a new instance, in the background, not in "
                          "recent items, got ") +
              yesNo(config.createsNewApplicationInstance, "new instance", "same instance") + ", " +
              yesNo(config.activates, "activating", "background") + ", " +
              yesNo(config.addsToRecentItems, "in recent items", "not in recent items")};
        return {};
      });
}

Outcome expectNoRelaunch(Session& s, const Command&) {
  return expectNoHappening(s, Family::relaunch, "relaunch");
}

Outcome expectOpenedURL(Session& s, const Command& c) {
  return expectHappening(s, c, Family::openedURL, "opened URL",
                         [&](const desktop::Happening& h) -> Outcome {
                           if (h.text == c.text(0)) return {};
                           return Failure{"expected opened URL " + c.text(0) + ", got " + h.text};
                         });
}

Outcome expectNoOpenedURL(Session& s, const Command&) {
  return expectNoHappening(s, Family::openedURL, "opened URL");
}

Outcome expectPrompt(Session& s, const Command& c) {
  return expectHappening(s, c, Family::prompt, "prompt",
                         [&](const desktop::Happening& h) -> Outcome {
                           // Every kind but accessibilityPrompt is called input-monitoring here,
                           // so a third kind in the prompt family would need a word of its own.
                           std::string got = h.kind == desktop::Happening::Kind::accessibilityPrompt
                                                 ? "accessibility"
                                                 : "input-monitoring";
                           if (got == c.text(0)) return {};
                           return Failure{"expected prompt " + c.text(0) + ", got prompt " + got};
                         });
}

Outcome expectNoPrompt(Session& s, const Command&) {
  return expectNoHappening(s, Family::prompt, "prompt");
}

Outcome expectUpdateCheck(Session& s, const Command& c) {
  return expectHappening(s, c, Family::updateCheck, "update check", anyHappening);
}

Outcome expectNoUpdateCheck(Session& s, const Command&) {
  return expectNoHappening(s, Family::updateCheck, "update check");
}

Outcome expectDefaults(Session& s, const Command& c) {
  auto value = s.defaults->object(c.text(0));
  const std::string& type = c.text(1);
  const std::string& want = c.text(2);
  const std::string expected = "expected " + c.text(0) + " " + type + " " + want;
  if (!value) return Failure{expected + ", got no value"};
  bool ok = false;
  switch (wordValue(kValueTypes, type).value_or(ValueType::string)) {
    case ValueType::boolean:
      // As in the cases below, the value is first asked for as the wanted type; an empty answer
      // leaves ok false, and the failure then shows what is stored. Anything but "true" means
      // false here, since checkDefaultsValue refuses other words.
      ok = value->asBool() && *value->asBool() == (want == "true");
      break;
    case ValueType::integer:
      ok = value->asInteger() && *value->asInteger() == readInteger(want);
      break;
    case ValueType::real:
      // Equality is exact, without a tolerance: the stored double must be the very one that the
      // text reads as.
      ok = value->asReal() && *value->asReal() == readNumber(want);
      break;
    case ValueType::date:
      ok = value->asDate() && readDate(want) && *value->asDate() == *readDate(want);
      break;
    case ValueType::strings: {
      std::vector<std::string> got;
      if (const Array* items = value->asArray()) {
        // An empty array can match an empty list. A single item that is not a string spoils the
        // match for good, even if the remaining texts are the wanted ones.
        ok = true;
        for (const Value& item : *items) {
          if (!item.asString()) ok = false;
          if (item.asString()) got.push_back(*item.asString());
        }
      }
      ok = ok && got == readTexts(want);
      break;
    }
    case ValueType::string:
      ok = value->asString() && *value->asString() == want;
      break;
    case ValueType::data:
      ok = value->asData() && std::string(value->asData()->begin(), value->asData()->end()) == want;
      break;
    // Rules are compared after decoding, so differences in how the JSON is written would go
    // unseen; that is why the stored text is first tested for blanks on its own.
    case ValueType::rules: {
      if (!value->asData()) return Failure{expected + ", got " + describeValue(*value)};
      std::string stored(value->asData()->begin(), value->asData()->end());
      if (!isCompactJSON(stored))
        return Failure{expected + ", got JSON that is not compact: " + stored};
      auto got = decodeRules(stored);
      auto wanted = decodeRules(want);
      // Told as a mistake in the line, not in the program: checkTypedValue accepts any valid JSON,
      // so a value such as 5 gets this far.
      if (!wanted) return Failure{"the expected value is not an array of rules: " + want};
      ok = got && *got == *wanted;
      break;
    }
  }
  if (ok) return {};
  return Failure{expected + ", got " + describeValue(*value)};
}

Outcome expectNoDefaults(Session& s, const Command& c) {
  auto value = s.defaults->object(c.text(0));
  if (!value) return {};
  return Failure{"expected no value for " + c.text(0) + ", got " + describeValue(*value)};
}

namespace {

Outcome expectRunningIs(Session& s, const Command& c, bool wantRunning) {
  desktop::AppHandle app = s.app(c.text(0));
  // A handle without an application counts as not running, so expecting it to be terminated holds.
  // The text "never launched" shows the difference when it was expected to run.
  bool running = app && s.desktop->processes().isRunning(app);
  if (running == wantRunning) return {};
  return Failure{"expected " + c.text(0) + " " + yesNo(wantRunning, "running", "terminated") +
                 ", got " + yesNo(running, "running", app ? "terminated" : "never launched")};
}

Outcome expectLastInput(Session& s, desktop::InputVerdict want) {
  // Empty when there has been no input; an empty optional equals neither verdict, so both
  // expectations then fail with "got no input".
  auto verdict = s.desktop->lastInputVerdict();
  auto word = [](desktop::InputVerdict v) {
    return v == desktop::InputVerdict::delivered ? "delivered" : "swallowed";
  };
  if (verdict == want) return {};
  return Failure{std::string("expected the last input ") + word(want) + ", got " +
                 (verdict ? word(*verdict) : "no input")};
}

Outcome expectRuleIs(Session& s, const Command& c, bool want) {
  VespaneAppDelegate* program = s.program();
  // Without a program both rule and no-rule fail; an absent store is not taken for an empty one.
  if (!program) return Failure{"expected the rule store of a running program, got none"};
  auto rule = parseRuleID(c.text(0));
  bool has = rule && program->store().rules().count(*rule);
  if (has == want) return {};
  return Failure{"expected " + yesNo(want, "rule ", "no rule ") + c.text(0) + ", got " +
                 yesNo(has, "it in the store", "none")};
}

// The exceptions window's content as it is drawn now; none with the failure when it is not there.
std::optional<ViewNode> windowContent(Session& s, std::string_view which, Outcome& failure) {
  // A missing window and a window without content give the same failure. It is written only when
  // nothing is returned, so callers read it in that case alone.
  auto window = s.programWindow(which);
  auto content = window ? s.kit->content(*window) : std::nullopt;
  if (!content)
    failure = Failure{"expected the " + std::string(which) + " window's content, got no window"};
  return content;
}

// A line the row does not have reads as empty text, so expecting "" as the detail holds for a row
// that has just a name.
std::string shownLine(const desktop::ListRowTexts& row, std::size_t line) {
  return line < row.lines.size() ? row.lines[line] : std::string();
}

}  // namespace

Outcome expectRunning(Session& s, const Command& c) {
  return expectRunningIs(s, c, true);
}

Outcome expectTerminated(Session& s, const Command& c) {
  return expectRunningIs(s, c, false);
}

Outcome expectWindows(Session& s, const Command& c) {
  desktop::AppHandle app = s.app(c.text(0));
  std::size_t count = app ? s.desktop->windows().windowsOf(app).size() : 0;
  if (static_cast<std::int64_t>(count) == c.integer(1)) return {};
  return Failure{"expected " + c.text(0) + " to have " + std::to_string(c.integer(1)) +
                 " open windows, got " + std::to_string(count)};
}

Outcome expectFront(Session& s, const Command& c) {
  auto front = s.desktop->processes().frontmost();
  std::string got = front ? s.appName(*front) : "none";
  if (got == c.text(0)) return {};
  return Failure{"expected " + c.text(0) + " in front, got " + got};
}

Outcome expectKeyWindow(Session& s, const Command& c) {
  auto key = s.kit->keyWindow();
  std::string got = "none";
  if (key) {
    got = std::string(s.programWindowHandle(key));
    // This text matches no word that the grammar allows after expect key-window, so such a window
    // fails whatever the line expects.
    if (got.empty()) got = "another window";
  }
  if (got == c.text(0)) return {};
  return Failure{"expected key window " + c.text(0) + ", got " + got};
}

Outcome expectDelivered(Session& s, const Command&) {
  return expectLastInput(s, desktop::InputVerdict::delivered);
}

Outcome expectSwallowed(Session& s, const Command&) {
  return expectLastInput(s, desktop::InputVerdict::swallowed);
}

Outcome expectTaps(Session& s, const Command& c) {
  bool mouse = s.desktop->tapExists(desktop::TapKind::mouse);
  bool keyboard = s.desktop->tapExists(desktop::TapKind::keyboard);
  // The four answers are exact: expecting mouse fails with "got both" when the keyboard tap exists
  // too.
  std::string got = mouse && keyboard ? "both" : mouse ? "mouse" : keyboard ? "keyboard" : "none";
  if (got == c.text(0)) return {};
  const bool wanted = c.text(0) == "keyboard" || c.text(0) == "both";
  return Failure{"expected taps " + c.text(0) + ", got " + got +
                 (wanted ? whyNoKeyboardTap(s) : "")};
}

Outcome expectExited(Session& s, const Command&) {
  // Each ended process of the program is seen once: after a relaunch the old process has
  // exited while the new one runs.
  if (s.takeExitedLaunch()) return {};
  return Failure{std::string("expected the program to have exited, got ") +
                 (s.programLaunched() ? "it running" : "no launch")};
}

Outcome expectSetting(Session& s, const Command& c) {
  // The setting's name is not looked at, because the grammar allows automaticUpdates and nothing
  // else there.
  bool on = s.kit->automaticUpdates();
  if (on == (c.text(1) == "true")) return {};
  return Failure{"expected automaticUpdates " + c.text(1) + ", got " + yesNo(on, "true", "false")};
}

Outcome expectTime(Session& s, const Command& c) {
  if (s.desktop->now() == c.time(0)) return {};
  return Failure{"expected time " + formatTime(c.time(0)) + ", got " +
                 formatTime(s.desktop->now())};
}

Outcome expectRules(Session& s, const Command& c) {
  VespaneAppDelegate* program = s.program();
  if (!program) return Failure{"expected the rule store of a running program, got none"};
  auto count = program->store().rules().size();
  if (static_cast<std::int64_t>(count) == c.integer(0)) return {};
  return Failure{"expected " + std::to_string(c.integer(0)) + " rules, got " +
                 std::to_string(count)};
}

Outcome expectRule(Session& s, const Command& c) {
  return expectRuleIs(s, c, true);
}

Outcome expectNoRule(Session& s, const Command& c) {
  return expectRuleIs(s, c, false);
}

Outcome expectViewText(Session& s, const Command& c) {
  Outcome failure;
  auto content = windowContent(s, c.text(0), failure);
  if (!content) return failure;
  // A whole text must be equal; a part of a longer one does not count.
  for (const auto& text : desktop::visibleTexts(*content))
    if (text == c.text(1)) return {};
  return Failure{"expected text " + shownQuoted(c.text(1)) + " in the " + c.text(0) +
                 " window, got none"};
}

Outcome expectList(Session& s, const Command& c) {
  Outcome failure;
  auto content = windowContent(s, wordFor(kProgramWindows, ProgramWindow::exceptions), failure);
  if (!content) return failure;
  std::vector<std::string> names;
  for (const auto& row : desktop::listRows(*content)) names.push_back(shownLine(row, 0));
  std::vector<std::string> want;
  // A line without names leaves want empty and so asks for an empty list. Order and number count:
  // "Notes" "Mail" fails against a list of Mail, Notes.
  for (std::size_t i = 0; i < c.args.size(); ++i) want.push_back(c.text(i));
  if (names == want) return {};
  std::string got;
  for (const auto& n : names) got += (got.empty() ? "" : " ") + shownQuoted(n);
  std::string expected;
  for (const auto& w : want) expected += (expected.empty() ? "" : " ") + shownQuoted(w);
  return Failure{"expected the list " + (expected.empty() ? "empty" : expected) + ", got " +
                 (got.empty() ? "an empty list" : got)};
}

Outcome expectRow(Session& s, const Command& c) {
  Outcome failure;
  auto content = windowContent(s, wordFor(kProgramWindows, ProgramWindow::exceptions), failure);
  if (!content) return failure;
  auto rows = desktop::listRows(*content);
  // Rows are counted from 1, so row 1 is rows[0]. A number past the end is answered with how many
  // rows there are.
  auto n = static_cast<std::size_t>(c.integer(0));
  if (n > rows.size())
    return Failure{"expected row " + std::to_string(n) + ", got " + std::to_string(rows.size()) +
                   " rows"};
  const auto& row = rows[n - 1];
  if (shownLine(row, 0) == c.text(1) && shownLine(row, 1) == c.text(2)) return {};
  return Failure{"expected row " + std::to_string(n) + " " + shownQuoted(c.text(1)) + " " +
                 shownQuoted(c.text(2)) + ", got " + shownQuoted(shownLine(row, 0)) + " " +
                 shownQuoted(shownLine(row, 1))};
}

}  // namespace vespane::scenario
