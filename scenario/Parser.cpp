#include "scenario/Parser.hpp"

#include <cstdint>
#include <limits>

#include "scenario/Grammar.hpp"
#include "scenario/Lexer.hpp"
#include "scenario/Values.hpp"

namespace vespane::scenario {

namespace {

bool isWord(std::string_view type) {
  return type.find('|') != std::string_view::npos;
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

std::string quote(std::string_view s) {
  return "'" + std::string(s) + "'";
}

bool isReservedApp(std::string_view h) {
  return h == "vespane";
}
bool isReservedWindow(std::string_view h) {
  return h == "exceptions" || h == "about";
}

}  // namespace

// Checks one line against its verb's syntax and the parser's handles.
class LineReader {
 public:
  LineReader(Parser& parser, Command& command) : p_(parser), c_(command) {}

  // Returns the error, or empty.
  std::string read(const std::vector<Token>& tokens);

 private:
  std::string convert(std::string_view type, const Token& token, Arg& out);
  std::string existing(std::string_view text, Parser::HandleKind kind);
  std::string integerIn(std::string_view text, std::int64_t low, std::int64_t high,
                        std::string_view what, Arg& out);

  Parser& p_;
  Command& c_;
  std::vector<std::pair<std::string, Parser::HandleKind>> made_;
};

std::string LineReader::integerIn(std::string_view text, std::int64_t low, std::int64_t high,
                                  std::string_view what, Arg& out) {
  auto n = readInteger(text);
  if (!n) return "bad number " + quote(text) + " (" + std::string(what) + ")";
  if (*n < low || *n > high)
    return std::string(what) + " " + quote(text) + " is out of range (" + std::to_string(low) +
           " to " + std::to_string(high) + ")";
  out = *n;
  return {};
}

std::string LineReader::existing(std::string_view text, Parser::HandleKind kind) {
  bool isApp = kind == Parser::HandleKind::app;
  if (isApp ? isReservedApp(text) : isReservedWindow(text)) return {};
  auto it = p_.handles_.find(text);
  for (const auto& [h, k] : made_)
    if (h == text && k == kind) return {};
  if (it == p_.handles_.end()) return "unknown handle " + quote(text);
  if (it->second != kind)
    return quote(text) +
           (isApp ? " is a window, not an application" : " is an application, not a window");
  return {};
}

std::string LineReader::convert(std::string_view type, const Token& token, Arg& out) {
  const std::string& t = token.text;
  constexpr std::int64_t int32Max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t int32Min = std::numeric_limits<std::int32_t>::min();
  if (isWord(type) || type == "automaticUpdates") {
    if (!listHas(type, t)) return "expected " + std::string(type) + ", not " + quote(t);
    out = t;
    return {};
  }
  if (type == "text" || type == "value" || type == "name" || type == "detail") {
    out = t;
    return {};
  }
  if (type == "key" || type == "id" || type == "path" || type == "url" || type == "attribute" ||
      type == "field" || type == "keys") {
    if (t.empty()) return "empty argument";
    out = t;
    return {};
  }
  if (type == "time") {
    auto micros = readTime(t);
    if (!micros) {
      if (readNumber(t)) return "time " + quote(t) + " is out of range (0 to 1000000 seconds)";
      return "bad number " + quote(t) + " (seconds)";
    }
    out = Duration{*micros};
    return {};
  }
  if (type == "int") {
    return integerIn(t, std::numeric_limits<std::int64_t>::min(),
                     std::numeric_limits<std::int64_t>::max(), "integer", out);
  }
  if (type == "count") return integerIn(t, 0, int32Max, "count", out);
  if (type == "index" || type == "button") return integerIn(t, 1, int32Max, "number", out);
  if (type == "pid") return integerIn(t, 1, int32Max, "pid", out);
  if (type == "u32")
    return integerIn(t, 0, std::numeric_limits<std::uint32_t>::max(), "window number", out);
  if (type == "i32") return integerIn(t, int32Min, int32Max, "integer", out);
  if (type == "depth") return integerIn(t, 1, 32, "depth", out);
  if (type == "screen") {
    if (p_.screens_ == 0) return "no screen is attached";
    return integerIn(t, 0, p_.screens_ - 1, "screen index", out);
  }
  if (type == "alpha") {
    auto n = readNumber(t);
    if (!n) return "bad number " + quote(t) + " (alpha)";
    if (*n < 0 || *n > 1) return "alpha " + quote(t) + " is out of range (0 to 1)";
    out = *n;
    return {};
  }
  if (type == "xy") {
    auto point = readPoint(t);
    if (!point) return "bad point " + quote(t) + " (X,Y)";
    out = *point;
    return {};
  }
  if (type == "point") {
    if (t.find(',') != std::string::npos) return convert("xy", token, out);
    auto dot = t.rfind('.');
    if (dot == std::string::npos) return "bad point " + quote(t) + " (X,Y or W.PART)";
    std::string window = t.substr(0, dot), part = t.substr(dot + 1);
    if (auto error = existing(window, Parser::HandleKind::window); !error.empty()) return error;
    if (!isWindowPart(part))
      return "unknown window part " + quote(part) +
             " (close, minimize, zoom, title, toolbar, content)";
    out = WindowPart{window, part};
    return {};
  }
  if (type == "frame") {
    auto frame = readFrame(t);
    if (!frame) return "bad frame " + quote(t) + " (X,Y,W,H with W and H above 0)";
    out = *frame;
    return {};
  }
  if (type == "size") {
    auto size = readSize(t);
    if (!size) return "bad size " + quote(t) + " (WxH)";
    out = *size;
    return {};
  }
  if (type == "newapp" || type == "newwindow") {
    if (!isHandle(t)) return "bad handle " + quote(t) + " (letters, digits, _ and -)";
    if (isReservedApp(t) || isReservedWindow(t) || t == "none")
      return "handle " + quote(t) + " is reserved";
    if (p_.handles_.count(t)) return "handle " + quote(t) + " is already made";
    made_.emplace_back(t, type == "newapp" ? Parser::HandleKind::app : Parser::HandleKind::window);
    out = t;
    return {};
  }
  if (type == "app" || type == "window" || type == "userapp" || type == "front") {
    if (type == "front" && t == "none") {
      out = t;
      return {};
    }
    if (type == "userapp" && isReservedApp(t))
      return "windows of " + quote(t) + " are opened by the program";
    auto kind = type == "window" ? Parser::HandleKind::window : Parser::HandleKind::app;
    if (auto error = existing(t, kind); !error.empty()) return error;
    out = t;
    return {};
  }
  if (type == "rule") {
    bool ok = (t.rfind("bundleID:", 0) == 0 && t.size() > 9) ||
              (t.rfind("applicationName:", 0) == 0 && t.size() > 16);
    if (!ok) return "a rule is bundleID:ID or applicationName:NAME, not " + quote(t);
    out = t;
    return {};
  }
  if (type == "combo") {
    std::string error;
    if (!readCombo(t, &error)) return error;
    out = t;
    return {};
  }
  if (type == "axerror") {
    if (t == "bad-type" || t == "ok") {
      out = t;
      return {};
    }
    Arg code;
    if (auto error = integerIn(t, int32Min, int32Max, "AXError code", code); !error.empty())
      return error;
    out = t;  // kept as written; the runner reads the code again
    return {};
  }
  return "internal: unknown type " + std::string(type);
}

std::string LineReader::read(const std::vector<Token>& tokens) {
  if (tokens.front().quoted || tokens.front().key)
    return "a line starts with a verb, not " + quote(tokens.front().text);
  std::size_t next = 1;
  const Syntax* syntax = nullptr;
  if (tokens.size() > 1 && !tokens[1].quoted && !tokens[1].key)
    syntax = findSyntax(tokens[0].text + " " + tokens[1].text);
  if (syntax) {
    next = 2;
  } else {
    syntax = findSyntax(tokens[0].text);
    if (!syntax) {
      if (isVerbPrefix(tokens[0].text) && tokens.size() > 1)
        return "unknown verb " + quote(tokens[0].text + " " + tokens[1].text);
      return "unknown verb " + quote(tokens[0].text);
    }
  }
  c_.verb = std::string(syntax->verb);

  // Positional arguments, options and bare words, in any order after the verb.
  std::vector<const Token*> positional;
  for (; next < tokens.size(); ++next) {
    const Token& token = tokens[next];
    if (token.key) {
      const std::string& key = *token.key;
      std::string_view type;
      for (auto option : syntax->options) {
        if (!option.empty() && option.front() == '!') option.remove_prefix(1);
        auto eq = option.find('=');
        if (eq != std::string_view::npos && option.substr(0, eq) == key)
          type = option.substr(eq + 1);
      }
      if (type.empty()) return "unknown option " + quote(key) + " for " + quote(syntax->verb);
      if (c_.options.count(key)) return "option " + quote(key) + " given twice";
      Arg value;
      if (auto error = convert(type, token, value); !error.empty())
        return "option " + key + "=: " + error;
      c_.options.emplace(key, std::move(value));
      continue;
    }
    bool fixedFull = true;
    std::size_t needed = 0;
    for (auto type : syntax->args)
      if (type.back() == '*' || type.back() == '+' || type.back() == '?')
        fixedFull = false;
      else
        ++needed;
    bool argumentSlot = positional.size() < needed || !fixedFull;
    // A bare word that names a flag of this verb is a flag once the fixed arguments are given.
    if (!token.quoted && positional.size() >= needed) {
      std::string_view flag;
      for (auto option : syntax->options)
        if (option.find('=') == std::string_view::npos && listHas(option, token.text))
          flag = option;
      if (!flag.empty()) {
        for (const auto& have : c_.flags)
          if (listHas(flag, have))
            return have == token.text
                       ? quote(have) + " given twice"
                       : quote(have) + " and " + quote(token.text) + " cannot both be given";
        c_.flags.insert(token.text);
        continue;
      }
    }
    if (!argumentSlot)
      return "unexpected argument " + quote(token.text) + " for " + quote(syntax->verb);
    positional.push_back(&token);
  }

  // Match the positional arguments to their types.
  std::size_t at = 0;
  for (auto type : syntax->args) {
    char last = type.back();
    if (last == '*' || last == '+') {
      auto item = type.substr(0, type.size() - 1);
      if (last == '+' && at >= positional.size())
        return quote(syntax->verb) + " needs at least one " + std::string(item);
      for (; at < positional.size(); ++at) {
        Arg value;
        if (auto error = convert(item, *positional[at], value); !error.empty()) return error;
        c_.args.push_back(std::move(value));
      }
      break;
    }
    bool optional = last == '?';
    auto item = optional ? type.substr(0, type.size() - 1) : type;
    if (at >= positional.size()) {
      if (optional) break;
      return "missing argument for " + quote(syntax->verb) + " (usage: " + usage(*syntax) + ")";
    }
    Arg value;
    if (auto error = convert(item, *positional[at], value); !error.empty()) return error;
    c_.args.push_back(std::move(value));
    ++at;
  }
  if (at < positional.size())
    return "unexpected argument " + quote(positional[at]->text) + " for " + quote(syntax->verb);
  for (auto option : syntax->options) {
    if (option.empty() || option.front() != '!') continue;
    auto name = option.substr(1, option.find('=') - 1);
    if (!c_.options.count(name)) return quote(syntax->verb) + " needs " + std::string(name) + "=";
  }
  if (syntax->check)
    if (auto error = syntax->check(c_); !error.empty()) return error;
  if (c_.verb == "window" && c_.has("fullscreen") && p_.screens_ == 0)
    return "a full-screen window needs a screen";

  // The line is good: what it makes now exists.
  for (auto& [handle, kind] : made_) p_.handles_.emplace(handle, kind);
  if (c_.verb == "screen") ++p_.screens_;
  if (c_.verb == "screens none") p_.screens_ = 0;
  return {};
}

Parser::Line Parser::parseLine(std::string_view text, int number) {
  Line result;
  auto lexed = lex(text);
  if (!lexed.error.empty()) {
    result.error = ParseError{file_, number, lexed.error};
    return result;
  }
  if (lexed.tokens.empty()) return result;
  Command command;
  command.file = file_;
  command.line = number;
  command.source = std::string(text);
  LineReader reader(*this, command);
  if (auto error = reader.read(lexed.tokens); !error.empty()) {
    result.error = ParseError{file_, number, error};
    return result;
  }
  result.command = std::move(command);
  return result;
}

std::variant<Scenario, ParseError> parseScenario(std::string file, std::string_view text) {
  Parser parser(file);
  Scenario scenario;
  scenario.file = file;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    auto line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    ++number;
    auto result = parser.parseLine(line, number);
    if (result.error) return *result.error;
    if (result.command) scenario.commands.push_back(std::move(*result.command));
  }
  return scenario;
}

std::string verbHelp() {
  struct Section {
    std::string_view name, title;
  };
  static constexpr Section sections[] = {{"world", "The world"},
                                         {"program", "The program"},
                                         {"user", "The user"},
                                         {"expect", "Expectations"}};
  std::string out;
  for (const auto& section : sections) {
    out += std::string(section.title) + ":\n";
    for (const auto& s : grammar()) {
      if (s.section != section.name) continue;
      auto line = "  " + usage(s);
      if (line.size() < 40)
        line.resize(40, ' ');
      else
        line += "\n" + std::string(40, ' ');
      out += line + "  " + std::string(s.help) + "\n";
    }
  }
  return out;
}

}  // namespace vespane::scenario
