#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/VespaneApp.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "platform/UserDefaults.hpp"
#include "tests/support/KeyBundle.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestWorld.hpp"

namespace vespane::test {

// The test world with the program launched in it, for the application shell's and the windows'
// tests. The program's bundle answers every text lookup with its key (unless a test gives a
// text), so expectations name texts by key.
class ProgramTest : public ::testing::Test, public TestWorld {
 protected:
  // Starts the program's process; the defaults can then be arranged before `launch`.
  const System& startProcess() { return startProgram(bundle); }
  UserDefaults& defaults() { return *desktop.programSystem().defaults; }

  // Construction and the end of launching, then whatever is due.
  void launch() {
    if (!desktop.programRunning()) startProcess();
    delegate = VespaneMain::run(desktop.programSystem());
    desktop.runDue();
  }

  // Grants both permissions, then launches.
  void launchTrusted() {
    desktop.setAccessibilityTrusted(true);
    desktop.setInputMonitoring(desktop::Desktop::Grant::on);
    launch();
  }

  // The status menu as it is now: titles, "-" for separators.
  std::vector<std::string> menuTitles() const {
    std::vector<std::string> titles;
    for (const auto& row : kit.statusMenuRows()) titles.push_back(row.separator ? "-" : row.title);
    return titles;
  }
  std::optional<desktop::MenuRow> menuRow(const std::string& title) const {
    for (const auto& row : kit.statusMenuRows())
      if (!row.separator && row.title == title) return row;
    return std::nullopt;
  }
  std::string statusLine() const {
    auto rows = kit.statusMenuRows();
    return rows.empty() ? "" : rows.front().title;
  }

  bool mouseTap() const { return desktop.tapExists(desktop::TapKind::mouse); }
  bool keyboardTap() const { return desktop.tapExists(desktop::TapKind::keyboard); }

  // An application bundle folder on disk; `identifier` none writes an Info.plist without one.
  std::string makeBundle(const std::string& name, std::optional<std::string> identifier) const {
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>" +
        name + "</string>";
    if (identifier) plist += "<key>CFBundleIdentifier</key><string>" + *identifier + "</string>";
    bundles.write(name + ".app/Contents/Info.plist", plist + "</dict></plist>\n");
    return (bundles / (name + ".app")).string();
  }

  TempDir bundles;
  std::shared_ptr<KeyBundle> bundle = std::make_shared<KeyBundle>();
  desktop::AppKitWorld& kit = desktop.appKit();
  std::shared_ptr<VespaneAppDelegate> delegate;
};

}  // namespace vespane::test
