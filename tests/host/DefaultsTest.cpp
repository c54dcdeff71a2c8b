/*
 * Checks the stored settings, above all FileDefaults, which keeps a dictionary in a property list
 * file that other programs may also write. Most tests write through one object and read through a
 * new one, so that they see the disk and not the memory of the first. set() changes a value and
 * saves at once, reporting trouble to the diagnostics stream; edit() runs a callback on the file's
 * current values and returns an error text, or none on success; hold() keeps other editors out
 * while its object lives. Tests work in their own temporary folders.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <plist/plist.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "formats/PlistValue.hpp"
#include "host/FileDefaults.hpp"
#include "host/MemoryDefaults.hpp"
#include "tests/support/TempDir.hpp"

namespace vespane::host {
namespace {

namespace fs = std::filesystem;

using test::TempDir;

// Reads in binary mode, so files can be compared byte for byte; a file that cannot be opened reads
// as empty.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Covers each kind of value with its edges: the limits of a 64-bit integer, empty text and data,
// bytes above 0x7f, and nested containers. It is built once and shared, so tests must compare with
// it and not change it.
const Dictionary& everyKind() {
  static const Dictionary values = {
      {"bool true", Value(true)},
      {"bool false", Value(false)},
      {"int", Value(42)},
      {"int negative", Value(std::int64_t{-5})},
      {"int min", Value(std::numeric_limits<std::int64_t>::min())},
      {"int max", Value(std::numeric_limits<std::int64_t>::max())},
      {"real", Value(0.5)},
      {"real negative", Value(-1.25e-7)},
      {"string", Value("Café <&> \"quoted\" 中文")},
      {"string empty", Value("")},
      {"data", Value(Data{0, 1, 0x7f, 0x80, 0xff})},
      {"data empty", Value(Data{})},
      {"array", Value(Array{Value(1), Value("two"), Value(Array{Value(false)})})},
      {"dict", Value(Dictionary{{"inner", Value(Dictionary{{"x", Value(1.5)}})}})},
  };
  return values;
}

TEST(DefaultsTest, EveryValueKindSurvivesARoundTrip) {
  TempDir dir;
  const auto path = (dir / "nested" / "domain.plist").string();  // folders are made on demand
  {
    FileDefaults defaults(path);
    defaults.makeFolderWhenMissing();
    for (const auto& [key, value] : everyKind()) defaults.set(key.str(), value);
    // This tells of the last write only; the reread below shows whether the earlier values got to
    // disk as well.
    EXPECT_TRUE(defaults.lastWriteSucceeded());
  }
  // A new object has nothing in memory, so what it returns was read from the file.
  FileDefaults reread(path);
  for (const auto& [key, value] : everyKind()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(reread.object(key.str()), value);
  }
  // The loop would not notice a surplus key; the equal count does.
  EXPECT_EQ(reread.values().size(), everyKind().size());
}

TEST(DefaultsTest, RemoveAndNoneDeleteTheKeyOnDisk) {
  TempDir dir;
  const auto path = (dir / "d.plist").string();
  FileDefaults defaults(path);
  defaults.set("a", Value(1));
  defaults.set("b", Value(2));
  defaults.remove("a");
  // Setting an empty Value is the same as removing the key.
  defaults.set("b", Value());
  EXPECT_TRUE(FileDefaults(path).values().empty());
}

TEST(DefaultsTest, MissingFileIsEmptyAndNotCreatedByReading) {
  TempDir dir;
  FileDefaults defaults((dir / "absent.plist").string());
  EXPECT_TRUE(defaults.values().empty());
  EXPECT_FALSE(defaults.setAsidePath());
  // Reading leaves no lock or temporary file behind either.
  EXPECT_TRUE(dir.names().empty());
}

TEST(DefaultsTest, WritesReplaceTheFileWholeAndLeaveNoTemporaries) {
  TempDir dir;
  const auto path = dir / "d.plist";
  FileDefaults defaults(path.string());
  defaults.set("enabled", Value(true));
  // A second name for the old file: an in-place rewrite would change what it shows.
  fs::create_hard_link(path, dir / "old-link");
  const std::string before = slurp(path);
  defaults.set("enabled", Value(false));
  EXPECT_EQ(slurp(dir / "old-link"), before) << "the file was rewritten in place, not replaced";
  // Without this check, a write that did nothing at all would also leave the old link unchanged
  // and pass.
  EXPECT_NE(slurp(path), before);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.plist", "old-link"}));
}

TEST(DefaultsTest, FailedWriteKeepsValuesInMemoryAndLeavesNoFile) {
  TempDir dir;
  // A file in the place of the folder makes the write fail for any user, whereas permission bits
  // would not stop root.
  spit(dir / "blocker", "a file where a folder should be");
  std::ostringstream diagnostics;
  FileDefaults defaults((dir / "blocker" / "d.plist").string(), diagnostics);
  defaults.set("k", Value(1));
  EXPECT_FALSE(defaults.lastWriteSucceeded());
  // The running program goes on with the new value although it could not be saved.
  EXPECT_EQ(defaults.object("k"), Value(1));
  EXPECT_NE(diagnostics.str().find("not saved"), std::string::npos);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"blocker"}));
}

TEST(DefaultsTest, UnreadableFileIsKeptAsideAtTheFirstWriteOnly) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // An empty file counts as unreadable, unlike a missing one, which is simply an empty domain
  // without a problem. A well-formed list whose root is not a dictionary is treated the same way.
  const Case cases[] = {
      {"garbage", "this is not a property list"},
      {"truncated binary", std::string("bplist00\xd1\x01\x02", 11)},
      {"truncated xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"},
      {"array root", "<plist version=\"1.0\"><array><true/></array></plist>"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "d.plist";
    spit(path, c.bytes);
    std::ostringstream diagnostics;
    FileDefaults defaults(path.string(), diagnostics);
    EXPECT_TRUE(defaults.values().empty());
    ASSERT_TRUE(defaults.problem());
    EXPECT_EQ(defaults.problem()->kind, FileDefaults::Problem::Kind::notPropertyList);
    // Reading moved nothing and said nothing.
    EXPECT_FALSE(defaults.setAsidePath());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"d.plist"});
    EXPECT_EQ(diagnostics.str(), "");

    // The first write moves the old file to d.plist.unreadable and puts a good one in its place;
    // the second finds that good file, so nothing more is moved and only one line is printed.
    defaults.set("enabled", Value(true));
    defaults.set("other", Value(1));
    ASSERT_TRUE(defaults.setAsidePath());
    EXPECT_EQ(*defaults.setAsidePath(), path.string() + ".unreadable");
    // The old file is kept byte for byte, so its owner can still try to repair it.
    EXPECT_EQ(slurp(*defaults.setAsidePath()), c.bytes);
    EXPECT_EQ(FileDefaults(path.string()).object("enabled"), Value(true));
    const std::string said = diagnostics.str();
    EXPECT_NE(said.find("d.plist.unreadable"), std::string::npos);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

TEST(DefaultsTest, FilesThatCannotBeOpenedAreReportedAndLeftAlone) {
  TempDir dir;
  fs::create_directory(dir / "folder.plist");
  FileDefaults folder((dir / "folder.plist").string());
  ASSERT_TRUE(folder.problem());
  // Differs from notPropertyList: here nothing could be read, so nothing is known about the
  // content.
  EXPECT_EQ(folder.problem()->kind, FileDefaults::Problem::Kind::cannotOpen);
  EXPECT_EQ(folder.problem()->reason, "Is a directory");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"folder.plist"});
}

TEST(DefaultsTest, SecondUnreadableFileDoesNotReplaceTheFirstOneKeptAside) {
  TempDir dir;
  const auto path = dir / "d.plist";
  std::ostringstream diagnostics;
  spit(path, "first");
  FileDefaults first(path.string(), diagnostics);
  first.set("k", Value(1));
  // Overwrites the good file from the first round, so the second object meets bad bytes while
  // d.plist.unreadable already exists.
  spit(path, "second");
  FileDefaults second(path.string(), diagnostics);
  second.set("k", Value(2));
  EXPECT_EQ(slurp(path.string() + ".unreadable"), "first");
  // The second file's new name is asked for rather than spelled out; what matters is that both
  // contents survive.
  ASSERT_TRUE(second.setAsidePath());
  EXPECT_EQ(slurp(*second.setAsidePath()), "second");
}

TEST(DefaultsTest, AWriteKeepsWhatAnotherWriterChangedMeanwhile) {
  TempDir dir;
  const auto path = (dir / "d.plist").string();
  std::ostringstream diagnostics;
  FileDefaults program(path, diagnostics);
  program.set("enabled", Value(true));
  program.set("gone", Value(1));

  // Another writer (a `vespane rules add`) while the program runs with its copy in memory.
  FileDefaults tool(path, diagnostics);
  // The callback is given the values as they are on disk now. No text returned means that the edit
  // was saved.
  EXPECT_EQ(tool.edit([](UserDefaults& current) {
    EXPECT_EQ(current.object("enabled"), Value(true));
    current.set("applicationRules", Value(Data{'[', ']'}));
    current.remove("gone");
  }),
            std::nullopt);

  // The program's copy in memory still has "gone" and lacks "applicationRules". set() must
  // therefore apply its single change to what the file holds now, instead of writing out the whole
  // copy.
  program.set("keyboardEnabled", Value(false));
  FileDefaults after(path);
  EXPECT_EQ(after.object("applicationRules"), Value(Data{'[', ']'})) << "the program erased it";
  EXPECT_FALSE(after.object("gone")) << "the program wrote back its stale copy";
  EXPECT_EQ(after.object("enabled"), Value(true));
  EXPECT_EQ(after.object("keyboardEnabled"), Value(false));
  EXPECT_EQ(diagnostics.str(), "");
}

// The opposite of set(), which moves an unreadable file aside and goes on: a one-off edit stops,
// tells the person and leaves the file where it is.
TEST(DefaultsTest, AnEditRefusesAnUnreadableFileAndMovesNothing) {
  TempDir dir;
  const auto path = dir / "d.plist";
  spit(path, "junk");
  FileDefaults tool(path.string());
  // Shows that the refusal comes before the callback runs, so the callback cannot act on values
  // that were not read.
  bool called = false;
  const auto error = tool.edit([&](UserDefaults& current) {
    called = true;
    current.set("enabled", Value(true));
  });
  ASSERT_TRUE(error);
  EXPECT_NE(error->find(path.string() + ": not a property list"), std::string::npos) << *error;
  EXPECT_NE(error->find("start afresh"), std::string::npos) << *error;
  // The message has to fit on one line of output.
  EXPECT_EQ(error->find('\n'), std::string::npos);
  EXPECT_FALSE(called);
  EXPECT_EQ(slurp(path), "junk");
  EXPECT_FALSE(tool.setAsidePath());
}

// libplist's XML form of a file in any format, to see values that Value cannot hold exactly.
std::string asXml(const std::string& bytes) {
  plist_t root = nullptr;
  // libplist finds out the format by itself. If it cannot read the bytes, root stays null and the
  // result is an empty string.
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
  char* xml = nullptr;
  std::uint32_t length = 0;
  if (root) plist_to_xml(root, &xml, &length);
  std::string out = xml ? std::string(xml, length) : std::string();
  // Memory that libplist allocated has to go back through its own function.
  if (xml) plist_to_xml_free(xml);
  if (root) plist_free(root);
  return out;
}

TEST(DefaultsTest, KeysTheProgramDoesNotOwnComeBackExactly) {
  // Written by Python's plistlib (tests/fixtures/defaults/foreign.py, which says which values).
  struct Case {
    const char* file;
    const char* writtenAs;  // the start of the file after the program's write
  };
  const Case cases[] = {
      {"foreign-keys.binary.plist", "bplist00"},
      {"foreign-keys.xml.plist", "<?xml"},
      {"foreign-keys.utf16.xml.plist", "<?xml"},  // read, and written back as UTF-8 XML
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    const auto copy = dir / "d.plist";
    // A copy, since the write below would otherwise change the fixture itself.
    fs::copy_file(fs::path(VESPANE_FIXTURES_DIR) / "defaults" / c.file, copy);
    Dictionary expected;
    {
      std::ostringstream diagnostics;
      FileDefaults defaults(copy.string(), diagnostics);
      ASSERT_FALSE(defaults.problem()) << defaults.problem()->reason;
      // Taken before the write, so the comparison after it shows whether the write lost or changed
      // something.
      expected = defaults.values();
      defaults.set("enabled", Value(true));
      EXPECT_TRUE(defaults.lastWriteSucceeded()) << diagnostics.str();
    }
    const std::string written = slurp(copy);
    EXPECT_TRUE(written.starts_with(c.writtenAs)) << written.substr(0, 16);

    expected["enabled"] = Value(true);
    const Dictionary reread = FileDefaults(copy.string()).values();
    EXPECT_EQ(reread, expected);
    // The values as Python wrote them.
    const bool binary = std::string(c.file).find("binary") != std::string::npos;
    // Comparing before with after would miss a value that is misread in the same way both times,
    // so the known values are also checked one by one.
    EXPECT_EQ(reread.at("date.2100"), Value(Date{3124137600.0}));
    EXPECT_EQ(reread.at("date.1900"), Value(Date{-3173009400.0}));
    EXPECT_EQ(reread.at("nested").find("list")->asArray()->at(3), Value(Date{2177452799.0}));
    EXPECT_EQ(reread.at("int.-2^63"), Value(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(reread.at("int.-1"), Value(std::int64_t{-1}));
    EXPECT_EQ(reread.at("real"), Value(0.1));
    EXPECT_EQ(reread.at("text"),
              Value("Caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80 <&>"));
    Data bytes(256);
    // The data holds each byte value from 0 to 255 once, so a byte that is dropped or translated
    // on the way shows up.
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(reread.at("data"), Value(bytes));
    // Only the binary file has these two: an XML property list writes dates in whole seconds, and
    // XML 1.0 has no way to write most control characters.
    if (binary) {
      EXPECT_EQ(reread.at("date.fraction"), Value(Date{736257600.25}));
      EXPECT_EQ(reread.at("text.control"), Value("a\x01"
                                                 "b\x1f"
                                                 "c\x7f\tend"));
    }
    const std::string xml = asXml(written);
    // 2^63 and 2^64-1 lie beyond a signed 64-bit integer, and a double cannot hold the second
    // exactly: it rounds to 2^64. That is why they are looked up in libplist's own output, digit
    // by digit.
    EXPECT_NE(xml.find("<integer>9223372036854775808</integer>"), std::string::npos);
    EXPECT_NE(xml.find("<integer>18446744073709551615</integer>"), std::string::npos);
  }
}

TEST(DefaultsTest, XmlThatCannotHoldATextIsWrittenAsBinary) {
  // A lenient writer put a raw control character into XML; strict readers refuse such a file,
  // so it is not written that way again.
  TempDir dir;
  const auto path = dir / "d.plist";
  spit(path,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
       "<key>bell</key><string>ding\x07</string></dict></plist>\n");
  // Reads the file, changes one value and saves, all in this statement; the temporary object is
  // gone before the file is looked at.
  FileDefaults(path.string()).set("enabled", Value(false));
  const std::string written = slurp(path);
  EXPECT_TRUE(written.starts_with("bplist00"));
  EXPECT_EQ(FileDefaults(path.string()).object("bell"), Value("ding\x07"));
  // Text XML holds exactly stays XML.
  spit(dir / "plain.plist",
       "<plist version=\"1.0\"><dict><key>t</key><string>a\tb\nc</string></dict></plist>");
  FileDefaults reread((dir / "plain.plist").string());
  reread.set("enabled", Value(false));
  // The format changes only when the text forces it: a tab and a line feed are allowed in XML, the
  // bell character is not.
  EXPECT_TRUE(slurp(dir / "plain.plist").starts_with("<?xml"));
}

TEST(DefaultsTest, ANewFileIsBinary) {
  TempDir dir;
  // With no earlier file there is no format to keep.
  FileDefaults((dir / "d.plist").string()).set("enabled", Value(true));
  EXPECT_TRUE(slurp(dir / "d.plist").starts_with("bplist00"));
}

TEST(DefaultsTest, ANulInAForeignStringKeepsThePersonsSettings) {
  // {"enabled": false, "foreign": "a\0b"} as Python's plistlib writes it in the binary format.
  const std::string bytes(
      "bplist00\xd2\x01\x02\x03\x04\x57\x65\x6e\x61\x62\x6c\x65\x64\x57\x66\x6f\x72"
      "\x65\x69\x67\x6e\x08\x53\x61\x00\x62\x08\x0d\x15\x1d\x1e\x00\x00\x00\x00\x00"
      "\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x22",
      71);
  TempDir dir;
  spit(dir / "d.plist", bytes);
  FileDefaults defaults((dir / "d.plist").string());
  // One odd string must not condemn the whole file: if it counted as unreadable, the next write
  // would move all the settings aside and start from nothing.
  EXPECT_FALSE(defaults.problem());
  EXPECT_EQ(defaults.object("enabled"), Value(false));
}

TEST(DefaultsTest, TextThatIsNotUtf8IsNotAPropertyList) {
  // {"k": "a\xE9"} with the string typed ASCII: it could not be written back, and macOS
  // refuses such a file too.
  const std::string bytes(
      "bplist00\xd1\x01\x02\x51\x6b\x52\x61\xe9\x08\x0b\x0d\x00\x00\x00\x00\x00\x00"
      "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x10",
      51);
  TempDir dir;
  spit(dir / "d.plist", bytes);
  FileDefaults defaults((dir / "d.plist").string());
  // Refused at reading time, so the failure does not come later, at a write that has to store the
  // text again.
  ASSERT_TRUE(defaults.problem());
  EXPECT_EQ(defaults.problem()->kind, FileDefaults::Problem::Kind::notPropertyList);
}

TEST(DefaultsTest, ReadsFilesOfAnotherWriterInBothFormats) {
  const std::string rules =
      "[{\"match\":\"bundleID\",\"value\":\"com.example.Editor\"},"
      "{\"match\":\"applicationName\",\"value\":\"Caf\xc3\xa9\"}]";
  for (const char* file : {"binary.plist", "xml.plist"}) {
    SCOPED_TRACE(file);
    TempDir dir;
    const auto copy = dir / file;
    fs::copy_file(fs::path(VESPANE_FIXTURES_DIR) / "defaults" / file, copy);
    FileDefaults defaults(copy.string());
    EXPECT_FALSE(defaults.setAsidePath());
    EXPECT_FALSE(defaults.boolForKey("enabled"));
    // boolForKey gives a plain bool, so the false above does not show where it came from; this
    // shows that the key is there and holds a boolean.
    EXPECT_EQ(defaults.object("enabled"), Value(false));
    EXPECT_TRUE(defaults.boolForKey("keyboardEnabled"));
    // The rules are stored as raw bytes and must come back unchanged, including the two bytes of
    // é.
    EXPECT_EQ(defaults.dataForKey("applicationRules"), Data(rules.begin(), rules.end()));
    EXPECT_EQ(defaults.object("AppleLanguages"), Value(Array{Value("zh-Hans"), Value("en")}));
    EXPECT_EQ(defaults.object("count"), Value(42));
    EXPECT_EQ(defaults.object("ratio"), Value(0.5));
    EXPECT_EQ(defaults.object("name"), Value("Vespane"));
  }
}

TEST(DefaultsTest, EmptyUtf16TextInABinaryFileIsRead) {
  // {"enabled": false, "name": ""} with the empty text marked UTF-16, as other writers make it;
  // Python's plistlib reads it as ''.
  const std::string bytes(
      "bplist00\xd2\x01\x02\x03\x04\x57\x65\x6e\x61\x62\x6c\x65\x64\x54\x6e\x61"
      "\x6d\x65\x08\x60\x08\x0d\x15\x1a\x1b\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00"
      "\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x1c",
      65);
  TempDir dir;
  spit(dir / "d.plist", bytes);
  FileDefaults defaults((dir / "d.plist").string());
  ASSERT_FALSE(defaults.problem()) << defaults.problem()->reason;
  EXPECT_EQ(defaults.object("name"), Value(""));
  EXPECT_EQ(defaults.object("enabled"), Value(false));
  // Reading alone is not enough: a write must take the file for a good one, not move it aside, and
  // carry the empty text over.
  defaults.set("k", Value(1));
  EXPECT_FALSE(defaults.setAsidePath());
  EXPECT_EQ(FileDefaults((dir / "d.plist").string()).object("name"), Value(""));
}

TEST(DefaultsTest, TextAPropertyListCannotHoldWholeIsRefusedNotCut) {
  struct Case {
    const char* name;
    std::string key;
    Value value;
    bool stored;
  };
  const Case cases[] = {
      {"a NUL in a value", "k", Value(std::string("caf\0x", 5)), false},
      {"a byte that is not UTF-8", "k", Value("caf\xE9"), false},
      {"a lone surrogate as UTF-8 bytes", "k", Value("a\xED\xA0\x80"), false},
      {"inside an array", "k", Value(Array{Value("ok"), Value("caf\xE9")}), false},
      {"a NUL in a key", std::string("k\0x", 3), Value("v"), false},
      {"a key that is not UTF-8", "k\xE9", Value("v"), false},
      {"UTF-8 text", "k", Value("caf\xC3\xA9 \xE4\xB8\xAD\xF0\x9F\x98\x80"), true},
      {"a UTF-8 key", "caf\xC3\xA9", Value("v"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = (dir / "d.plist").string();
    // Gives the file a value under "k" to lose. If the key "k\0x" were cut at its NUL it would
    // become "k" and overwrite this one.
    FileDefaults(path).set("k", Value("before"));
    const std::string before = slurp(path);
    std::ostringstream diagnostics;
    FileDefaults defaults(path, diagnostics);
    defaults.set(c.key, c.value);
    // The same change by the other way in; both must refuse it. Its result is not looked at, since
    // the unchanged bytes below answer for both.
    FileDefaults(path).edit([&](UserDefaults& current) { current.set(c.key, c.value); });
    FileDefaults reread(path);
    EXPECT_FALSE(reread.problem());
    if (c.stored) {
      EXPECT_EQ(reread.object(c.key), c.value);
      continue;
    }
    EXPECT_NE(diagnostics.str().find("was not set"), std::string::npos) << diagnostics.str();
    // The refused change does not even cause a rewrite of the file.
    EXPECT_EQ(slurp(path), before);
    EXPECT_EQ(reread.object("k"), Value("before"));
  }
}

TEST(DefaultsTest, IntegersBeyondTheSignedRangeAreNotReadAsNegative) {
  const auto value = formats::readPlist(
      "<plist version=\"1.0\"><array><integer>18446744073709551615</integer>"
      "<integer>-1</integer></array></plist>");
  ASSERT_TRUE(value && value->asArray());
  // Taken as a signed 64-bit number, 2^64-1 would turn into -1, the very value of the second
  // element. It is read as a real instead, at the price of rounding to 2^64.
  EXPECT_EQ((*value->asArray())[0], Value(18446744073709551615.0));
  EXPECT_EQ((*value->asArray())[1], Value(std::int64_t{-1}));
}

TEST(DefaultsTest, BinaryKeysWithNulAreRefusedNotFatal) {
  // libplist aborts on such a key; the reader must refuse the file before that.
  const std::string asciiKey(
      "bplist00\xd1\x01\x02\x53\x61\x00\x62\x09\x08\x0b\x0f\x00\x00\x00\x00\x00\x00"
      "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x10",
      51);
  const std::string utf16Key(
      "bplist00\xd1\x01\x02\x62\x4e\x2d\x00\x00\x09\x08\x0b\x10\x00\x00\x00\x00\x00"
      "\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x11",
      52);
  // The NUL is tried in a key of each text type, ASCII and UTF-16, as a check on one would not
  // cover the other.
  EXPECT_FALSE(formats::readPlist(asciiKey));
  EXPECT_FALSE(formats::readPlist(utf16Key));
}

TEST(DefaultsTest, ElementsCannotBeStored) {
  TempDir dir;
  std::ostringstream diagnostics;
  FileDefaults defaults((dir / "d.plist").string(), diagnostics);
  defaults.set("k", Value(AXElement(AXElement::Id{1, 2})));
  // Unlike a value whose write failed, which stays in memory, an element is turned away
  // altogether, and the person is told.
  EXPECT_FALSE(defaults.object("k"));
  EXPECT_FALSE(diagnostics.str().empty());
}

TEST(DefaultsTest, DefaultPathFollowsXdgConfigHome) {
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
  // Both variables are copied before the first setenv, which may make the pointers from getenv
  // invalid.
  const std::optional<std::string> xdg =
      savedXdg ? std::optional<std::string>(savedXdg) : std::nullopt;
  const std::optional<std::string> home =
      savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  struct Case {
    const char* name;
    const char* xdg;  // null: unset
    const char* expected;
  };
  const Case cases[] = {
      {"set", "/cfg", "/cfg/vespane/app.vespane.Vespane.plist"},
      {"unset", nullptr, "/home/someone/.config/vespane/app.vespane.Vespane.plist"},
      {"empty", "", "/home/someone/.config/vespane/app.vespane.Vespane.plist"},
      {"relative, ignored", "cfg", "/home/someone/.config/vespane/app.vespane.Vespane.plist"},
  };
  // A fixed home makes the fallback path known, whoever runs the test.
  setenv("HOME", "/home/someone", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Null removes the variable while "" sets it to nothing; both must lead to the folder under
    // HOME. So does a relative path, which the XDG rules say to ignore.
    if (c.xdg) {
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(FileDefaults::defaultPath("app.vespane.Vespane"), c.expected);
  }
  // The environment belongs to the whole process, so later tests would see what is left here.
  xdg ? setenv("XDG_CONFIG_HOME", xdg->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  home ? setenv("HOME", home->c_str(), 1) : unsetenv("HOME");
}

std::string fromHex(std::string_view hex) {
  std::string out;
  // Takes two digits at a time, so "62" becomes the byte 0x62; a single digit left over at the end
  // is dropped.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

// Wraps entries in a complete XML property list. The same entries give the same bytes, so tests
// also use it to check that a file was left alone.
std::string xmlDomain(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
         "</dict>\n</plist>\n";
}

TEST(DefaultsTest, AWriteGivesEveryOtherValueBackAsItWasInTheFilesFormat) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string writtenHolds;  // text the rewritten XML holds, or none for binary
    const char* key;
    Value expected;
  };
  // Dates count seconds from the start of 2001. Year 1 is 2000 years earlier, which is five cycles
  // of 400 years with 146097 days each: 730485 days of 86400 seconds make 63113904000, hence the
  // negative number.
  const Case cases[] = {
      {"year 1", xmlDomain("<key>d</key><date>0001-01-01T00:00:00Z</date>\n"),
       "<date>0001-01-01T00:00:00Z</date>", "d", Value(Date{-63113904000.0})},
      {"year 999", xmlDomain("<key>d</key><date>0999-05-06T07:08:09Z</date>\n"),
       "<date>0999-05-06T07:08:09Z</date>", "d", Value(Date{-31609241511.0})},
      {"negative zero", xmlDomain("<key>r</key><real>-0.0</real>\n"), "<real>-0.0", "r",
       Value(-0.0)},
      {"carriage return", xmlDomain("<key>s</key><string>a&#13;b</string>\n"), "a&#13;b", "s",
       Value("a\rb")},
      {"16-byte -5",
       fromHex("62706c6973743030d20102030453626967546b65657014ffffffffffffffffffffffffffffff"
               "fb1001080d1116270000000000000101000000000000000500000000000000000000000000000029"),
       "", "big", Value(std::int64_t{-5})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    spit(dir / "d.plist", c.bytes);
    std::ostringstream diagnostics;
    // Changes another key on purpose: the value under test is only carried along by the rewrite.
    FileDefaults((dir / "d.plist").string(), diagnostics).set("enabled", Value(true));
    EXPECT_EQ(diagnostics.str(), "");
    const std::string written = slurp(dir / "d.plist");
    if (c.writtenHolds.empty()) {
      EXPECT_TRUE(written.starts_with("bplist00"));
      // Looks at the integer through libplist as well, where a lost sign would show as a huge
      // positive number.
      EXPECT_NE(asXml(written).find("<integer>-5</integer>"), std::string::npos) << asXml(written);
    } else {
      EXPECT_TRUE(written.starts_with("<?xml")) << "not kept in XML";
      EXPECT_NE(written.find(c.writtenHolds), std::string::npos) << written;
    }
    const auto value = FileDefaults((dir / "d.plist").string()).object(c.key);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, c.expected);
    // -0.0 and 0.0 compare equal, so the check above would pass without the sign; the sign bit has
    // to be tested by itself.
    if (const double* real = value->asReal()) {
      EXPECT_TRUE(std::signbit(*real));
    }
  }
}

TEST(DefaultsTest, AValueThatCannotBeWrittenBackRefusesTheWriteNamingItsKey) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* key;
  };
  // The first two integers are one step outside what can be written, -2^63 to 2^64-1. In the
  // second case the number sits inside an array, and the message must name the key that holds the
  // array, not the harmless "k" before it.
  const Case cases[] = {
      {"below -2^63", xmlDomain("<key>low</key><integer>-9223372036854775809</integer>\n"), "low"},
      {"above 2^64-1",
       xmlDomain("<key>k</key><true/><key>high</key><array><integer>18446744073709551616"
                 "</integer></array>\n"),
       "high"},
      {"16-byte 2^100",
       fromHex("62706c6973743030d20102030453626967546b65657014000000100000000000000000000000"
               "001001080d1116270000000000000101000000000000000500000000000000000000000000000029"),
       "big"},
      {"lone surrogate",
       fromHex("62706c6973743030d201020304546b6565705474657874100161d800080d12171900000000000001"
               "0100000000000000050000000000000000000000000000001c"),
       "text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = dir / "d.plist";
    spit(path, c.bytes);
    FileDefaults tool(path.string());
    const auto error =
        tool.edit([](UserDefaults& current) { current.set("enabled", Value(true)); });
    ASSERT_TRUE(error);
    EXPECT_NE(error->find(std::string("the value of ") + c.key + " cannot be written back exactly"),
              std::string::npos)
        << *error;
    std::ostringstream diagnostics;
    FileDefaults program(path.string(), diagnostics);
    // Changes an unrelated key, yet the write is refused: the file is saved whole, so the value
    // that cannot be written would be lost with it.
    program.set("enabled", Value(true));
    EXPECT_FALSE(program.lastWriteSucceeded());
    EXPECT_EQ(slurp(path), c.bytes);
    // Replacing that very value is the person's choice, and is written.
    program.set(c.key, Value(1));
    EXPECT_TRUE(program.lastWriteSucceeded()) << diagnostics.str();
  }
}

TEST(DefaultsTest, AReadOnlyFileIsNotReplaced) {
  TempDir dir;
  const auto path = dir / "d.plist";
  spit(path, xmlDomain("<key>k</key><true/>\n"));
  // Replacing a file by renaming needs write permission on its folder only, so the system itself
  // would let this happen. The refusal has to come from a look at the file's own permissions.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
  FileDefaults tool(path.string());
  const auto error = tool.edit([](UserDefaults& current) { current.set("k", Value(false)); });
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("read-only"), std::string::npos) << *error;
  std::ostringstream diagnostics;
  FileDefaults(path.string(), diagnostics).set("k", Value(false));
  EXPECT_NE(diagnostics.str().find("read-only"), std::string::npos);
  EXPECT_EQ(slurp(path), xmlDomain("<key>k</key><true/>\n"));
  // The file was not made writable on the way either.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::group_read);
}

TEST(DefaultsTest, ProblemsNameTheirCause) {
  std::string deep;
  // 300 levels are clearly more than the 256 allowed, and the text is otherwise well formed, so
  // depth is the reason for the refusal.
  for (int i = 0; i < 300; ++i) deep += "<array>";
  for (int i = 0; i < 300; ++i) deep += "</array>";
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"nested 300 deep", xmlDomain("<key>k</key>" + deep + "\n"), "nested more than 256 levels"},
      {"array root", "<plist version=\"1.0\"><array><true/></array></plist>",
       "root is an array, not a dictionary"},
      {"text root", "<plist version=\"1.0\"><string>x</string></plist>",
       "root is a single value, not a dictionary"},
      {"garbage", "this is not a property list", "not a property list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    spit(dir / "d.plist", c.bytes);
    FileDefaults defaults((dir / "d.plist").string());
    ASSERT_TRUE(defaults.problem());
    EXPECT_NE(defaults.problem()->reason.find(c.reason), std::string::npos)
        << defaults.problem()->reason;
    // A refused edit leaves nothing beside what it refused.
    EXPECT_TRUE(defaults.edit([](UserDefaults& current) { current.set("k", Value(1)); }));
    // No lock file, temporary file or copy set aside remains after the refusal.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"d.plist"});
  }
  TempDir dir;
  fs::create_directory(dir / "folder.plist");
  // Even a callback that changes nothing gets the error, since the folder cannot be read as a file
  // in the first place.
  EXPECT_TRUE(FileDefaults((dir / "folder.plist").string()).edit([](UserDefaults&) {}));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"folder.plist"});
}

TEST(DefaultsTest, KeepAsideWritesTheEntryBesideTheFileNeverOverAnEarlierOne) {
  TempDir dir;
  const auto path = dir / "d.plist";
  spit(path, xmlDomain("<key>rules</key><string>[{</string>\n<key>k</key><true/>\n"));
  FileDefaults defaults(path.string());
  // Nothing is stored under this key, so no file is made and the empty name says so.
  EXPECT_EQ(defaults.keepAside("absent"), "");
  EXPECT_EQ(defaults.keepAside("rules"), (dir / "d.rules.plist").string());
  // The key goes between the name and its ending, and a number is added when that name is taken:
  // d.rules.plist, then d.rules-2.plist.
  EXPECT_EQ(defaults.keepAside("rules"), (dir / "d.rules-2.plist").string());
  const std::string kept = slurp(dir / "d.rules.plist");
  EXPECT_TRUE(kept.starts_with("<?xml")) << "not in the file's format";
  // The copy holds the one entry asked for and not "k", and it can be read as a property list of
  // its own.
  EXPECT_EQ(FileDefaults((dir / "d.rules.plist").string()).values(),
            (Dictionary{{"rules", Value("[{")}}));
  EXPECT_EQ(slurp(dir / "d.rules-2.plist"), kept);
}

TEST(DefaultsTest, AHeldFileRefusesOtherEditsNamingTheHolder) {
  TempDir dir;
  const auto path = (dir / "d.plist").string();
  FileDefaults shell(path);
  // None means that the file is held, from now until shell is destroyed.
  ASSERT_EQ(shell.hold(), std::nullopt);
  shell.set("k", Value(1));  // the holder's own writes go on
  EXPECT_TRUE(shell.lastWriteSucceeded());
  const std::string before = slurp(path);

  // A second object in the same process is refused as well, so the lock works between objects, and
  // the process named is this one.
  FileDefaults tool(path);
  const auto error = tool.edit([](UserDefaults& current) { current.set("k", Value(2)); });
  ASSERT_TRUE(error);
  const std::string holder = "the vespane shell of process " + std::to_string(getpid());
  EXPECT_NE(error->find(holder), std::string::npos) << *error;
  FileDefaults second(path);
  const auto refused = second.hold();
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find(holder), std::string::npos) << *refused;
  // Neither the refused edit nor the refused hold touched the file.
  EXPECT_EQ(slurp(path), before);
}

TEST(DefaultsTest, NoLockFileOutlivesItsWriterOrItsHolder) {
  TempDir dir;
  const auto path = (dir / "d.plist").string();
  const std::vector<std::string> alone{"d.plist"};
  FileDefaults(path).set("k", Value(1));
  EXPECT_EQ(dir.names(), alone) << "after a write";
  // No error text, so the edit went through; it has to take the lock and remove it again.
  EXPECT_FALSE(FileDefaults(path).edit([](UserDefaults& current) { current.set("k", Value(2)); }));
  EXPECT_EQ(dir.names(), alone) << "after an edit";
  // An empty one an older version left is taken as it is, and goes.
  spit(dir / "d.plist.lock", "");
  FileDefaults(path).set("k", Value(3));
  EXPECT_EQ(dir.names(), alone) << "after a write over an old lock file";
  {
    FileDefaults shell(path);
    ASSERT_EQ(shell.hold(), std::nullopt);
    shell.set("k", Value(4));
    // While held it names the holder, and a refused edit leaves it so.
    EXPECT_EQ(slurp(dir / "d.plist.lock"), std::to_string(getpid()));
    // The edit is refused because shell holds the file. It must not remove or rewrite a lock that
    // is not its own, or the next editor would find the way free.
    EXPECT_TRUE(FileDefaults(path).edit([](UserDefaults& current) { current.set("k", Value(5)); }));
    EXPECT_EQ(slurp(dir / "d.plist.lock"), std::to_string(getpid()));
  }
  // shell went out of scope at the brace above, and its lock file went with it.
  EXPECT_EQ(dir.names(), alone) << "after the holder ended";
  // The holder's 4 and not the refused 5.
  EXPECT_EQ(FileDefaults(path).object("k"), Value(4));
}

TEST(DefaultsTest, ALockFileThatIsNotOneIsNeitherFollowedNorWaitedOn) {
  struct Case {
    const char* name;
    // Puts something in the place of the lock file; precious is a file that must not be harmed
    // through it.
    std::function<void(const fs::path& lock, const fs::path& precious)> plant;
    const char* reason;  // empty: the write goes through
  };
  const Case cases[] = {
      {"a link to another file",
       [](const fs::path& lock, const fs::path& precious) { fs::create_symlink(precious, lock); },
       "symbolic link"},
      {"a link to nowhere",
       [](const fs::path& lock, const fs::path&) { fs::create_symlink("nowhere", lock); },
       "symbolic link"},
      {"a second name of another file",
       [](const fs::path& lock, const fs::path& precious) { fs::create_hard_link(precious, lock); },
       "hard link"},
      {"a FIFO", [](const fs::path& lock, const fs::path&) { ::mkfifo(lock.c_str(), 0600); },
       "not a regular file"},
      {"a folder", [](const fs::path& lock, const fs::path&) { fs::create_directory(lock); },
       "not a regular file"},
      {"a regular file of its own", [](const fs::path& lock, const fs::path&) { spit(lock, ""); },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto path = (dir / "d.plist").string();
    const auto precious = dir / "precious.txt";
    spit(precious, "keep me");
    // Written directly, not through FileDefaults, so that nothing has dealt with the lock's name
    // before the case plants its own object there.
    spit(path, xmlDomain("<key>k</key><true/>\n"));
    c.plant(dir / "d.plist.lock", precious);
    std::ostringstream diagnostics;
    FileDefaults shell(path, diagnostics);
    // Opening a FIFO normally waits for its other end, so a lock opened without care would hang
    // the test here.
    const auto held = shell.hold();
    const auto edited =
        FileDefaults(path).edit([](UserDefaults& current) { current.set("k", Value(false)); });
    shell.set("k", Value(false));
    // With an ordinary file the hold succeeds, which means the edit above met a held file; its
    // result is therefore not checked in this case.
    if (*c.reason == 0) {
      EXPECT_EQ(held, std::nullopt);
      EXPECT_TRUE(shell.lastWriteSucceeded()) << diagnostics.str();
      continue;
    }
    // hold() and edit() must give the same reason and name the lock file, so the person knows what
    // to remove.
    for (const auto& refusal : {held, edited}) {
      ASSERT_TRUE(refusal);
      EXPECT_NE(refusal->find(c.reason), std::string::npos) << *refusal;
      EXPECT_NE(refusal->find("d.plist.lock"), std::string::npos) << *refusal;
    }
    EXPECT_FALSE(shell.lastWriteSucceeded());
    EXPECT_NE(diagnostics.str().find(c.reason), std::string::npos) << diagnostics.str();
    // Writing a process number into the lock through a symbolic or hard link would have changed
    // this file.
    EXPECT_EQ(slurp(precious), "keep me");
    EXPECT_EQ(slurp(path), xmlDomain("<key>k</key><true/>\n"));
  }
}

TEST(DefaultsTest, AWriteRemovesTheTemporaryFilesOfEndedWritersOnly) {
  // The pid of a process that has ended (and been waited for).
  const pid_t ended = fork();
  // The child leaves by _exit, so it runs none of the exit handlers and flushes none of the output
  // buffers it inherited from the test.
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  // Until it is waited for, an ended child still has its entry in the process table and would
  // count as running.
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  // The parent is a second process that is still there while this one runs, so its temporary file
  // stands for a writer at work.
  const std::string gone = std::to_string(ended), alive = std::to_string(getppid());
  struct Case {
    std::string name;
    bool removed;
  };
  // A temporary file is named .d.plist.PID-COUNT.tmp. The later cases each differ from this in one
  // place, so that a looser match, which could delete somebody else's file, would be noticed.
  const Case cases[] = {
      {".d.plist." + gone + "-0.tmp", true},   {".d.plist." + gone + "-17.tmp", true},
      {".d.plist." + alive + "-0.tmp", false},  // a writer still running
      {".e.plist." + gone + "-0.tmp", false},   // another file's
      {".d.plist." + gone + "-x.tmp", false},   // not a writer's name
      {".d.plist." + gone + ".tmp", false},     // no count
      {"d.plist." + gone + "-0.tmp", false},    // not hidden
      {".d.plist." + gone + "-0.tmp~", false},  // another ending
      {".d.plist.x" + gone + "-0.tmp", false},  // not a pid
  };
  TempDir dir;
  const auto path = (dir / "d.plist").string();
  for (const Case& c : cases) spit(dir / c.name, std::string(1000, 'x'));
  // The cleaning is part of an ordinary write; no separate call is made for it.
  FileDefaults(path).set("k", Value(1));
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(dir / c.name), c.removed) << c.name;
}

TEST(DefaultsTest, AnExplicitFileInAMissingFolderMakesNoFolder) {
  TempDir dir;
  const auto path = (dir / "missing" / "deeper" / "d.plist").string();
  std::ostringstream diagnostics;
  FileDefaults named(path, diagnostics);
  // Holding needs a lock file beside the settings, which is impossible without the folder, so an
  // error comes back.
  EXPECT_TRUE(named.hold());
  named.set("k", Value(1));
  EXPECT_FALSE(named.lastWriteSucceeded());
  EXPECT_NE(diagnostics.str().find("No such file or directory"), std::string::npos)
      << diagnostics.str();
  EXPECT_TRUE(FileDefaults(path).edit([](UserDefaults& current) { current.set("k", Value(2)); }));
  // Not even the first of the missing folders was made by the hold, the write or the edit.
  EXPECT_TRUE(dir.names().empty());
  FileDefaults own(path);
  // Making folders has to be asked for on each object. Without it, a mistyped path gives an error
  // rather than a new folder.
  own.makeFolderWhenMissing();
  own.set("k", Value(3));
  EXPECT_TRUE(own.lastWriteSucceeded());
  EXPECT_EQ(FileDefaults(path).object("k"), Value(3));
}

TEST(DefaultsTest, SetGetRemove) {
  MemoryDefaults defaults;
  defaults.set("enabled", Value(false));
  defaults.set("name", Value("x"));
  // As in the file version, an empty Value removes the key.
  defaults.set("name", Value());
  EXPECT_EQ(defaults.object("enabled"), Value(false));
  EXPECT_FALSE(defaults.object("name"));
  defaults.remove("enabled");
  EXPECT_TRUE(defaults.values().empty());
}

}  // namespace
}  // namespace vespane::host
