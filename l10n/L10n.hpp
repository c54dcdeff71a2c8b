#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vespane {

class Bundle;

// The program's user-visible texts, each named by a key of the main bundle's string table. One
// catalogue belongs to one process of the program: a text is looked up on first use and kept
// for the life of the catalogue, so a language change shows at the next start. A key the table
// lacks shows as the key itself. Main thread only.
class L10n {
 public:
  explicit L10n(std::shared_ptr<const Bundle> mainBundle);

  // Status item and status-bar menu.
  const std::string& appName() const { return get(kAppName); }
  const std::string& accessibilityRequired() const { return get(kAccessibilityRequired); }
  const std::string& paused() const { return get(kPaused); }
  const std::string& enabled() const { return get(kEnabled); }
  const std::string& listenerFailed() const { return get(kListenerFailed); }
  const std::string& enable() const { return get(kEnable); }
  const std::string& keyboard() const { return get(kKeyboard); }
  const std::string& keyboardFailed() const { return get(kKeyboardFailed); }
  const std::string& keyboardPermissionRequired() const { return get(kKeyboardPermissionRequired); }
  const std::string& grantInputMonitoring() const { return get(kGrantInputMonitoring); }
  const std::string& login() const { return get(kLogin); }
  const std::string& currentApp() const { return get(kCurrentApp); }
  const std::string& exceptions() const { return get(kExceptions); }
  const std::string& grantAccessibility() const { return get(kGrantAccessibility); }
  const std::string& about() const { return get(kAbout); }
  const std::string& quit() const { return get(kQuit); }

  // Alerts and window titles.
  const std::string& exceptionsWindow() const { return get(kExceptionsWindow); }
  const std::string& aboutTitle() const { return get(kAboutTitle); }
  const std::string& loginSettingsError() const { return get(kLoginSettingsError); }
  const std::string& accessibilityTitle() const { return get(kAccessibilityTitle); }
  const std::string& accessibilityMessage() const { return get(kAccessibilityMessage); }
  const std::string& openSystemSettings() const { return get(kOpenSystemSettings); }
  const std::string& cancel() const { return get(kCancel); }

  // Edit menu.
  const std::string& menuEdit() const { return get(kMenuEdit); }
  const std::string& menuUndo() const { return get(kMenuUndo); }
  const std::string& menuRedo() const { return get(kMenuRedo); }
  const std::string& menuCut() const { return get(kMenuCut); }
  const std::string& menuCopy() const { return get(kMenuCopy); }
  const std::string& menuPaste() const { return get(kMenuPaste); }
  const std::string& menuSelectAll() const { return get(kMenuSelectAll); }

  // Exceptions window.
  const std::string& settingsTitle() const { return get(kSettingsTitle); }
  const std::string& settingsDescription() const { return get(kSettingsDescription); }
  const std::string& remove() const { return get(kRemove); }
  const std::string& addApp() const { return get(kAddApp); }
  const std::string& settingsFooter() const { return get(kSettingsFooter); }
  const std::string& cannotAddApp() const { return get(kCannotAddApp); }
  const std::string& okay() const { return get(kOkay); }
  const std::string& chooseAppMessage() const { return get(kChooseAppMessage); }

  // About window.
  const std::string& checkForUpdates() const { return get(kCheckForUpdates); }
  const std::string& automaticUpdates() const { return get(kAutomaticUpdates); }
  const std::string& aboutDescription1() const { return get(kAboutDescription1); }
  const std::string& aboutDescription2() const { return get(kAboutDescription2); }
  const std::string& aboutDescription3() const { return get(kAboutDescription3); }
  const std::string& credits() const { return get(kCredits); }
  const std::string& repository() const { return get(kRepository); }

  // "menu.addCurrent" filled with the application's name. The format is looked up on every call.
  std::string addCurrentAppTitle(const std::string& name) const;
  // "about.version" filled with the version first and the build second. Looked up on every call.
  std::string version(const std::string& version, const std::string& build) const;

  // The text for any key: a member's kept text when the key is a member's, else a fresh lookup.
  std::string text(const std::string& key) const;

 private:
  enum Member {
    kAppName,
    kAccessibilityRequired,
    kPaused,
    kEnabled,
    kListenerFailed,
    kEnable,
    kKeyboard,
    kKeyboardFailed,
    kKeyboardPermissionRequired,
    kGrantInputMonitoring,
    kLogin,
    kCurrentApp,
    kExceptions,
    kGrantAccessibility,
    kAbout,
    kQuit,
    kExceptionsWindow,
    kAboutTitle,
    kLoginSettingsError,
    kAccessibilityTitle,
    kAccessibilityMessage,
    kOpenSystemSettings,
    kCancel,
    kMenuEdit,
    kMenuUndo,
    kMenuRedo,
    kMenuCut,
    kMenuCopy,
    kMenuPaste,
    kMenuSelectAll,
    kSettingsTitle,
    kSettingsDescription,
    kRemove,
    kAddApp,
    kSettingsFooter,
    kCannotAddApp,
    kOkay,
    kChooseAppMessage,
    kCheckForUpdates,
    kAutomaticUpdates,
    kAboutDescription1,
    kAboutDescription2,
    kAboutDescription3,
    kCredits,
    kRepository,
    kMemberCount
  };

  const std::string& get(Member member) const;
  std::string lookUp(const std::string& key) const;

  std::shared_ptr<const Bundle> bundle_;
  mutable std::array<std::optional<std::string>, kMemberCount> kept_;
};

// Fills a localized format: "%@" takes the next argument, "%1$@" and "%2$@" the argument at
// that position (from 1), "%%" is a percent sign. A placeholder without its argument is left
// out; any other "%" sequence is kept as written.
std::string fillFormat(const std::string& format, const std::vector<std::string>& arguments);

}  // namespace vespane
