/*
 * Works out which words may stand where one is being typed, from the text before the cursor, the
 * grammar and what the session has made. completions splits that text into finished words and a
 * partial one, finds the verb among the finished ones, gathers candidates in a set, and keeps
 * those that start with the partial word. The helpers add whole words, prefix included, so
 * candidates compare directly with what was typed.
 */
#include "scenario/Completion.hpp"

#include <algorithm>
#include <set>

#include "l10n/L10n.hpp"
#include "language/Handles.hpp"
#include "scenario/Grammar.hpp"
#include "language/Lexer.hpp"
#include "scenario/OptionWords.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

using Words = std::set<std::string>;

void addList(std::string_view list, const std::string& prefix, Words& out) {
  for (std::string_view word : listedWords(list)) out.insert(prefix + std::string(word));
}

// The words that a placeholder such as `ID|none` or `PATH|cancel` lists after its name.
void addLiteralWords(std::string_view shown, const std::string& prefix, Words& out) {
  // For `ID|none` the first bar is at 2 and no other follows, so the word is "none"; the name
  // before the first bar is not looked at. Alternatives that are empty or hold capitals or digits
  // are skipped.
  auto bar = shown.find('|');
  while (bar != std::string_view::npos) {
    auto next = shown.find('|', bar + 1);
    auto word = shown.substr(bar + 1, next == shown.npos ? shown.npos : next - bar - 1);
    bool lower = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || c == '-';
    });
    if (lower) out.insert(prefix + std::string(word));
    bar = next;
  }
}

// `menuRow`: the argument names a row of the status menu.
void addValues(const Param& param, const CompletionContext& context, const std::string& prefix,
               Words& out, bool menuRow = false) {
  auto each = [&](const std::vector<std::string>& names) {
    for (const auto& n : names) out.insert(prefix + n);
  };
  // The fall-throughs stack the sets: front offers "none", the program and the applications, app
  // drops "none", and userApp leaves only the applications.
  switch (param.type) {
    case Type::word:
      addList(param.shown, prefix, out);
      return;
    case Type::front:
      out.insert(prefix + "none");
      [[fallthrough]];
    case Type::app:
      out.insert(prefix + std::string(kProgramHandle));
      [[fallthrough]];
    case Type::userApp:
      each(context.apps);
      return;
    case Type::dockItem:
      out.insert(prefix + std::string(kProgramHandle));
      each(context.apps);
      each(context.windows);
      return;
    case Type::window:
      each(context.windows);
      for (const auto& w : kProgramWindows) out.insert(prefix + std::string(w.word));
      return;
    case Type::point: {
      std::vector<std::string> windows = context.windows;
      for (const auto& w : kProgramWindows) windows.emplace_back(w.word);
      for (const auto& w : windows)
        for (const auto& part : kWindowParts) out.insert(prefix + w + "." + std::string(part.word));
      return;
    }
    case Type::catalogue:
      if (menuRow && !context.menuRows.empty()) {
        each(context.menuRows);
        return;
      }
      each(context.catalogueKeys);
      // `expect menu-rows` names separators as `-`.
      if (param.count != Param::Count::one) out.insert(prefix + "-");
      return;
    case Type::rule:
      out.insert(prefix + "bundleID:");
      out.insert(prefix + "applicationName:");
      return;
    case Type::button:
      out.insert(prefix + "escape");
      return;
    case Type::axError:
      out.insert(prefix + "bad-type");
      out.insert(prefix + "ok");
      return;
    default:
      addLiteralWords(param.shown, prefix, out);
      return;
  }
}

// The first words of the verbs, and the second words of those that start with `first`.
void addVerbWords(const std::string* first, Words& out) {
  // "expect log" gives "expect" when first is null, and "log" when first is "expect". A one-word
  // verb has no blank, so substr takes its whole name and there is no second word to give.
  for (const auto& verb : grammar()) {
    auto blank = verb.name.find(' ');
    if (!first) {
      out.insert(std::string(verb.name.substr(0, blank)));
    } else if (blank != std::string_view::npos && verb.name.substr(0, blank) == *first) {
      out.insert(std::string(verb.name.substr(blank + 1)));
    }
  }
}

}  // namespace

