/*
 * Turns scenario text into checked commands, and builds the verbs' help from the same grammar
 * table that the checking uses. A line is cut into tokens, then a LineReader made for that line
 * finds the verb's row, converts the arguments and fills the Command. The Parser carries what
 * earlier lines made: handles with their kinds, the number of screens, and the applications whose
 * reopen opens a window. Lines must therefore be read in order. A line changes that state once it
 * has passed its checks; a failed one does so only when the caller asks for it.
 */
#include "scenario/Parser.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "language/GeometryText.hpp"
#include "language/Handles.hpp"
#include "language/KeyCombo.hpp"
#include "language/Numbers.hpp"
#include "picture/Picture.hpp"
#include "scenario/Grammar.hpp"
#include "language/Lexer.hpp"
#include "scenario/OptionWords.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

std::string quote(std::string_view s) {
  return "'" + std::string(s) + "'";
}

// Compares whole components, so a/../b is caught while a..b/c is not.
bool hasParentComponent(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    auto slash = path.find('/', start);
    auto end = slash == std::string_view::npos ? path.size() : slash;
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// The number of single-character insertions, deletions and substitutions from `a` to `b`.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // One row of the distance table is enough: row[j] is the distance from the part of `a` read so
  // far to the first j characters of `b`, and `diagonal` saves the previous row's value that the
  // step before overwrote. Two swapped letters cost two edits: opne to open is 2.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// " (did you mean 'X'?)" for the one candidate nearest to `typed`, within two edits; empty when
// none is, or two are as near.
std::string didYouMean(std::string_view typed, const std::vector<std::string_view>& candidates) {
  // Starting at 3 admits distances up to 2, since a candidate must be strictly nearer than `best`
  // to be taken.
  std::size_t best = 3;
  std::optional<std::string_view> found;
  bool tie = false;
  for (std::string_view candidate : candidates) {
    // The typed word can itself be a candidate, as when a scenario line uses one of the shell's
    // own words; it must not be suggested back.
    if (candidate == typed) continue;
    const std::size_t d = editDistance(typed, candidate);
    // A strictly nearer candidate clears an earlier tie. The same word listed twice is not a tie,
    // because the words are compared as well as the distances.
    if (d < best) {
      best = d;
      found = candidate;
      tie = false;
    } else if (d == best && found && *found != candidate) {
      tie = true;
    }
  }
  if (!found || tie) return {};
  return " (did you mean " + quote(*found) + "?)";
}

bool isReservedApp(std::string_view h) {
  return h == kProgramHandle;
}

}  // namespace

// Checks one line against its verb's syntax and the parser's handles.
class LineReader {
 public:
  // Both references are kept, so the parser and the command must outlive the reader. A reader
  // serves one line: made_ is not emptied between reads.
  LineReader(Parser& parser, Command& command) : p_(parser), c_(command) {}

  // Gives back the error, if any.
  Outcome read(const std::vector<Token>& tokens);
  // After an error in a file: the handles the line names as new, and the screen it attaches,
  // count as made all the same, so only lines wrong in themselves are reported.
  void keepWhatItMakes(const std::vector<Token>& tokens);

 private:
  // Checks one token against its parameter's type and stores the typed value in `out`, which is
  // not to be used after a failure. The parser's state is only read here; new handles wait in
  // made_.
  Outcome convert(const Param& param, const Token& token, Arg& out);
  // Gives no failure when the text names something of this kind: made by an earlier line, made by
  // this one, or the program's own.
  Outcome existing(std::string_view text, Parser::HandleKind kind);
  // Both ends of the range are allowed; `what` names the value in the error.
  Outcome integerIn(std::string_view text, std::int64_t low, std::int64_t high,
                    std::string_view what, Arg& out);

  Parser& p_;
  Command& c_;
  std::size_t firstArgument_ = 1;  // the token after the verb's words
  // Handles this line makes, held back until the whole line is known to be good. An error halfway
  // thus leaves the parser's map as it was, and the same line can be typed again with the same
  // handle.
  std::vector<std::pair<std::string, Parser::HandleKind>> made_;
};

