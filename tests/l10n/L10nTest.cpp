#include "l10n/L10n.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/MemoryDefaults.hpp"
#include "host/ProgramBundle.hpp"
#include "tests/support/KeyBundle.hpp"

namespace vespane {
namespace {

TEST(L10n, MissingKeyShowsTheKey) {
  auto bundle = std::make_shared<test::KeyBundle>();
  bundle->strings = {{"status.enabled", "Running"}};
  L10n l10n(bundle);
  EXPECT_EQ(l10n.enabled(), "Running");
  EXPECT_EQ(l10n.paused(), "status.paused");
  EXPECT_EQ(l10n.text("status.paused"), "status.paused");
  EXPECT_EQ(L10n(nullptr).quit(), "menu.quit");
}

TEST(L10n, MemberKeepsItsFirstValueButFormatsAreLookedUpEveryTime) {
  auto bundle = std::make_shared<test::KeyBundle>();
  bundle->strings = {{"status.paused", "Paused"}, {"menu.addCurrent", "Add %@"}};
  L10n l10n(bundle);
  EXPECT_EQ(l10n.paused(), "Paused");
  EXPECT_EQ(l10n.addCurrentAppTitle("Bob"), "Add Bob");

  bundle->strings = {{"status.paused", "已暂停"}, {"menu.addCurrent", "添加 %@"}};
  EXPECT_EQ(l10n.paused(), "Paused") << "member looked up again after first use";
  EXPECT_EQ(l10n.text("status.paused"), "Paused") << "text(key) bypassed the kept member";
  EXPECT_EQ(l10n.addCurrentAppTitle("Bob"), "添加 Bob") << "format was kept";

  // A member first read after the change, and a fresh catalogue, see the new table.
  EXPECT_EQ(l10n.text("menu.addCurrent"), "添加 %@");
  EXPECT_EQ(L10n(bundle).paused(), "已暂停");
}

TEST(L10n, FormatsFillPlaceholdersInOrderOrByPosition) {
  struct Case {
    const char* format;
    const char* expected;
  };
  const Case cases[] = {
      {"Version %@ (%@)", "Version 2.4.1 (318)"},
      {"Version %1$@ (%2$@)", "Version 2.4.1 (318)"},
      {"(%2$@) %1$@", "(318) 2.4.1"},
      {"100%% %@", "100% 2.4.1"},
      {"%@ %@ %@", "2.4.1 318 "},
      {"%3$@|%0$@|%1$@", "||2.4.1"},
      {"%d %@ %", "%d 2.4.1 %"},
      {"no placeholder", "no placeholder"},
  };
  auto bundle = std::make_shared<test::KeyBundle>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    bundle->strings["about.version"] = c.format;
    EXPECT_EQ(L10n(bundle).version("2.4.1", "318"), c.expected);
  }
  bundle->strings["menu.addCurrent"] = "Add “%1$@” to exceptions";
  EXPECT_EQ(L10n(bundle).addCurrentAppTitle("100% Café"), "Add “100% Café” to exceptions");
}

// Every member reads its own key, and every shipped language has a text for it.
TEST(L10n, ShippedTablesCoverEveryMember) {
  using Getter = const std::string& (L10n::*)() const;
  const std::pair<Getter, const char*> members[] = {
      {&L10n::appName, "app.name"},
      {&L10n::accessibilityRequired, "status.accessibilityRequired"},
      {&L10n::paused, "status.paused"},
      {&L10n::enabled, "status.enabled"},
      {&L10n::listenerFailed, "status.listenerFailed"},
      {&L10n::enable, "menu.enable"},
      {&L10n::keyboard, "menu.keyboard"},
      {&L10n::keyboardFailed, "menu.keyboardFailed"},
      {&L10n::keyboardPermissionRequired, "menu.keyboardPermissionRequired"},
      {&L10n::grantInputMonitoring, "menu.grantInputMonitoring"},
      {&L10n::login, "menu.login"},
      {&L10n::currentApp, "app.current"},
      {&L10n::exceptions, "menu.exceptions"},
      {&L10n::grantAccessibility, "menu.grantAccessibility"},
      {&L10n::about, "menu.about"},
      {&L10n::quit, "menu.quit"},
      {&L10n::exceptionsWindow, "window.exceptions"},
      {&L10n::aboutTitle, "about.title"},
      {&L10n::loginSettingsError, "error.loginSettings"},
      {&L10n::accessibilityTitle, "accessibility.title"},
      {&L10n::accessibilityMessage, "accessibility.message"},
      {&L10n::openSystemSettings, "accessibility.openSystemSettings"},
      {&L10n::cancel, "common.cancel"},
      {&L10n::menuEdit, "menu.edit"},
      {&L10n::menuUndo, "menu.undo"},
      {&L10n::menuRedo, "menu.redo"},
      {&L10n::menuCut, "menu.cut"},
      {&L10n::menuCopy, "menu.copy"},
      {&L10n::menuPaste, "menu.paste"},
      {&L10n::menuSelectAll, "menu.selectAll"},
      {&L10n::settingsTitle, "settings.title"},
      {&L10n::settingsDescription, "settings.description"},
      {&L10n::remove, "settings.remove"},
      {&L10n::addApp, "settings.addApp"},
      {&L10n::settingsFooter, "settings.footer"},
      {&L10n::cannotAddApp, "settings.cannotAddApp"},
      {&L10n::okay, "common.okay"},
      {&L10n::chooseAppMessage, "settings.chooseAppMessage"},
      {&L10n::checkForUpdates, "about.checkForUpdates"},
      {&L10n::automaticUpdates, "about.automaticUpdates"},
      {&L10n::aboutDescription1, "about.description1"},
      {&L10n::aboutDescription2, "about.description2"},
      {&L10n::aboutDescription3, "about.description3"},
      {&L10n::credits, "about.credits"},
      {&L10n::repository, "about.repository"},
  };
  for (const char* language : {"en", "zh-Hans"}) {
    host::ProgramBundleOptions options;
    options.table = host::ProgramBundleOptions::Table::language;
    options.language = language;
    host::MemoryDefaults defaults;
    auto bundle = std::make_shared<host::ProgramBundle>(VESPANE_BUNDLE_DIR, options, &defaults,
                                                        host::LocaleEnvironment{});
    ASSERT_EQ(bundle->language(), language);
    L10n l10n(bundle);
    for (const auto& [getter, key] : members) {
      SCOPED_TRACE(std::string(language) + " " + key);
      EXPECT_NE(bundle->localizedString(key), key) << "no text in the table";
      EXPECT_EQ((l10n.*getter)(), bundle->localizedString(key)) << "member reads another key";
      EXPECT_EQ(l10n.text(key), bundle->localizedString(key));
    }
    SCOPED_TRACE(language);
    std::string title = l10n.addCurrentAppTitle("Bob");
    EXPECT_NE(title.find("Bob"), std::string::npos) << title;
    std::string version = l10n.version("2.4.1", "318");
    ASSERT_NE(version.find("318"), std::string::npos) << version;
    EXPECT_LT(version.find("2.4.1"), version.find("318")) << version;
    for (const char* key : {"rule.detail.applicationName", "rule.error.missingBundleID"}) {
      EXPECT_NE(bundle->localizedString(key), key);
    }
  }
}

}  // namespace
}  // namespace vespane
