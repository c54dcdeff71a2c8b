#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/PlistValue.hpp"
#include "host/FileDefaults.hpp"
#include "host/MemoryDefaults.hpp"

namespace vespane::host {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vespane-defaults-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  fs::path path_;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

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

TEST(RuntimeDefaultsFile, EveryValueKindSurvivesARoundTrip) {
  TempDir dir;
  const auto path = (dir / "nested" / "domain.plist").string();  // folders are made on demand
  {
    FileDefaults defaults(path);
    for (const auto& [key, value] : everyKind()) defaults.set(key, value);
    EXPECT_TRUE(defaults.lastWriteSucceeded());
  }
  FileDefaults reread(path);
  for (const auto& [key, value] : everyKind()) {
    SCOPED_TRACE(key);
    EXPECT_EQ(reread.object(key), value);
  }
  EXPECT_EQ(reread.values().size(), everyKind().size());
}

TEST(RuntimeDefaultsFile, RemoveAndNoneDeleteTheKeyOnDisk) {
  TempDir dir;
  const auto path = (dir / "d.plist").string();
  FileDefaults defaults(path);
  defaults.set("a", Value(1));
  defaults.set("b", Value(2));
  defaults.remove("a");
  defaults.set("b", Value());
  EXPECT_TRUE(FileDefaults(path).values().empty());
}

TEST(RuntimeDefaultsFile, MissingFileIsEmptyAndNotCreatedByReading) {
  TempDir dir;
  FileDefaults defaults((dir / "absent.plist").string());
  EXPECT_TRUE(defaults.values().empty());
  EXPECT_FALSE(defaults.setAsidePath());
  EXPECT_TRUE(dir.names().empty());
}

TEST(RuntimeDefaultsFile, WritesReplaceTheFileWholeAndLeaveNoTemporaries) {
  TempDir dir;
  const auto path = dir / "d.plist";
  FileDefaults defaults(path.string());
  defaults.set("enabled", Value(true));
  // A second name for the old file: an in-place rewrite would change what it shows.
  fs::create_hard_link(path, dir / "old-link");
  const std::string before = slurp(path);
  defaults.set("enabled", Value(false));
  EXPECT_EQ(slurp(dir / "old-link"), before) << "the file was rewritten in place, not replaced";
  EXPECT_NE(slurp(path), before);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"d.plist", "old-link"}));
}

TEST(RuntimeDefaultsFile, FailedWriteKeepsValuesInMemoryAndLeavesNoFile) {
  TempDir dir;
  spit(dir / "blocker", "a file where a folder should be");
  std::ostringstream diagnostics;
  FileDefaults defaults((dir / "blocker" / "d.plist").string(), diagnostics);
  defaults.set("k", Value(1));
  EXPECT_FALSE(defaults.lastWriteSucceeded());
  EXPECT_EQ(defaults.object("k"), Value(1));
  EXPECT_NE(diagnostics.str().find("not saved"), std::string::npos);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"blocker"}));
}

TEST(RuntimeDefaultsFile, UnreadableFileIsKeptAsideNeverOverwritten) {
  struct Case {
    const char* name;
    std::string bytes;
  };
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
    ASSERT_TRUE(defaults.setAsidePath());
    EXPECT_EQ(*defaults.setAsidePath(), path.string() + ".unreadable");
    EXPECT_EQ(slurp(*defaults.setAsidePath()), c.bytes);
    EXPECT_NE(diagnostics.str().find("d.plist.unreadable"), std::string::npos);
    EXPECT_FALSE(fs::exists(path));

    defaults.set("enabled", Value(true));
    EXPECT_EQ(FileDefaults(path.string()).object("enabled"), Value(true));
    EXPECT_EQ(slurp(*defaults.setAsidePath()), c.bytes);
  }
}

TEST(RuntimeDefaultsFile, SecondUnreadableFileDoesNotReplaceTheFirstOneKeptAside) {
  TempDir dir;
  const auto path = dir / "d.plist";
  std::ostringstream diagnostics;
  spit(path, "first");
  FileDefaults first(path.string(), diagnostics);
  spit(path, "second");
  FileDefaults second(path.string(), diagnostics);
  EXPECT_EQ(slurp(path.string() + ".unreadable"), "first");
  ASSERT_TRUE(second.setAsidePath());
  EXPECT_EQ(slurp(*second.setAsidePath()), "second");
}

TEST(RuntimeDefaultsFile, ReadsFilesOfAnotherWriterInBothFormats) {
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
    EXPECT_EQ(defaults.object("enabled"), Value(false));
    EXPECT_TRUE(defaults.boolForKey("keyboardEnabled"));
    EXPECT_EQ(defaults.dataForKey("applicationRules"), Data(rules.begin(), rules.end()));
    EXPECT_EQ(defaults.object("AppleLanguages"), Value(Array{Value("zh-Hans"), Value("en")}));
    EXPECT_EQ(defaults.object("count"), Value(42));
    EXPECT_EQ(defaults.object("ratio"), Value(0.5));
    EXPECT_EQ(defaults.object("name"), Value("Vespane"));
  }
}

TEST(RuntimeDefaultsFile, IntegersBeyondTheSignedRangeAreNotReadAsNegative) {
  const auto value = formats::readPlist(
      "<plist version=\"1.0\"><array><integer>18446744073709551615</integer>"
      "<integer>-1</integer></array></plist>");
  ASSERT_TRUE(value && value->asArray());
  EXPECT_EQ((*value->asArray())[0], Value(18446744073709551615.0));
  EXPECT_EQ((*value->asArray())[1], Value(std::int64_t{-1}));
}

TEST(RuntimeDefaultsFile, BinaryKeysWithNulAreRefusedNotFatal) {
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
  EXPECT_FALSE(formats::readPlist(asciiKey));
  EXPECT_FALSE(formats::readPlist(utf16Key));
}

TEST(RuntimeDefaultsFile, ElementsCannotBeStored) {
  TempDir dir;
  std::ostringstream diagnostics;
  FileDefaults defaults((dir / "d.plist").string(), diagnostics);
  defaults.set("k", Value(AXElement(AXElement::Id{1, 2})));
  EXPECT_FALSE(defaults.object("k"));
  EXPECT_FALSE(diagnostics.str().empty());
}

TEST(RuntimeDefaultsFile, DefaultPathFollowsXdgConfigHome) {
  const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
  const char* savedHome = std::getenv("HOME");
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
  setenv("HOME", "/home/someone", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.xdg) {
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(FileDefaults::defaultPath("app.vespane.Vespane"), c.expected);
  }
  xdg ? setenv("XDG_CONFIG_HOME", xdg->c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
  home ? setenv("HOME", home->c_str(), 1) : unsetenv("HOME");
}

TEST(RuntimeMemoryDefaults, SetGetRemove) {
  MemoryDefaults defaults;
  defaults.set("enabled", Value(false));
  defaults.set("name", Value("x"));
  defaults.set("name", Value());
  EXPECT_EQ(defaults.object("enabled"), Value(false));
  EXPECT_FALSE(defaults.object("name"));
  defaults.remove("enabled");
  EXPECT_TRUE(defaults.values().empty());
}

}  // namespace
}  // namespace vespane::host