Outcome LineReader::integerIn(std::string_view text, std::int64_t low, std::int64_t high,
                              std::string_view what, Arg& out) {
  auto n = readInteger(text);
  if (!n) return Failure{"bad number " + quote(text) + " (" + std::string(what) + ")"};
  if (*n < low || *n > high)
    return Failure{std::string(what) + " " + quote(text) + " is out of range (" +
                   std::to_string(low) + " to " + std::to_string(high) + ")"};
  out = *n;
  return {};
}

Outcome LineReader::existing(std::string_view text, Parser::HandleKind kind) {
  bool isApp = kind == Parser::HandleKind::app;
  // The program's own handle and windows are accepted without an entry in the handles map.
  if (isApp ? isReservedApp(text) : isProgramWindow(text)) return {};
  auto it = p_.handles_.find(text);
  // Handles made earlier in this same line count too, although they reach the parser's map only
  // later.
  for (const auto& [h, k] : made_)
    if (h == text && k == kind) return {};
  if (it == p_.handles_.end()) {
    // Only handles of the wanted kind are suggested, so a mistyped window is not answered with an
    // application's name.
    std::vector<std::string_view> known;
    for (const auto& [h, k] : p_.handles_)
      if (k == kind) known.push_back(h);
    for (const auto& [h, k] : made_)
      if (k == kind) known.push_back(h);
    if (isApp) known.push_back(kProgramHandle);
    for (const auto& w : kProgramWindows)
      if (!isApp) known.push_back(w.word);
    return Failure{"unknown handle " + quote(text) + didYouMean(text, known)};
  }
  if (it->second != kind)
    return Failure{quote(text) + (isApp ? " is a window, not an application"
                                        : " is an application, not a window")};
  return {};
}

