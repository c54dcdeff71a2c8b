#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/StringsTable.hpp"
#include "platform/Bundle.hpp"
#include "platform/UserDefaults.hpp"

namespace vespane::host {

// The locale variables of the environment, read once so that a choice of language can be
// tested without touching the process environment.
struct LocaleEnvironment {
  std::string lcAll;
  std::string lcMessages;
  std::string lang;
  std::string lcCollate;

  static LocaleEnvironment fromProcess();
  // The locale these name for ordering (LC_ALL, LC_COLLATE, then LANG) without its character
  // set, as macOS keeps it in "AppleLocale" ("et_EE"); none when unset, C or POSIX.
  std::optional<std::string> collationLocale() const;
};

// The localization to use among `available`, or none when nothing fits:
// the defaults' "AppleLanguages" (an array; its first entry that has a table), then the locale
// environment (LC_ALL, LC_MESSAGES, LANG; `zh_CN.UTF-8` means zh-Hans), then "en".
// Entries are matched as macOS does for the common cases: "en-GB" falls back to "en",
// "zh-Hans-CN" to "zh-Hans", and Chinese of mainland China or Singapore is "zh-Hans".
std::optional<std::string> chooseLanguage(const std::vector<std::string>& available,
                                          const UserDefaults* defaults,
                                          const LocaleEnvironment& environment);

// How the world serves the program's main bundle, on top of what is on disk.
struct ProgramBundleOptions {
  enum class Table { automatic, language, none };
  Table table = Table::automatic;
  std::string language;                // with Table::language
  formats::StringsTable extraStrings;  // entries over the chosen table (over no table too)
  // Info.plist keys to set; a none value removes the key.
  std::map<std::string, Value> info;
  bool icon = true;  // false: the "MenuBarIcon" image is missing
};

// The program's own bundle: the resource folder built with the program (Vespane.app), with the
// options above. Everything is read at construction, as one launch of the program sees it.
class ProgramBundle : public Bundle {
 public:
  ProgramBundle(std::string resourcePath, const ProgramBundleOptions& options,
                const UserDefaults* defaults, const LocaleEnvironment& environment);

  std::string bundlePath() const override { return path_; }
  std::optional<Dictionary> infoDictionary() const override { return info_; }
  std::string localizedString(const std::string& key) const override;
  std::optional<Image> image(const std::string& name) const override;

  // The localization whose table is in use; none with no table.
  const std::optional<std::string>& language() const { return language_; }

 private:
  std::string path_;
  std::optional<Dictionary> info_;
  std::optional<std::string> language_;
  formats::StringsTable table_;
  bool icon_;
};

// The program's resource folder, found from the executable's location: VESPANE_BUNDLE_DIR when
// set, else <exe dir>/../Vespane.app (the build tree), else <exe dir>/../share/vespane/Vespane.app
// (an installed copy). A candidate counts when it holds Contents/Info.plist.
std::optional<std::string> findResourceBundle(const std::string& executablePath);

// The path of the running executable (/proc/self/exe); empty when unknown.
std::string currentExecutablePath();

}  // namespace vespane::host
