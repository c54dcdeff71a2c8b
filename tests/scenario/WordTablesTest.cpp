// Every word table reads a word into its value and writes the value back as the same word: the
// reader, the recorder, completion and the live window all go through these tables, so a word
// that did not round-trip would be recorded as something a replay reads otherwise.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "language/Handles.hpp"
#include "language/KeyCombo.hpp"
#include "language/ValueType.hpp"
#include "scenario/OptionWords.hpp"

namespace vespane::scenario {
namespace {

using language::wordFor;
using language::Words;
using language::wordValue;

template <typename T, std::size_t N>
void expectBothWays(const Words<T, N>& table, const char* name) {
  std::set<std::string_view> seen;
  for (const auto& w : table) {
    SCOPED_TRACE(std::string(name) + " '" + std::string(w.word) + "'");
    EXPECT_TRUE(seen.insert(w.word).second) << "the word is in the table twice";
    const auto value = wordValue(table, w.word);
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE(*value == w.value);
    EXPECT_EQ(wordFor(table, w.value), w.word) << "another word is written for its value";
    // Near misses: the reader takes words exactly as written.
    std::string capital(w.word);
    capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
    for (const std::string& miss :
         {capital, std::string(w.word) + " ", " " + std::string(w.word), std::string(w.word) + "="})
      EXPECT_FALSE(wordValue(table, miss).has_value()) << "'" << miss << "' was read";
  }
  EXPECT_FALSE(wordValue(table, "").has_value());
}

TEST(WordTablesTest, EveryWordReadsAsItsValueAndIsWrittenBack) {
  expectBothWays(language::kValueTypes, "value types");
  expectBothWays(language::kStoredValueTypes, "stored value types");
  expectBothWays(language::kInfoValueTypes, "Info.plist value types");
  expectBothWays(language::kProgramWindows, "program windows");
  expectBothWays(language::kModifiers, "modifiers");
  expectBothWays(language::kNamedKeys, "named keys");
  expectBothWays(kWindowParts, "window parts");
  expectBothWays(kQuitAnswers, "quit answers");
  expectBothWays(kOnClose, "on-close");
  expectBothWays(kReopen, "reopen");
  expectBothWays(kAxAnswers, "ax answers");
  expectBothWays(language::kOnOff, "on|off");
  expectBothWays(language::kYesNo, "yes|no");
  expectBothWays(kWindowKinds, "window kinds");
  expectBothWays(kFullScreenAttrs, "full-screen attributes");
  expectBothWays(kFieldFaults, "field faults");
  expectBothWays(kGrants, "grants");
  expectBothWays(kTapKinds, "tap kinds");
  expectBothWays(kTapCreateAnswers, "tap-create answers");
  expectBothWays(kTapDisableReasons, "tap-disable reasons");
  expectBothWays(kLoginStatuses, "login statuses");
  expectBothWays(kRelaunchOutcomes, "relaunch outcomes");
  expectBothWays(kRelaunchAnswers, "relaunch answers");
}

TEST(WordTablesTest, NoProgramHandleIsAWordAnotherTableWritesAsAHandle) {
  // A window named `about` by a line would be unreachable: the reserved handle wins.
  EXPECT_TRUE(language::isReservedHandle(language::kProgramHandle));
  for (const auto& w : language::kProgramWindows) EXPECT_TRUE(language::isReservedHandle(w.word));
  for (const char* near : {"Vespane", "vespane-", "exception", "About", ""})
    EXPECT_FALSE(language::isReservedHandle(near)) << near;
}

}  // namespace
}  // namespace vespane::scenario