Outcome LineReader::convert(const Param& param, const Token& token, Arg& out) {
  const std::string& t = token.text;
  constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t int32Min = std::numeric_limits<std::int32_t>::min();
  switch (param.type) {
    case Type::text:
      out = t;
      return {};
    case Type::key:
    case Type::catalogue:
      if (t.empty()) return Failure{"empty argument"};
      out = t;
      return {};
    case Type::picture:
      if (!picture::isPicturePath(t))
        return Failure{"a picture is a .png or .svg file, not " + quote(t)};
      // A scenario writes inside its folder; a person at the shell writes where they like.
      if (!p_.picturesAnywhere_) {
        if (t.front() == '/')
          return Failure{"a picture's path is relative to its folder: " + quote(t)};
        if (hasParentComponent(t)) return Failure{"a picture's path has no '..': " + quote(t)};
      }
      out = t;
      return {};
    case Type::path:
      if (t.empty()) return Failure{"empty argument"};
      // The files a scenario makes stay in its sandbox: no path climbs out of it.
      if (hasParentComponent(t))
        return Failure{"a path with a '..' component is refused: " + quote(t)};
      out = t;
      return {};
    case Type::word:
      if (!listHas(param.shown, t))
        return Failure{"expected " + std::string(param.shown) + ", not " + quote(t) +
                       didYouMean(t, listedWords(param.shown))};
      out = t;
      return {};
    case Type::time: {
      auto micros = readTime(t);
      // The clock counts microseconds: a shorter time would be no time at all.
      if (const auto n = readNumber(t); micros && n && *n > 0 && *n < 1e-6)
        return Failure{"time " + quote(t) + " is below a microsecond, the clock's least step"};
      if (!micros) {
        // A text that reads as a number but not as a time is out of range; otherwise it is no
        // number at all. The two get different messages.
        if (readNumber(t))
          return Failure{"time " + quote(t) + " is out of range (0 to 1000000 seconds)"};
        return Failure{"bad number " + quote(t) + " (seconds)"};
      }
      out = Duration{*micros};
      return {};
    }
    case Type::integer:
      return integerIn(t, std::numeric_limits<std::int64_t>::min(),
                       std::numeric_limits<std::int64_t>::max(), "integer", out);
    case Type::count:
      return integerIn(t, 0, int32Max, "count", out);
    case Type::index:
      return integerIn(t, 1, int32Max, "number", out);
    case Type::pid:
      return integerIn(t, 1, int32Max, "pid", out);
    case Type::u32:
      return integerIn(t, 0, std::numeric_limits<std::uint32_t>::max(), "window number", out);
    case Type::i32:
      return integerIn(t, int32Min, int32Max, "integer", out);
    case Type::depth:
      return integerIn(t, 1, 32, "depth", out);
    case Type::screen:
      // Without a screen the range would read 0 to -1, so this case has a message of its own. With
      // two screens attached the index runs from 0 to 1.
      if (p_.screens_ == 0) return Failure{"no screen is attached"};
      return integerIn(t, 0, p_.screens_ - 1, "screen index", out);
    case Type::alpha: {
      auto n = readNumber(t);
      if (!n) return Failure{"bad number " + quote(t) + " (alpha)"};
      if (*n < 0 || *n > 1) return Failure{"alpha " + quote(t) + " is out of range (0 to 1)"};
      out = *n;
      return {};
    }
    case Type::xy: {
      auto point = readPoint(t);
      if (!point) return Failure{"bad point " + quote(t) + " (X,Y)"};
      out = *point;
      return {};
    }
    case Type::point: {
      // The comma is looked for first, so a dot inside a coordinate is not mistaken for the one in
      // W.PART.
      if (t.find(',') != std::string::npos) return convert({Type::xy}, token, out);
      // Splits at the last dot: w1.close gives window w1 and part close. The window must exist
      // already, and the part must be in kWindowParts.
      auto dot = t.rfind('.');
      if (dot == std::string::npos) return Failure{"bad point " + quote(t) + " (X,Y or W.PART)"};
      std::string window = t.substr(0, dot), part = t.substr(dot + 1);
      if (auto error = existing(window, Parser::HandleKind::window)) return error;
      if (!wordValue(kWindowParts, part))
        return Failure{"unknown window part " + quote(part) + " (" +
                       joinedWords(kWindowParts, ", ") + ")"};
      out = WindowPart{window, part};
      return {};
    }
    case Type::frame: {
      auto frame = readFrame(t);
      if (!frame) return Failure{"bad frame " + quote(t) + " (X,Y,W,H with W and H above 0)"};
      out = *frame;
      return {};
    }
    case Type::size: {
      auto size = readSize(t);
      if (!size) return Failure{"bad size " + quote(t) + " (WxH)"};
      out = *size;
      return {};
    }
    case Type::newApp:
    case Type::newWindow: {
      if (!isHandle(t))
        return Failure{"bad handle " + quote(t) + " (ASCII letters, digits, _ and -)"};
      // The word `none` cannot be a handle because a front parameter takes it as a word of its
      // own, before it looks at handles.
      if (isReservedHandle(t) || t == "none") return Failure{"handle " + quote(t) + " is reserved"};
      if (p_.handles_.count(t)) return Failure{"handle " + quote(t) + " is already made"};
      made_.emplace_back(
          t, param.type == Type::newApp ? Parser::HandleKind::app : Parser::HandleKind::window);
      out = t;
      return {};
    }
    case Type::front:
      // Only here does `none` pass; any other text is checked as an ordinary application below.
      if (t == "none") {
        out = t;
        return {};
      }
      [[fallthrough]];
    case Type::app:
      if (auto error = existing(t, Parser::HandleKind::app)) return error;
      out = t;
      return {};
    case Type::userApp:
      // This test has to come before existing(), which accepts the program's handle.
      if (isReservedApp(t))
        return Failure{quote(t) + " is the program, not one of the scenario's applications"};
      if (auto error = existing(t, Parser::HandleKind::app)) return error;
      out = t;
      return {};
    case Type::window:
      if (auto error = existing(t, Parser::HandleKind::window)) return error;
      out = t;
      return {};
    case Type::dockItem: {
      // existing() returns a failure or nothing, so the negation means that the text does name an
      // application. A window is tried only when it does not.
      const bool app = !existing(t, Parser::HandleKind::app);
      if (!app && existing(t, Parser::HandleKind::window))
        return Failure{"unknown handle " + quote(t)};
      if (app && p_.reopensWindow_.count(t)) {
        // The window the reopen event may open is named from this line on: the application's
        // handle, a dash and the smallest number that names nothing yet.
        std::string made;
        // The empty `made` forces a first round. For notes, with notes-1 already a handle, the
        // rounds give notes-1 and then notes-2, which is free and ends the loop.
        for (int n = 1; made.empty() || p_.handles_.count(made); ++n)
          made = t + "-" + std::to_string(n);
        made_.emplace_back(made, Parser::HandleKind::window);
        c_.reopened = made;
      }
      out = t;
      return {};
    }
    case Type::rule: {
      // The value may be empty: a bundle can have an empty identifier, an application an
      // empty name.
      bool ok = t.starts_with("bundleID:") || t.starts_with("applicationName:");
      if (!ok) return Failure{"a rule is bundleID:ID or applicationName:NAME, not " + quote(t)};
      out = t;
      return {};
    }
    case Type::combo: {
      std::string error;
      if (!readCombo(t, &error)) return Failure{error};
      out = t;
      return {};
    }
    case Type::button:
      // The word is stored as text and a button's number as an integer, so the kind of Arg tells
      // the two apart.
      if (t == "escape") {
        out = t;
        return {};
      }
      return integerIn(t, 1, int32Max, "button number", out);
    case Type::axError: {
      if (t == "bad-type" || t == "ok") {
        out = t;
        return {};
      }
      Arg code;
      if (auto error = integerIn(t, int32Min, int32Max, "AXError code", code)) return error;
      out = t;  // kept as written; the runner reads the code again
      return {};
    }
  }
  return {};
}