std::vector<std::string> completions(std::string_view before, const CompletionContext& context) {
  auto lexed = lex(before);
  if (lexed.error) return {};  // inside a quoted text
  const bool fresh = before.empty() || before.back() == ' ' || before.back() == '\t';
  std::vector<Token> done = lexed.tokens;
  std::string partial;
  if (!fresh && !done.empty()) {
    if (done.back().quoted) return {};
    auto blank = before.find_last_of(" \t");
    // Cut from the raw text because a token keeps its key apart: `kind=di` must stay whole to
    // match `kind=dialog`. Popping the token leaves only finished words in done.
    partial = std::string(blank == before.npos ? before : before.substr(blank + 1));
    done.pop_back();
  }
  if (!done.empty() && (done[0].quoted || done[0].key)) return {};  // not a verb

  Words found;
  const Verb* verb = nullptr;
  std::size_t next = 0;
  if (done.empty()) {
    addVerbWords(nullptr, found);
    for (const auto& v : context.extraVerbs) found.insert(v);
  } else if (done[0].text == "help" && !done[0].quoted && done.size() <= 2) {
    addVerbWords(done.size() == 2 ? &done[1].text : nullptr, found);
  } else {
    // The two-word name is tried first, so "menu choose" is not read as "menu" with an argument.
    // next is the index of the first word after the verb. After a single word, its second words
    // and its own arguments may both be offered.
    if (done.size() >= 2) verb = findVerb(done[0].text + " " + done[1].text);
    next = verb ? 2 : 1;
    if (!verb) verb = findVerb(done[0].text);
    if (done.size() == 1 && isVerbPrefix(done[0].text)) addVerbWords(&done[0].text, found);
  }

  if (verb) {
    // What the line has given so far: its positional arguments, options and flag words.
    std::size_t needed = 0;
    for (const auto& param : verb->args)
      if (param.count == Param::Count::one) ++needed;
    std::size_t positional = 0;
    std::set<std::string, std::less<>> given;
    for (std::size_t i = next; i < done.size(); ++i) {
      if (done[i].key) {
        given.insert(*done[i].key);
        continue;
      }
      // A quoted word is an argument even when it spells a flag. given takes the flag's whole
      // name, which may list several words, so giving one stops the others being offered.
      const Option* flag = done[i].quoted ? nullptr : verb->flag(done[i].text);
      if (flag)
        given.insert(std::string(flag->name));
      else
        ++positional;
    }

    const auto equals = partial.find('=');
    if (equals != std::string::npos) {
      const std::string name = partial.substr(0, equals);
      for (const auto& o : verb->options)
        if (o.kind != Option::Kind::flag && o.name == name)
          addValues(o.value, context, name + "=", found);
    } else {
      // The parameter the next positional argument fills: a repeated last one goes on.
      const Param* param = nullptr;
      // With two single arguments and one already given, at reaches 1 and picks the second. A
      // repeated argument at index 1 is still picked after three are given, because the walk stops
      // there.
      std::size_t at = 0;
      for (const auto& p : verb->args) {
        if (p.count == Param::Count::rest || p.count == Param::Count::restAtLeastOne ||
            at == positional) {
          param = &p;
          break;
        }
        ++at;
      }
      if (param) addValues(*param, context, "", found, verb->name == "menu choose");
      // Options come once the arguments are in, or where no argument's word can be offered.
      if (positional >= needed || found.empty()) {
        for (const auto& o : verb->options) {
          if (given.count(o.name)) continue;
          if (o.kind != Option::Kind::flag)
            found.insert(std::string(o.name) + "=");
          else if (positional >= needed)
            addList(o.name, "", found);
        }
      }
    }
  }

  std::vector<std::string> out;
  // The set makes the result sorted and free of repeats. After a blank the partial word is empty
  // and lets every candidate through.
  for (const auto& word : found)
    if (word.compare(0, partial.size(), partial) == 0) out.push_back(word);
  return out;
}

std::vector<std::string> catalogueKeys() {
  std::vector<std::string> keys(L10n::kKeys.begin(), L10n::kKeys.end());
  keys.emplace_back(L10n::kAddCurrentKey);
  keys.emplace_back(L10n::kVersionKey);
  return keys;
}

}  // namespace vespane::scenario
