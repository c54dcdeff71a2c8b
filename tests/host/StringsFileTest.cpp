/*
 * Reads string tables from the fixtures folder and compares the pairs read with the keys kept,
 * then checks that a path with no readable table gives a failed result.
 */
#include "host/StringsFile.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vespane::host {
namespace {

TEST(StringsFileTest, ReadsRealTablesWithRepeatedKeys) {
  struct Case {
    const char* file;
    std::size_t entries;
    std::size_t distinct;
  };
  // Each pair read counts in entries, but a repeated key takes one place in the table: ja has 265
  // - 261 = 4 repeats.
  const Case cases[] = {
      {"zh-Hans.Main.strings", 175, 174},
      {"de.Main.strings", 262, 261},
      {"ja.Main.strings", 265, 261},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const formats::StringsResult result =
        readStringsFile(std::string(VESPANE_FIXTURES_DIR) + "/strings/" + c.file);
    // The streamed operands are evaluated only on failure, so error is not dereferenced after a
    // good read.
    ASSERT_TRUE(result.ok()) << result.error->line << ": " << result.error->message;
    EXPECT_EQ(result.entries, c.entries);
    EXPECT_EQ(result.table.size(), c.distinct);
    EXPECT_EQ(result.table.count("Fx0-sm-DrT.title"), 1u);
  }
  const formats::StringsResult zh =
      readStringsFile(std::string(VESPANE_FIXTURES_DIR) + "/strings/zh-Hans.Main.strings");
  EXPECT_EQ(zh.table.at("Fx0-sm-DrT.title"), "Reflow Todo") << "the first entry won, not the last";
}

TEST(StringsFileTest, MissingFileIsAnError) {
  EXPECT_FALSE(readStringsFile("/nonexistent/Localizable.strings").ok());
  EXPECT_FALSE(readStringsFile(VESPANE_FIXTURES_DIR).ok()) << "a folder is not a table";
}

}  // namespace
}  // namespace vespane::host