Outcome LineReader::read(const std::vector<Token>& tokens) {
  // Needs at least one token, which parseLine ensures by returning early on a line without any. A
  // quoted word or a key=value cannot be a verb.
  if (tokens.front().quoted || tokens.front().key)
    return Failure{"a line starts with a verb, not " + quote(tokens.front().text)};
  std::size_t next = 1;
  const Verb* verb = nullptr;
  // The two-word name is tried first, so `expect running` is found whole before `expect` is looked
  // up alone. A quoted or key=value second token is an argument and is not joined.
  if (tokens.size() > 1 && !tokens[1].quoted && !tokens[1].key)
    verb = findVerb(tokens[0].text + " " + tokens[1].text);
  if (verb) {
    next = 2;
  } else {
    verb = findVerb(tokens[0].text);
    if (!verb) {
      std::vector<std::string_view> names;
      for (const auto& row : grammar()) names.push_back(row.name);
      // When the first word begins two-word verbs, the error and the suggestion use both words:
      // `expect runing` is compared whole and is one edit from `expect running`.
      if (isVerbPrefix(tokens[0].text) && tokens.size() > 1) {
        const std::string two = tokens[0].text + " " + tokens[1].text;
        return Failure{"unknown verb " + quote(two) + didYouMean(two, names)};
      }
      // The shell's own words are verbs to a person too.
      for (std::string_view own : {"help", "exit", "record"}) names.push_back(own);
      return Failure{"unknown verb " + quote(tokens[0].text) + didYouMean(tokens[0].text, names)};
    }
  }
  // Set before the arguments are looked at, because keepWhatItMakes works from this row and
  // position after a failure. The row is not set when the verb is unknown.
  c_.verb = std::string(verb->name);
  c_.row = verb;
  firstArgument_ = next;
  const std::string name = quote(verb->name);

  // Counts the arguments that must be there. Until that many are collected, a bare word is taken
  // as an argument even if it is also the name of a flag.
  std::size_t needed = 0;
  bool fixedFull = true;  // no optional or repeated argument
  for (const auto& param : verb->args) {
    if (param.count == Param::Count::one)
      ++needed;
    else
      fixedFull = false;
  }

  // Positional arguments, options and bare words, in any order after the verb.
  std::vector<const Token*> positional;
  // Sorts the tokens into options, flags and positional arguments. Options are converted at once,
  // the positional ones only after this loop, so an option's value cannot refer to a handle that a
  // positional argument of the same line makes.
  for (; next < tokens.size(); ++next) {
    const Token& token = tokens[next];
    if (token.key) {
      const std::string& key = *token.key;
      const Option* option = verb->option(key);
      if (!option) return Failure{"unknown option " + quote(key) + " for " + name};
      if (c_.options.count(key)) return Failure{"option " + quote(key) + " given twice"};
      Arg value;
      if (auto error = convert(option->value, token, value))
        return Failure{"option " + key + "=: " + error->text};
      c_.options.emplace(key, std::move(value));
      continue;
    }
    // A bare word that names a flag of this verb is a flag once the fixed arguments are given.
    if (!token.quoted && positional.size() >= needed) {
      // Quoting a word keeps it from being read as a flag. Where an optional or repeated argument
      // could also take the word, the flag wins.
      if (const Option* flag = verb->flag(token.text)) {
        // One row's name can list several words that exclude each other. If a word from that list
        // was already given, this is either the same word again or its rival, and the message says
        // which. The word typed is what gets stored.
        for (const auto& have : c_.flags)
          if (listHas(flag->name, have))
            return Failure{have == token.text ? quote(have) + " given twice"
                                              : quote(have) + " and " + quote(token.text) +
                                                    " cannot both be given"};
        c_.flags.insert(token.text);
        continue;
      }
    }
    // With fixed arguments alone, a surplus word is refused on the spot. With an optional or
    // repeated one it is collected, and the matching below decides.
    if (positional.size() >= needed && fixedFull)
      return Failure{"unexpected argument " + quote(token.text) + " for " + name};
    positional.push_back(&token);
  }

  // Match the positional arguments to their types.
  std::size_t at = 0;
  // `at` is the first positional argument not yet used. A fixed or optional parameter takes one
  // and a repeated one takes what is left: with one fixed, one repeated and four words, the first
  // goes to the fixed parameter and the other three to the repeated one.
  for (const auto& param : verb->args) {
    bool rest = false;
    switch (param.count) {
      case Param::Count::one:
        if (at >= positional.size())
          return Failure{"missing argument for " + name + " (usage: " + usage(*verb) + ")"};
        break;
      case Param::Count::optional:
        // Nothing is stored for an absent optional argument, so the count of c_.args shows whether
        // it was given.
        if (at >= positional.size()) continue;
        break;
      case Param::Count::restAtLeastOne:
        if (at >= positional.size())
          return Failure{name + " needs at least one " + placeholder(param)};
        rest = true;
        break;
      case Param::Count::rest:
        rest = true;
        break;
    }
    // For a repeated parameter with nothing left, `end` equals `at` and the loop does not run.
    for (std::size_t end = rest ? positional.size() : at + 1; at < end; ++at) {
      Arg value;
      if (auto error = convert(param, *positional[at], value)) return error;
      c_.args.push_back(std::move(value));
    }
  }
  // Reached when optional parameters took what they could and words still remain.
  if (at < positional.size())
    return Failure{"unexpected argument " + quote(positional[at]->text) + " for " + name};
  for (const auto& option : verb->options)
    if (option.kind == Option::Kind::required && !c_.options.count(option.name))
      return Failure{name + " needs " + std::string(option.name) + "="};
  // The verb's own check runs last, on a filled command, and sees the number of screens from
  // before this line's effect.
  if (verb->check)
    if (auto error = verb->check(c_, p_.screens_)) return error;

  // The line is good: what it makes now exists.
  for (auto& [handle, kind] : made_) p_.handles_.emplace(handle, kind);
  // The verb's row is asked first, so only a verb that has a reopen option is read for one. The
  // value `window` makes later dock lines on this application name a new window; another value,
  // such as `none`, ends that.
  if (const std::string* reopen = verb->option("reopen") ? c_.optionText("reopen") : nullptr) {
    if (wordValue(kReopen, *reopen) == desktop::Reopen::window)
      p_.reopensWindow_.insert(c_.text(0));
    else
      p_.reopensWindow_.erase(c_.text(0));
  }
  // Keeps the count that the next line's screen indices are checked against.
  switch (verb->screens) {
    case Screens::same:
      break;
    case Screens::add:
      ++p_.screens_;
      break;
    case Screens::remove:
      --p_.screens_;
      break;
    case Screens::none:
      p_.screens_ = 0;
      break;
  }
  return {};
}

