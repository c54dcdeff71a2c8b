/*
 * Checks how bundles are opened, how the program picks its language, and how its resources are
 * found on disk. DirectoryBundles is tried on fixture folders, while ProgramBundle and the readers
 * below it work on the bundle that the build assembled. Language choice is tested first as a plain
 * function and then through ProgramBundle, whose options lie over the resources on disk. The last
 * test changes an environment variable of the whole process and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "formats/StringsTable.hpp"
#include "host/DirectoryBundle.hpp"
#include "host/MemoryDefaults.hpp"
#include "host/ProgramBundle.hpp"
#include "host/StringsFile.hpp"
#include "tests/support/TempDir.hpp"

namespace vespane::host {
namespace {

namespace fs = std::filesystem;

// Ends in a slash, so a case's name can be appended as it is.
const std::string kFixtureBundles = std::string(VESPANE_FIXTURES_DIR) + "/bundles/";

TEST(BundleTest, OpenFoldersAndReadTheirIdentifiers) {
  struct Case {
    const char* name;
    bool opens;
    // Separate from opens: a folder is a bundle even when its Info.plist is missing or cannot be
    // read, and then it merely has no dictionary.
    bool hasInfo;
    // None means that no identifier was found; an identifier that is present but empty stays "",
    // and the two must not be mixed up.
    std::optional<std::string> identifier;
  };
  const Case cases[] = {
      {"Editor.app", true, true, "com.example.Editor"},  // binary Info.plist
      {"NoIdentifier.app", true, true, std::nullopt},
      {"EmptyIdentifier.app", true, true, ""},
      {"Broken.app", true, false, std::nullopt},
      {"NoInfo.app", true, false, std::nullopt},
      {"Missing.app", false, false, std::nullopt},
      {"../README.md", false, false, std::nullopt},  // a file, not a folder
  };
  DirectoryBundles bundles(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bundle = bundles.bundleAtPath(kFixtureBundles + c.name);
    ASSERT_EQ(bundle != nullptr, c.opens);
    // Only Missing.app and the README get here without a bundle, as their cases expect; there is
    // nothing more to check on them.
    if (!bundle) continue;
    EXPECT_EQ(bundle->bundlePath(), kFixtureBundles + c.name);
    EXPECT_EQ(bundle->infoDictionary().has_value(), c.hasInfo);
    EXPECT_EQ(bundle->bundleIdentifier(), c.identifier);
  }
  auto editor = bundles.bundleAtPath(kFixtureBundles + "Editor.app");
  EXPECT_EQ(editor->infoDictionary()->at("CFBundleShortVersionString"), Value("2.4.1"));
  EXPECT_EQ(editor->infoDictionary()->at("CFBundleVersion"), Value("318"));
  EXPECT_EQ(editor->localizedString("menu.quit"), "menu.quit") << "no table: the key shows";
}

// The program's own resources, as the build assembled them.
struct ProgramResources {
  static formats::StringsTable table(const std::string& language) {
    auto result = readStringsFile(std::string(VESPANE_BUNDLE_DIR) + "/Contents/Resources/" +
                                  language + ".lproj/Localizable.strings");
    // Not an ASSERT, since GoogleTest allows those only in functions that return void. After a
    // failure the table is still returned, and the caller's own checks go on with it.
    EXPECT_TRUE(result.ok()) << language << ":" << result.error->line << ": "
                             << result.error->message;
    return result.table;
  }
};

TEST(BundleTest, InfoAndIconAreThere) {
  auto info = readInfoDictionary(VESPANE_BUNDLE_DIR);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->at("CFBundleIdentifier"), Value("app.vespane.Vespane"));
  // The versions are checked only for being strings, so a new release needs no change here.
  EXPECT_TRUE(info->at("CFBundleShortVersionString").asString());
  EXPECT_TRUE(info->at("CFBundleVersion").asString());
  EXPECT_EQ(readImageResource(VESPANE_BUNDLE_DIR, "MenuBarIcon"),
            (Image{"MenuBarIcon", 18, 18, false}));
  EXPECT_FALSE(readImageResource(VESPANE_BUNDLE_DIR, "NoSuchImage"));
}

TEST(BundleTest, BothTablesHaveTheSameKeysAndFormats) {
  const formats::StringsTable en = ProgramResources::table("en");
  const formats::StringsTable zh = ProgramResources::table("zh-Hans");
  // Equal sizes, together with every English key being found in the Chinese table below, mean that
  // the two key sets are the same.
  ASSERT_EQ(en.size(), zh.size());
  for (const auto& [key, text] : en) {
    SCOPED_TRACE(key);
    ASSERT_EQ(zh.count(key), 1u) << "missing from zh-Hans";
    EXPECT_FALSE(text.empty());
    EXPECT_FALSE(zh.at(key).empty());
  }
  // The formats are filled by placeholder: one object, and two by position.
  for (const formats::StringsTable* t : {&en, &zh}) {
    const std::string& add = t->at("menu.addCurrent");
    // With a single percent sign in the text and "%@" found in it, that sign must belong to the
    // placeholder, so no stray one can be taken for another format.
    EXPECT_EQ(std::count(add.begin(), add.end(), '%'), 1) << add;
    EXPECT_NE(add.find("%@"), std::string::npos) << add;
    const std::string& version = t->at("about.version");
    EXPECT_LT(version.find("%1$@"), version.find("%2$@")) << version;
  }
}

TEST(BundleTest, ChoosesFromDefaultsThenEnvironmentThenEnglish) {
  struct Case {
    const char* name;
    std::optional<Value> appleLanguages;
    // The three strings stand for LC_ALL, LC_MESSAGES and LANG, in this order, which is also the
    // order in which they win; an empty one is passed over.
    LocaleEnvironment environment;
    std::optional<std::string> expected;
  };
  const std::vector<std::string> available = {"en", "zh-Hans"};
  // The territory decides the Chinese script: zh_CN and zh_SG lead to zh-Hans, while zh_TW does
  // not and so ends at English. In the defaults the list is searched in order, so "fr" is passed
  // over and "zh-Hans-CN" is cut back to "zh-Hans". A defaults value that is not an array is
  // ignored like an absent one.
  const Case cases[] = {
      {"defaults first entry", Array{Value("zh-Hans"), Value("en")}, {}, "zh-Hans"},
      {"defaults win over the environment", Array{Value("en")}, {"", "", "zh_CN.UTF-8"}, "en"},
      {"defaults entry without a table is skipped",
       Array{Value("fr"), Value("zh-Hans-CN")},
       {},
       "zh-Hans"},
      {"defaults region falls back to the language", Array{Value("en-GB")}, {}, "en"},
      {"defaults with no table fall to the environment",
       Array{Value("fr")},
       {"", "", "zh_CN.UTF-8"},
       "zh-Hans"},
      {"defaults not an array", Value("zh-Hans"), {}, "en"},
      {"LANG zh_CN", std::nullopt, {"", "", "zh_CN.UTF-8"}, "zh-Hans"},
      {"LANG zh_SG", std::nullopt, {"", "", "zh_SG"}, "zh-Hans"},
      {"LANG zh_TW has no table", std::nullopt, {"", "", "zh_TW.UTF-8"}, "en"},
      {"LC_ALL over LANG", std::nullopt, {"en_US.UTF-8", "", "zh_CN.UTF-8"}, "en"},
      {"LC_MESSAGES over LANG", std::nullopt, {"", "zh_CN", "en_US"}, "zh-Hans"},
      {"LANG de", std::nullopt, {"", "", "de_DE.UTF-8"}, "en"},
      {"LANG C", std::nullopt, {"", "", "C"}, "en"},
      {"nothing", std::nullopt, {}, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryDefaults defaults;
    // Without a value the key stays unset, which is how the environment gets its turn.
    if (c.appleLanguages) defaults.set("AppleLanguages", *c.appleLanguages);
    EXPECT_EQ(chooseLanguage(available, &defaults, c.environment), c.expected);
  }
  // English is the last resort only when it is among the available tables; otherwise no language
  // is chosen.
  EXPECT_EQ(chooseLanguage({"zh-Hans"}, nullptr, {}), std::nullopt) << "no English table";
}

TEST(BundleTest, OptionsOverlayTheResources) {
  using Table = ProgramBundleOptions::Table;
  struct Case {
    const char* name;
    // Names the table to use, if any, and single strings that replace its entries or stand alone
    // without one.
    ProgramBundleOptions options;
    std::optional<std::string> language;
    std::string quit;   // menu.quit
    std::string added;  // menu.addCurrent
  };
  const Case cases[] = {
      {"automatic", {}, "zh-Hans", "退出 Vespane", "将“%@”添加到例外"},
      {"forced English", {Table::language, "en"}, "en", "Quit Vespane", "Add “%@” to Exceptions"},
      {"no table", {Table::none}, std::nullopt, "menu.quit", "menu.addCurrent"},
      {"one string over no table",
       {Table::none, "", {{"menu.addCurrent", "Add %@"}}},
       std::nullopt,
       "menu.quit",
       "Add %@"},
      {"one string over English",
       {Table::language, "en", {{"menu.quit", "Leave"}}},
       "en",
       "Leave",
       "Add “%@” to Exceptions"},
      {"a language without a table",
       {Table::language, "fr"},
       std::nullopt,
       "menu.quit",
       "menu.addCurrent"},
  };
  MemoryDefaults defaults;
  // The defaults ask for Chinese, so a case that ends in English, or in no language, shows that
  // its option beat them.
  defaults.set("AppleLanguages", Array{Value("zh-Hans")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramBundle bundle(VESPANE_BUNDLE_DIR, c.options, &defaults, {});
    EXPECT_EQ(bundle.language(), c.language);
    EXPECT_EQ(bundle.localizedString("menu.quit"), c.quit);
    EXPECT_EQ(bundle.localizedString("menu.addCurrent"), c.added);
    // A key without a text comes back as itself, with a table or without.
    EXPECT_EQ(bundle.localizedString("no.such.key"), "no.such.key");
  }
}

TEST(BundleTest, InfoAndIconOverlays) {
  ProgramBundleOptions options;
  // An overlay value replaces the entry, even by one of another type, as the number 7 does here;
  // an empty Value removes the entry.
  options.info = {{"CFBundleVersion", Value(7)}, {"CFBundleShortVersionString", Value()}};
  options.icon = false;
  ProgramBundle changed(VESPANE_BUNDLE_DIR, options, nullptr, {});
  ASSERT_TRUE(changed.infoDictionary());
  EXPECT_EQ(changed.infoDictionary()->at("CFBundleVersion"), Value(7));
  EXPECT_EQ(changed.infoDictionary()->count("CFBundleShortVersionString"), 0u);
  // Not named in the overlay, so it still comes from the file.
  EXPECT_EQ(changed.bundleIdentifier(), "app.vespane.Vespane");
  EXPECT_FALSE(changed.image("MenuBarIcon"));

  // With no options set, the same folder shows its own icon and version, so the changes above came
  // from the options and not from the disk.
  ProgramBundle plain(VESPANE_BUNDLE_DIR, {}, nullptr, {});
  EXPECT_TRUE(plain.image("MenuBarIcon"));
  EXPECT_TRUE(plain.infoDictionary()->at("CFBundleShortVersionString").asString());
}

TEST(BundleTest, FindsResourcesBesideTheExecutable) {
  const test::TempDir temp;
  const fs::path& root = temp.path();
  // Makes the least that is accepted as the program's bundle: a folder with Contents/Info.plist in
  // it.
  auto makeBundle = [](const fs::path& at) {
    fs::create_directories(at / "Contents");
    std::ofstream(at / "Contents" / "Info.plist") << "<plist><dict/></plist>";
  };
  makeBundle(root / "build" / "Vespane.app");
  makeBundle(root / "prefix" / "share" / "vespane" / "Vespane.app");
  fs::create_directories(root / "empty" / "Vespane.app");  // no Info.plist: not a bundle

  const char* saved = std::getenv("VESPANE_BUNDLE_DIR");
  // Copied into a string because the pointer from getenv may no longer be valid once the variable
  // is changed.
  const std::optional<std::string> restore =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  // A value inherited from the caller would give the cases that expect nothing a bundle after all.
  unsetenv("VESPANE_BUNDLE_DIR");
  struct Case {
    const char* name;
    fs::path executable;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"build tree", root / "build" / "cli" / "vespane", root / "build" / "Vespane.app"},
      {"installed", root / "prefix" / "bin" / "vespane",
       root / "prefix" / "share" / "vespane" / "Vespane.app"},
      {"folder without Info.plist", root / "empty" / "bin" / "vespane", std::nullopt},
      {"unknown executable", fs::path(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the folder of the executable is made, not the executable itself. From build/cli the
    // bundle is one folder up, in build; from prefix/bin it is in ../share/vespane.
    if (!c.executable.empty()) fs::create_directories(c.executable.parent_path());
    auto found = findResourceBundle(c.executable.string());
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) {
      // Compares the folders themselves, so a path spelled with ".." still counts as equal.
      EXPECT_TRUE(fs::equivalent(*found, *c.expected));
    }
  }
  // The variable is enough by itself: the executable is unknown here, which found nothing in the
  // cases above.
  setenv("VESPANE_BUNDLE_DIR", (root / "build" / "Vespane.app").c_str(), 1);
  EXPECT_TRUE(findResourceBundle(""));
  restore ? setenv("VESPANE_BUNDLE_DIR", restore->c_str(), 1) : unsetenv("VESPANE_BUNDLE_DIR");
}

}  // namespace
}  // namespace vespane::host
