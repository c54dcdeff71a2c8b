#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vespane {

class Bundle;

// Every text the catalogue keeps: its accessor and its key in the main bundle's string table.
// This is the one list of them: L10n's Text enum, its keys and its accessors are all made from
// it, and a test checks every shipped table against it.
#define VESPANE_L10N_TEXTS(TEXT)                                      \
  /* Status item and status-bar menu. */                              \
  TEXT(appName, "app.name")                                           \
  TEXT(accessibilityRequired, "status.accessibilityRequired")         \
  TEXT(paused, "status.paused")                                       \
  TEXT(enabled, "status.enabled")                                     \
  TEXT(listenerFailed, "status.listenerFailed")                       \
  TEXT(enable, "menu.enable")                                         \
  TEXT(keyboard, "menu.keyboard")                                     \
  TEXT(keyboardFailed, "menu.keyboardFailed")                         \
  TEXT(keyboardPermissionRequired, "menu.keyboardPermissionRequired") \
  TEXT(grantInputMonitoring, "menu.grantInputMonitoring")             \
  TEXT(login, "menu.login")                                           \
  TEXT(currentApp, "app.current")                                     \
  TEXT(exceptions, "menu.exceptions")                                 \
  TEXT(grantAccessibility, "menu.grantAccessibility")                 \
  TEXT(about, "menu.about")                                           \
  TEXT(quit, "menu.quit")                                             \
  /* Alerts and window titles. */                                     \
  TEXT(exceptionsWindow, "window.exceptions")                         \
  TEXT(aboutTitle, "about.title")                                     \
  TEXT(loginSettingsError, "error.loginSettings")                     \
  TEXT(accessibilityTitle, "accessibility.title")                     \
  TEXT(accessibilityMessage, "accessibility.message")                 \
  TEXT(openSystemSettings, "accessibility.openSystemSettings")        \
  TEXT(cancel, "common.cancel")                                       \
  /* Edit menu. */                                                    \
  TEXT(menuEdit, "menu.edit")                                         \
  TEXT(menuUndo, "menu.undo")                                         \
  TEXT(menuRedo, "menu.redo")                                         \
  TEXT(menuCut, "menu.cut")                                           \
  TEXT(menuCopy, "menu.copy")                                         \
  TEXT(menuPaste, "menu.paste")                                       \
  TEXT(menuSelectAll, "menu.selectAll")                               \
  /* Exceptions window. */                                            \
  TEXT(settingsTitle, "settings.title")                               \
  TEXT(settingsDescription, "settings.description")                   \
  TEXT(remove, "settings.remove")                                     \
  TEXT(addApp, "settings.addApp")                                     \
  TEXT(settingsFooter, "settings.footer")                             \
  TEXT(cannotAddApp, "settings.cannotAddApp")                         \
  TEXT(okay, "common.okay")                                           \
  TEXT(chooseAppMessage, "settings.chooseAppMessage")                 \
  /* About window. */                                                 \
  TEXT(checkForUpdates, "about.checkForUpdates")                      \
  TEXT(automaticUpdates, "about.automaticUpdates")                    \
  TEXT(aboutDescription1, "about.description1")                       \
  TEXT(aboutDescription2, "about.description2")                       \
  TEXT(aboutDescription3, "about.description3")                       \
  TEXT(credits, "about.credits")                                      \
  TEXT(repository, "about.repository")

// The program's user-visible texts, each named by a key of the main bundle's string table. One
// catalogue belongs to one process of the program: a text is looked up on first use and kept
// for the life of the catalogue, so a language change shows at the next start. A key the table
// lacks shows as the key itself. Main thread only.
class L10n {
 public:
  enum class Text {
#define VESPANE_L10N_ENUM(name, key) name,
    VESPANE_L10N_TEXTS(VESPANE_L10N_ENUM)
#undef VESPANE_L10N_ENUM
  };

  // The keys, indexed by Text.
  static constexpr std::array kKeys = {
#define VESPANE_L10N_KEY(name, key) std::string_view(key),
      VESPANE_L10N_TEXTS(VESPANE_L10N_KEY)
#undef VESPANE_L10N_KEY
  };
  static constexpr std::size_t kTextCount = kKeys.size();
  static constexpr std::string_view key(Text text) {
    return kKeys[static_cast<std::size_t>(text)];
  }

  explicit L10n(std::shared_ptr<const Bundle> mainBundle);

  // One accessor per text, named as in the list: appName(), paused(), quit()...
  // clang-format off
#define VESPANE_L10N_ACCESSOR(name, key) const std::string& name() const { return text(Text::name); }
  VESPANE_L10N_TEXTS(VESPANE_L10N_ACCESSOR)
#undef VESPANE_L10N_ACCESSOR
  // clang-format on

  // The kept text.
  const std::string& text(Text which) const;

  // The keys of the formats, which are looked up on every call rather than kept.
  static constexpr std::string_view kAddCurrentKey = "menu.addCurrent";
  static constexpr std::string_view kVersionKey = "about.version";

  // "menu.addCurrent" filled with the application's name. The format is looked up on every call.
  std::string addCurrentAppTitle(const std::string& name) const;
  // "about.version" filled with the version first and the build second. Looked up on every call.
  std::string version(const std::string& version, const std::string& build) const;

  // The text for any key: the kept text when the key is in the list, else a fresh lookup.
  std::string text(const std::string& key) const;

 private:
  std::string lookUp(std::string_view key) const;

  std::shared_ptr<const Bundle> bundle_;
  mutable std::array<std::optional<std::string>, kTextCount> kept_;
};

// Fills a localized format: "%@" takes the next argument, "%1$@" and "%2$@" the argument at
// that position (from 1), "%%" is a percent sign. A placeholder without its argument is left
// out; any other "%" sequence is kept as written.
std::string fillFormat(const std::string& format, const std::vector<std::string>& arguments);

}  // namespace vespane