void LineReader::keepWhatItMakes(const std::vector<Token>& tokens) {
  // With an unknown verb there is no row to say which words are new handles, so nothing can be
  // kept.
  const Verb* verb = c_.row;
  if (!verb) return;
  // Handles a failed line named before its error are in made_; the others are found by
  // position, as far as the fixed arguments go.
  std::vector<const Token*> positional;
  // Flags are not sorted out here. They can only follow the fixed arguments, and the loop below
  // stops where those end.
  for (std::size_t i = firstArgument_; i < tokens.size(); ++i)
    if (!tokens[i].key) positional.push_back(&tokens[i]);
  std::size_t at = 0;
  for (const auto& param : verb->args) {
    // After an optional or repeated parameter a word's position no longer tells its type, so the
    // search ends there.
    if (param.count != Param::Count::one || at >= positional.size()) break;
    // The position moves on for each fixed parameter, also for those that make nothing, to keep
    // words and parameters aligned.
    const std::string& t = positional[at++]->text;
    if (param.type != Type::newApp && param.type != Type::newWindow) continue;
    if (!isHandle(t) || isReservedHandle(t) || t == "none") continue;
    made_.emplace_back(
        t, param.type == Type::newApp ? Parser::HandleKind::app : Parser::HandleKind::window);
  }
  // A handle may be in made_ twice, once from the failed read and once from the loop above.
  // emplace keeps the entry that is already there, so a repeat neither doubles a handle nor
  // changes its kind.
  for (auto& [handle, kind] : made_) p_.handles_.emplace(handle, kind);
  // A failed line that attaches a screen still counts it, so later lines using that index are not
  // reported as well.
  if (verb->screens == Screens::add) ++p_.screens_;
  if (verb->screens == Screens::none) p_.screens_ = 0;
}

