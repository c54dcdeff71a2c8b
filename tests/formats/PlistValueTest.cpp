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
TEST(PlistValue, TextThatIsNotUtf8IsRefusedByBothReaders) {
  std::ifstream in(
      std::string(VESPANE_SOURCE_DIR) + "/fuzz/corpus/defaults/non-utf8-ascii-key.bplist",
      std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_FALSE(readPlist(bytes.str()));
  EXPECT_FALSE(PlistDocument::read(bytes.str()));
}

}  // namespace
}  // namespace vespane::formats
