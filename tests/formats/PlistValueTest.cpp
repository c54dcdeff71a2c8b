#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "formats/PlistDocument.hpp"
#include "formats/PlistValue.hpp"

namespace vespane::formats {
namespace {

// A binary file whose ASCII-typed key holds a byte that is not UTF-8 ("applicationRul\xE5s"), as
// the fuzzer found it: libplist reads it but cannot write it back, so both readers refuse it,
// as CoreFoundation does, rather than accept what they could never store again.
TEST(PlistValueTest, TextThatIsNotUtf8IsRefusedByBothReaders) {
  std::ifstream in(
      std::string(VESPANE_SOURCE_DIR) + "/fuzz/corpus/defaults/non-utf8-ascii-key.bplist",
      std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(readPlist(bytes.str()));
  EXPECT_FALSE(PlistDocument::read(bytes.str()));
}

// libplist sets a date from 32-bit seconds; dates outside 1933-2069 must still be written and read
// back, as files from other writers hold them.
TEST(PlistValueTest, DatesOutsideThirtyTwoBitSecondsSurviveWriting) {
  struct Case {
    const char* name;
    double since2001;
  } cases[] = {
      {"2100-01-01", 3124137600.0},
      {"1900-06-15 08:30", -3173009400.0},
      {"2069-12-31 23:59:59, inside", 2177452799.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto xml = writePlistXml(Value(Dictionary{{"d", Value(Date{c.since2001})}}));
    ASSERT_TRUE(xml);
    const auto back = readPlist(*xml);
    ASSERT_TRUE(back && back->asDictionary());
    EXPECT_EQ(back->asDictionary()->at("d"), Value(Date{c.since2001}));
  }
}

}  // namespace
}  // namespace vespane::formats