Parser::Line Parser::parseLine(std::string_view text, int number, bool keepWhatFailedMakes) {
  // Ends in one of three ways: an error, a command, or neither for a line that is blank or only a
  // comment. Callers have to test both members.
  Line result;
  auto lexed = lex(text);
  if (lexed.error) {
    result.error = ParseError{file_, number, std::move(lexed.error->text)};
    return result;
  }
  if (lexed.tokens.empty()) return result;
  // Filled in place by the reader and handed out only on success, so a half-read command does not
  // leave this function.
  Command command;
  command.file = file_;
  command.line = number;
  command.source = std::string(text);
  LineReader reader(*this, command);
  if (auto error = reader.read(lexed.tokens)) {
    // Without this flag a failed line leaves the parser as it was, which suits a line that can be
    // entered again. In a file the line cannot be, and forgetting its handles would make later
    // lines that use them fail too.
    if (keepWhatFailedMakes) reader.keepWhatItMakes(lexed.tokens);
    result.error = ParseError{file_, number, std::move(error->text)};
    return result;
  }
  result.command = std::move(command);
  return result;
}

std::vector<ParseError> parseLines(Parser& parser, std::string_view text,
                                   std::vector<Command>& commands) {
  // Errors are collected rather than ending the loop, so one pass reports the wrong lines in their
  // order. Good commands are still added to `commands`, and the caller must look at the errors
  // before using them.
  std::vector<ParseError> errors;
  int number = 0;
  std::size_t start = 0;
  // A byte-order mark some editors put at the start of a UTF-8 file is not part of the first line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    auto line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    // Without a final newline the last line ends at the text's end. With one, `start` reaches the
    // size and no extra empty line is read: "a\nb\n" gives two lines.
    start = end == std::string_view::npos ? text.size() : end + 1;
    // Blank and comment lines are counted as well, so the numbers match those of an editor.
    ++number;
    auto result = parser.parseLine(line, number, true);
    if (result.error) errors.push_back(std::move(*result.error));
    if (result.command) commands.push_back(std::move(*result.command));
  }
  return errors;
}

std::variant<Scenario, ParseError> parseScenario(std::string file, std::string_view text) {
  Parser parser(file);
  Scenario scenario;
  scenario.file = file;
  auto errors = parseLines(parser, text, scenario.commands);
  // One error is enough to withhold the whole scenario, and the first is the one returned.
  if (!errors.empty()) return errors.front();
  return scenario;
}

