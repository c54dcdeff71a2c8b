#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vespane::scenario {

// What the words of a line may name besides the verb table itself: what a session has made so
// far and the program's catalogue.
struct CompletionContext {
  std::vector<std::string> apps;     // application handles made so far
  std::vector<std::string> windows;  // window handles made so far
  std::vector<std::string> catalogueKeys;
  std::vector<std::string> extraVerbs;  // words the shell reads itself (`help`, `exit`)
  // The keys of the open status menu's rows: what `menu choose` offers when there are any.
  std::vector<std::string> menuRows;
};

// The words that may stand where the last word of `before` (the line up to the cursor) is being
// typed, each whole (`kind=dialog`, `n1.close`), sorted, each once: verbs, a verb's second
// word, its arguments' words, handles, window parts and catalogue keys, its options' names
// (`kind=`) and their words. Empty when nothing fits.
std::vector<std::string> completions(std::string_view before, const CompletionContext& context);

// The catalogue keys a scenario may name: every text of the program's string table and its
// formats.
std::vector<std::string> catalogueKeys();

}  // namespace vespane::scenario
