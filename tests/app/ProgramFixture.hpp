#pragma once

// A simulated desktop with the program launched in it, for the application shell's and the
// windows' tests. The program's bundle answers every text lookup with its key (unless a test
// gives a text), so expectations name texts by key.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/VespaneApp.hpp"
#include "desktop/Desktop.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "platform/Bundle.hpp"
#include "platform/UserDefaults.hpp"

namespace vespane::testing {

class KeyBundle : public Bundle {
 public:
  std::string path = "/Applications/Vespane.app";
  std::optional<Dictionary> info = Dictionary{{"CFBundleIdentifier", "app.vespane.Vespane"},
                                              {"CFBundleShortVersionString", "1.2.0"},
                                              {"CFBundleVersion", "42"}};
  std::map<std::string, std::string> strings;
  bool icon = true;

  std::string bundlePath() const override { return path; }
  std::optional<Dictionary> infoDictionary() const override { return info; }
  std::string localizedString(const std::string& key) const override {
    auto it = strings.find(key);
    return it == strings.end() ? key : it->second;
  }
  std::optional<Image> image(const std::string& name) const override {
    if (name != "MenuBarIcon" || !icon) return std::nullopt;
    return Image{"MenuBarIcon", 36, 36, false};
  }
};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() { desktop.addScreen({1440, 900}); }

  // Starts the program's process; the defaults can then be arranged before `launch`.
  const System& startProcess() {
    desktop.setProgramBundle(bundle);
    desktop.launchProgramProcess();
    return desktop.programSystem();
  }
  UserDefaults& defaults() { return *desktop.programSystem().defaults; }

  // Construction and the end of launching, then whatever is due.
  void launch() {
    if (!desktop.programRunning()) startProcess();
    app = VespaneMain::run(desktop.programSystem());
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

  // Happenings of one kind since the last call for that kind.
  std::vector<desktop::Happening> newHappenings(desktop::Happening::Kind kind) {
    std::vector<desktop::Happening> out;
    const auto& all = desktop.happenings();
    std::size_t& cursor = cursors_[kind];
    for (; cursor < all.size(); ++cursor)
      if (all[cursor].kind == kind) out.push_back(all[cursor]);
    return out;
  }

  bool mouseTap() const { return desktop.tapExists(desktop::TapKind::mouse); }
  bool keyboardTap() const { return desktop.tapExists(desktop::TapKind::keyboard); }

  // An application bundle folder on disk; `identifier` none writes an Info.plist without one.
  static std::string makeBundle(const std::string& name, std::optional<std::string> identifier) {
    auto dir = std::filesystem::path(::testing::TempDir()) / "vespane-app-tests" / (name + ".app");
    std::filesystem::create_directories(dir / "Contents");
    std::ofstream plist(dir / "Contents" / "Info.plist");
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<plist version=\"1.0\"><dict><key>CFBundleName</key><string>"
          << name << "</string>";
    if (identifier) plist << "<key>CFBundleIdentifier</key><string>" << *identifier << "</string>";
    plist << "</dict></plist>\n";
    return dir.string();
  }

  std::shared_ptr<KeyBundle> bundle = std::make_shared<KeyBundle>();
  desktop::Desktop desktop;
  desktop::AppKitWorld& kit = desktop.appKit();
  std::shared_ptr<VespaneAppDelegate> app;

 private:
  std::map<desktop::Happening::Kind, std::size_t> cursors_;
};

}  // namespace vespane::testing
