/*
 * Chooses a localization and loads the strings and Info.plist of an app folder once, at
 * construction; later lookups of either use the copies in memory, while images are fetched on each
 * call. The language is sought in the defaults, then the locale variables, then English, each
 * matched against the localizations available. The options are laid over what was read: the
 * Info.plist keys first, the extra strings last, once the table is settled. Separate functions
 * find the folder, starting from the executable's path.
 */
#include "host/ProgramBundle.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host/DirectoryBundle.hpp"
#include "host/StringsFile.hpp"

namespace vespane::host {

namespace fs = std::filesystem;

namespace {

bool has(const std::vector<std::string>& available, const std::string& language) {
  return std::find(available.begin(), available.end(), language) != available.end();
}

// A language tag ("zh-Hans-CN", "en_GB", "zh-CN") to the localization that serves it.
std::optional<std::string> match(const std::vector<std::string>& available, std::string tag) {
  // POSIX names join their parts with underscores; "en_GB" has to become "en-GB" for the
  // shortening below to work.
  std::replace(tag.begin(), tag.end(), '_', '-');
  if (tag.empty()) return std::nullopt;
  // Simplified Chinese goes by script on macOS, by region in POSIX locales.
  if (tag == "zh" || tag.starts_with("zh-CN") || tag.starts_with("zh-SG")) {
    tag = "zh-Hans";
  }
  // Drops the last part until something fits: "zh-Hans-CN", then "zh-Hans", then "zh". "zh-TW"
  // also ends at "zh", but the rewrite above is already past, so it does not turn into "zh-Hans".
  for (;;) {
    if (has(available, tag)) return tag;
    const auto dash = tag.rfind('-');
    if (dash == std::string::npos) return std::nullopt;
    tag.erase(dash);
  }
}

std::string localeTag(const std::string& variable) {
  // "en_GB.UTF-8" gives "en_GB"; with neither mark present the whole value is kept. "C.UTF-8"
  // becomes "C" and so an empty tag, which match() turns down.
  std::string tag = variable.substr(0, variable.find_first_of(".@"));
  if (tag == "C" || tag == "POSIX") return std::string();
  return tag;
}

}  // namespace

LocaleEnvironment LocaleEnvironment::fromProcess() {
  auto read = [](const char* name) {
    // getenv returns null for an unset variable, which is treated like an empty one from here on.
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  return LocaleEnvironment{read("LC_ALL"), read("LC_MESSAGES"), read("LANG"), read("LC_COLLATE")};
}

std::optional<std::string> LocaleEnvironment::collationLocale() const {
  for (const std::string* value : {&lcAll, &lcCollate, &lang}) {
    std::string name = value->substr(0, value->find_first_of(".@"));
    if (!name.empty() && name != "C" && name != "POSIX") return name;
  }
  return std::nullopt;
}

std::optional<std::string> chooseLanguage(const std::vector<std::string>& available,
                                          const UserDefaults* defaults,
                                          const LocaleEnvironment& environment) {
  if (defaults) {
    if (auto languages = defaults->object("AppleLanguages")) {
      if (auto array = languages->asArray()) {
        for (const Value& entry : *array) {
          if (auto text = entry.asString()) {
            // The order of the user's list decides, not that of `available`; entries that are not
            // strings or have no table are passed over.
            if (auto found = match(available, *text)) return found;
          }
        }
      }
    }
  }
  // POSIX precedence: the first variable that is set decides, even if no table serves it.
  for (const std::string* variable :
       {&environment.lcAll, &environment.lcMessages, &environment.lang}) {
    // Empty counts as unset. LC_ALL=C with LANG=de_DE stops at LC_ALL and ends at "en", if there
    // is one.
    if (variable->empty()) continue;
    if (auto found = match(available, localeTag(*variable))) return found;
    break;
  }
  if (has(available, "en")) return std::string("en");
  return std::nullopt;
}

ProgramBundle::ProgramBundle(std::string resourcePath, const ProgramBundleOptions& options,
                             const UserDefaults* defaults, const LocaleEnvironment& environment)
    : path_(std::move(resourcePath)), icon_(options.icon) {
  info_ = readInfoDictionary(path_);
  if (!options.info.empty()) {
    // Starting from an empty dictionary lets the options supply one even where none was read.
    Dictionary info = info_.value_or(Dictionary{});
    for (const auto& [key, value] : options.info) {
      if (value.isNone()) {
        info.erase(key);
      } else {
        info.insert_or_assign(key, value);
      }
    }
    info_ = std::move(info);
  }

  const auto available = localizations(path_);
  switch (options.table) {
    case ProgramBundleOptions::Table::automatic:
      language_ = chooseLanguage(available, defaults, environment);
      break;
    case ProgramBundleOptions::Table::language:
      // A language that is not available leaves none chosen; there is no fallback to "en" here.
      if (has(available, options.language)) language_ = options.language;
      break;
    case ProgramBundleOptions::Table::none:
      break;
  }
  if (language_) {
    auto result = readStringsFile((fs::path(path_) / "Contents" / "Resources" /
                                   (*language_ + ".lproj") / "Localizable.strings")
                                      .string());
    if (result.ok()) {
      table_ = std::move(result.table);
    } else {
      language_.reset();  // a broken table is no table
    }
  }
  // Runs whether or not a table was loaded, and replaces entries with the same key.
  for (const auto& [key, value] : options.extraStrings) table_.insert_or_assign(key, value);
}

std::string ProgramBundle::localizedString(const std::string& key) const {
  auto it = table_.find(key);
  // A missing key comes back as its own text, so callers always have something to show.
  return it == table_.end() ? key : it->second;
}

std::optional<Image> ProgramBundle::image(const std::string& name) const {
  if (name == "MenuBarIcon" && !icon_) return std::nullopt;
  return readImageResource(path_, name);
}

std::optional<std::string> findResourceBundle(const std::string& executablePath) {
  std::vector<fs::path> candidates;
  // This folder is only the first candidate: without an Info.plist in it the search goes on.
  if (const char* dir = std::getenv("VESPANE_BUNDLE_DIR"); dir && *dir)
    candidates.emplace_back(dir);
  if (!executablePath.empty()) {
    const fs::path exeDir = fs::path(executablePath).parent_path();
    candidates.push_back(exeDir / ".." / "Vespane.app");
    candidates.push_back(exeDir / ".." / "share" / "vespane" / "Vespane.app");
  }
  for (const auto& candidate : candidates) {
    // With an error code, a folder that cannot be examined counts as no match instead of throwing.
    std::error_code ec;
    if (fs::is_regular_file(candidate / "Contents" / "Info.plist", ec)) {
      // Resolves the ".." put in above; if that fails, the candidate is returned as it was built.
      auto canonical = fs::weakly_canonical(candidate, ec);
      return (ec ? candidate : canonical).string();
    }
  }
  return std::nullopt;
}

std::string currentExecutablePath() {
  std::error_code ec;
  auto path = fs::read_symlink("/proc/self/exe", ec);
  // An empty result makes findResourceBundle skip the candidates beside the executable.
  return ec ? std::string() : path.string();
}

}  // namespace vespane::host