namespace {

struct HelpPart {
  Section section;
  std::string_view title;
};
// Sets the order of the groups in both listings. A section without an entry here would have its
// verbs left out of them.
constexpr HelpPart kHelpParts[] = {{Section::world, "The world"},
                                   {Section::program, "The program"},
                                   {Section::user, "The user"},
                                   {Section::expect, "Expectations"}};

// Every verb's usage line and what it does, grouped.
std::string everyVerbsUsage() {
  std::string out;
  for (const auto& part : kHelpParts) {
    out += std::string(part.title) + ":\n";
    for (const auto& verb : grammar()) {
      if (verb.section != part.section) continue;
      auto line = "  " + usage(verb);
      // Lines the help texts up in one column. A usage of 12 characters, indent included, gets 28
      // blanks; one of 40 or more keeps its line, and the help goes to the next at the same
      // column.
      if (line.size() < 40)
        line.resize(40, ' ');
      else
        line += "\n" + std::string(40, ' ');
      out += line + "  " + std::string(verb.help) + "\n";
    }
  }
  return out;
}

// `words` after `head`, wrapped before the 79th column under the first word.
std::string wrapped(const std::string& head, const std::vector<std::string>& words) {
  constexpr std::size_t kWidth = 78;
  std::string out, line = head;
  for (const auto& word : words) {
    // The first word of a line is not wrapped, so one wider than the limit stands alone instead of
    // leaving an empty line before it. A line of 70 characters takes a word of 7, reaching 78, but
    // not one of 8.
    if (line.size() > head.size() && line.size() + 1 + word.size() > kWidth) {
      out += line + "\n";
      // The indent is as long as the head, so the size test above also recognises a fresh
      // continuation line and puts no blank before its first word.
      line = std::string(head.size(), ' ');
    }
    line += (line.size() > head.size() ? " " : "") + word;
  }
  return out + line + "\n";
}

// The verbs' names alone, grouped, in the order of the table; two-word verbs (`expect running`)
// by their second words after the first.
std::string verbNames() {
  std::string out;
  for (const auto& part : kHelpParts) {
    std::vector<std::string> single;
    std::vector<std::pair<std::string, std::vector<std::string>>> pairs;
    for (const auto& verb : grammar()) {
      if (verb.section != part.section) continue;
      const auto blank = verb.name.find(' ');
      if (blank == std::string_view::npos) {
        single.emplace_back(verb.name);
        continue;
      }
      const std::string first(verb.name.substr(0, blank));
      // Only the last group is compared, so two-word verbs with the same first word share a
      // heading when no other two-word verb of their section stands between them in the table.
      if (pairs.empty() || pairs.back().first != first) pairs.push_back({first, {}});
      pairs.back().second.emplace_back(verb.name.substr(blank + 1));
    }
    out += std::string(part.title) + ":\n";
    if (!single.empty()) out += wrapped("  ", single);
    for (const auto& [first, seconds] : pairs) out += wrapped("  " + first + " ", seconds);
  }
  return out;
}

}  // namespace

std::string verbHelp() {
  return verbNames() +
         "help VERB shows a verb's usage, options and an example; help all, every verb's usage.\n"
         "The whole language is described in " +
         std::string(kLanguageReference) + ".\n";
}

std::optional<std::string> verbHelp(std::string_view topic) {
  // Tried before the verbs, so `all` means the whole listing.
  if (topic == "all") return everyVerbsUsage();
  // An exact verb gets its full detail. Otherwise the topic may be the first word of two-word
  // verbs: `expect` then lists the usage lines of those that begin with it.
  if (auto verb = findVerb(topic)) return verbDetail(*verb);
  std::string out;
  for (const auto& verb : grammar()) {
    auto blank = verb.name.find(' ');
    if (blank != std::string_view::npos && verb.name.substr(0, blank) == topic)
      out += usage(verb) + "\n";
  }
  // No value tells the caller that the topic matches nothing, which an empty text would leave
  // unclear.
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace vespane::scenario
