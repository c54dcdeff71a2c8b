// A person's clicks and keys on the picture become the scenario lines that do the same.

#include "live/Gestures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <variant>
#include <vector>

#include "desktop/appkit/AppKitWorld.hpp"
#include "picture/HitMap.hpp"
#include "platform/EventTaps.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Recorder.hpp"
#include "scenario/Runner.hpp"

namespace vespane::live {
namespace {

class Person {
 public:
  explicit Person(const std::string& script) {
    scenario::RunOptions options;
    options.out = &transcript_;
    options.resources = VESPANE_BUNDLE_DIR;
    runner_ = std::make_unique<scenario::Runner>(options);
    gestures_ = std::make_unique<Gestures>(*runner_, [this](const std::string& line) {
      lines.push_back(line);
      auto result = parser_.parseLine(line, 100 + static_cast<int>(lines.size()));
      ASSERT_TRUE(result.command) << line;
      EXPECT_EQ(runner_->play(*result.command), std::nullopt) << line;
    });
    // One reader for the set-up and the gestures, as in the shell: the handles carry over.
    std::istringstream lines(script);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      auto result = parser_.parseLine(line, ++number);
      EXPECT_TRUE(result.command) << line;
      if (result.command) {
        EXPECT_EQ(runner_->play(*result.command), std::nullopt) << line;
      }
    }
  }
  Gestures& gestures() { return *gestures_; }
  scenario::Runner& runner() { return *runner_; }
  // The centre of the first thing drawn under that name, as the person sees it.
  Point centreOf(const std::string& name) {
    const auto map = picture::HitMap::of(gestures_->scene());
    for (const auto& m : map.marks())
      if (m.name() == name)
        return {m.frame.origin.x + m.frame.size.width / 2,
                m.frame.origin.y + m.frame.size.height / 2};
    ADD_FAILURE() << "nothing drawn as " << name;
    return {};
  }
  void click(Point p) {
    gestures_->press(p);
    gestures_->release(p);
  }
  // Plays a line typed at the prompt; its failure or empty.
  std::string type(const std::string& line) {
    auto result = parser_.parseLine(line, 1000);
    if (!result.command) return "no command: " + line;
    const auto failure = runner_->play(*result.command);
    return failure ? failure->text : "";
  }
  std::string transcript() const { return transcript_.str(); }
  std::vector<std::string> lines;

 private:
  std::ostringstream transcript_;
  scenario::Parser parser_{"window"};
  std::unique_ptr<scenario::Runner> runner_;
  std::unique_ptr<Gestures> gestures_;
};

// What the recorder writes of a session: the lines it began with, then every line the person's
// hands played.
std::string recordingOf(const std::string& setup, const Person& person) {
  std::vector<scenario::Recorder::Played> played;
  std::istringstream setupLines(setup);
  for (std::string line; std::getline(setupLines, line);) played.push_back({line});
  for (const auto& line : person.lines) played.push_back({line});
  return scenario::Recorder::render(played);
}

const char* const kDesk =
    "screen 1440x900\n"
    "app A bundle=com.example.A\n"
    "window a A frame=100,100,600,400\n"
    "defaults set applicationRules data '[{\"match\":\"bundleID\",\"value\":\"com.example.A\"}]'\n"
    "permission accessibility on\n"
    "launch\n";

TEST(GesturesTest, TheMouseOnTheWorldIsClicksAndDrags) {
  struct Case {
    const char* name;
    std::function<void(Person&)> act;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"a click on a known part",
       [](Person& p) {
         p.click({115, 114});
       },
       {"click a.close"}},
      {"a click a little off it",
       [](Person& p) {
         p.click({123.5, 114});
       },
       {"click 123.5,114"}},
      {"a click on the title",
       [](Person& p) {
         p.click({400, 112});
       },
       {"click a.title"}},
      {"a click on the desktop",
       [](Person& p) {
         p.click({1000, 700});
       },
       {"click 1000,700"}},
      {"a wobble is still a click",
       [](Person& p) {
         p.gestures().press({1000, 700});
         p.gestures().motion({1001, 701});
         p.gestures().release({1001, 701});
       },
       {"click 1000,700"}},
      {"a drag of the title bar",
       [](Person& p) {
         p.gestures().press({400, 112});
         p.gestures().motion({420, 130});
         p.gestures().motion({420, 130});
         p.gestures().motion({460, 150});
         p.gestures().release({460, 150});
       },
       {"press 400,112", "drag 420,130", "drag 460,150", "release 460,150"}},
      {"keys",
       [](Person& p) {
         p.gestures().key(kModifierCommand, "w");
         p.gestures().key(kModifierCommand | kModifierShift | kModifierOption, "e");
         p.gestures().key(0, "escape");
       },
       {"key cmd+w", "key opt+shift+cmd+e", "key escape"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Person person(kDesk);
    c.act(person);
    EXPECT_EQ(person.lines, c.want);
  }
}

// The Dock's icons and tiles, clicked where they are drawn, play `dock-click` of what they show;
// the rest of the Dock, an ended application's icon and a drag from the Dock play nothing.
TEST(GesturesTest, TheDockIsClickedByWhatItShows) {
  struct Case {
    const char* name;
    std::function<void(Person&)> act;
    std::vector<std::string> want;
    const char* after;  // a line that plays only when the click did what it should
  };
  const Case cases[] = {
      {"the first icon is the first application started",
       [](Person& p) { p.click(p.centreOf("dock-icon:0")); },
       {"dock-click A"},
       "expect front A"},
      {"an icon brings back its application's minimized window",
       [](Person& p) { p.click(p.centreOf("dock-icon:1")); },
       {"dock-click B"},
       "minimize b"},
      {"an ended application's icon",
       [](Person& p) { p.click(p.centreOf("dock-icon:2")); },
       {},
       "unminimize b"},
      {"a minimized window's tile",
       [](Person& p) { p.click(p.centreOf("dock-tile:0")); },
       {"dock-click b"},
       "minimize b"},
      {"the Dock between its icons",
       [](Person& p) {
         const Point icon = p.centreOf("dock-icon:0");
         p.click({icon.x + 26, icon.y});
       },
       {},
       "unminimize b"},
      {"a drag from an icon moves nothing",
       [](Person& p) {
         const Point icon = p.centreOf("dock-icon:0");
         p.gestures().press(icon);
         p.gestures().motion({icon.x, icon.y - 200});
         p.gestures().release({icon.x, icon.y - 200});
       },
       {},
       "unminimize b"},
      {"just above the Dock is the desktop",
       [](Person& p) {
         p.click({720, 830});
       },
       {"click 720,830"},
       "unminimize b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Person person(std::string(kDesk) +
                  "app B\nwindow b B frame=800,100,400,300\nminimize b\napp C\nquit C\n");
    c.act(person);
    EXPECT_EQ(person.lines, c.want);
    EXPECT_EQ(person.type(c.after), "");
  }
}

// What a person's hands did, recorded as they played, replays to the same happenings: a
// title-bar drag, the yellow and green buttons, a Dock click and Command-Option-W.
TEST(GesturesTest, ARecordingOfThePersonsHandsReplaysToTheSameHappenings) {
  const std::string setup = std::string(kDesk) + "window a2 A frame=300,500,400,200\n";
  Person person(setup);
  auto& hands = person.gestures();
  hands.press({400, 112});  // a's title bar
  hands.motion({450, 160});
  hands.motion({500, 200});
  hands.release({500, 200});
  person.click({135 + 100, 114 + 88});  // a's yellow button, where the drag left it
  person.click(person.centreOf("dock-tile:0"));
  person.click({155 + 100, 114 + 88});  // green: full screen
  person.click(person.centreOf("dock-icon:0"));
  hands.key(kModifierCommand | kModifierOption, "w");
  EXPECT_EQ(person.lines,
            (std::vector<std::string>{"press 400,112", "drag 450,160", "drag 500,200",
                                      "release 500,200", "click a.minimize", "dock-click a",
                                      "click a.zoom", "dock-click A", "key opt+cmd+w"}));
  Person replay(recordingOf(setup, person));
  EXPECT_EQ(replay.transcript(), person.transcript());
  // Command-Option-W closed the full-screen window, the one on screen; a2 waits on its Space.
  EXPECT_EQ(replay.type("expect windows A 1"), "");
}

// A part is named only where its own point lands on what the click landed on: here B's window
// covers the middle of A's title bar and the right half of A's close button.
TEST(GesturesTest, APartHalfCoveredIsClickedAtItsPoint) {
  struct Case {
    const char* name;
    Point at;
    std::string want;
  };
  const Case cases[] = {
      {"the title's visible end", {500, 112}, "click 500,112"},
      {"the close button's visible half", {110, 114}, "click 110,114"},
      {"B's own title, whole", {300, 62}, "click b.title"},
      {"the minimize button, under B", {135, 114}, "click 135,114"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Person person(std::string(kDesk) + "app B\nwindow b B frame=114,50,336,400\n");
    person.click(c.at);
    EXPECT_EQ(person.lines, std::vector<std::string>{c.want});
  }
}

// A save sheet's buttons: Cancel puts the sheet away, Save and Don't Save close the window.
TEST(GesturesTest, ASaveSheetIsAnsweredByItsButtons) {
  struct Case {
    const char* button;
    std::string want;
    int windows;
  };
  const Case cases[] = {{"sheet-button:cancel", "dismiss-sheet s", 1},
                        {"sheet-button:save", "close s", 0},
                        {"sheet-button:dontSave", "close s", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Person person(std::string(kDesk) +
                  "app S on-close=sheet\nwindow s S frame=700,300,500,300\n"
                  "key cmd+w\n");
    person.click(person.centreOf(c.button));
    EXPECT_EQ(person.lines, std::vector<std::string>{c.want});
    EXPECT_EQ(person.type("expect windows S " + std::to_string(c.windows)), "");
  }
}

TEST(GesturesTest, AnOpenMenuTakesEscapeAndClicksAround) {
  struct Case {
    const char* name;
    std::function<void(Person&)> act;
    bool stillOpen;
  };
  const Case cases[] = {
      {"Escape", [](Person& p) { p.gestures().key(0, "escape"); }, false},
      {"a click on a window's close button",
       [](Person& p) {
         p.click({115, 114});
       },
       false},
      {"a click on the status item", [](Person& p) { p.click(p.centreOf("status-item")); }, false},
      {"another key", [](Person& p) { p.gestures().key(kModifierCommand, "w"); }, true},
      {"a click on a disabled row", [](Person& p) { p.click(p.centreOf("menu-row:0")); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Person person(kDesk);
    person.click(person.centreOf("status-item"));
    const auto rows = person.runner().scene().moment.statusMenu;
    ASSERT_TRUE(rows && !rows->empty());
    ASSERT_FALSE((*rows)[0].enabled);  // the status row
    c.act(person);
    // Nothing reached an application, and no line was played that a replay would fail on.
    EXPECT_EQ(person.lines, std::vector<std::string>{"menu"});
    EXPECT_EQ(person.runner().scene().moment.statusMenu.has_value(), c.stillOpen);
    EXPECT_EQ(person.type("expect running A"), "");
  }
}

// With someone to answer, a modal alert waits: the program stays inside it, drawn, until a
// click on one of its buttons, Return or Escape answers it.
TEST(GesturesTest, AnAlertWaitsForThePersonsAnswer) {
  struct Case {
    const char* name;
    const char* setup;  // before the line that opens the alert
    const char* opens;
    std::vector<std::function<void(Person&)>> acts;  // one each time the person is served
    std::vector<std::string> want;
    const char* answered;
  };
  const auto click = [](const char* mark) {
    return [mark](Person& p) { p.click(p.centreOf(mark)); };
  };
  const auto key = [](std::uint64_t mods, const char* k) {
    return [mods, k](Person& p) { p.gestures().key(mods, k); };
  };
  const char* accessibility = "menu choose menu.enable";
  const char* loginFails = "login-item not-registered fail=\"Operation not permitted\"\n";
  const Case cases[] = {
      {"its second button",
       "",
       accessibility,
       {click("alert-button:Cancel")},
       {"alert-answer 2"},
       "answered Cancel"},
      {"Return",
       "",
       accessibility,
       {key(0, "return")},
       {"alert-answer 1"},
       "answered Open System Settings"},
      {"Escape, Cancel",
       "",
       accessibility,
       {key(0, "escape")},
       {"alert-answer escape"},
       "answered Cancel (by Escape)"},
      {"beside it, Command-W, its text: nothing, then its first button",
       "",
       accessibility,
       {[](Person& p) {
          p.click({20, 800});
        },
        key(kModifierCommand, "w"), click("alert"), click("alert-button:Open System Settings")},
       {"alert-answer 1"},
       "answered Open System Settings"},
      {"Escape with no Cancel button: it stays, then Return",
       loginFails,
       "menu choose menu.login",
       {key(0, "escape"), key(0, "return")},
       {"alert-answer 1"},
       "answered OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Person person(std::string("screen 1440x900\nlaunch\n") + c.setup);
    std::size_t served = 0;
    person.runner().desktop().appKit().letPersonAnswer([&] {
      // The alert is drawn, and the program has not gone on.
      const auto alert = person.runner().scene().moment.alert;
      EXPECT_TRUE(alert && alert->waits);
      if (served == c.acts.size()) return false;
      c.acts[served++](person);
      return true;
    });
    EXPECT_EQ(person.type(c.opens), "");
    EXPECT_EQ(served, c.acts.size());
    EXPECT_EQ(person.lines, c.want);
    EXPECT_NE(person.transcript().find(c.answered), std::string::npos) << person.transcript();
    EXPECT_EQ(person.transcript().find("no answer was arranged"), std::string::npos);
    EXPECT_FALSE(person.runner().scene().moment.alert);
  }
}

TEST(GesturesTest, TheProgramsInterfaceIsClickedByItsKeys) {
  Person person(kDesk);
  person.click(person.centreOf("status-item"));
  ASSERT_EQ(person.lines, std::vector<std::string>{"menu"});
  const auto rows = person.runner().scene().moment.statusMenu;
  ASSERT_TRUE(rows);
  int exceptions = -1;
  for (std::size_t i = 0; i < rows->size(); ++i)
    if ((*rows)[i].title.starts_with("Exceptions")) exceptions = static_cast<int>(i);
  ASSERT_GE(exceptions, 0);
  person.click(person.centreOf("menu-row:" + std::to_string(exceptions)));
  person.click(person.centreOf("row-button:1:Remove"));
  person.click(person.centreOf("status-item"));
  person.click({20, 500});  // off the open menu: it closes, nothing else
  EXPECT_EQ(person.lines, (std::vector<std::string>{"menu", "menu choose menu.exceptions",
                                                    "view-click settings.remove row=1", "menu"}));
  EXPECT_FALSE(person.runner().scene().moment.statusMenu);
}

TEST(GesturesTest, ThePointerGoesWhereverTheMouseWent) {
  // Each step clicks what the one before opened; the pointer is drawn where each click was,
  // whether its line names a point or a menu row or button.
  struct Step {
    const char* name;
    std::function<Point(Person&)> where;
  };
  const auto on = [](const char* mark) { return [mark](Person& p) { return p.centreOf(mark); }; };
  const Step steps[] = {
      {"the status item", on("status-item")},
      {"a menu row",
       [](Person& p) {
         const auto rows = p.runner().scene().moment.statusMenu;
         int exceptions = 0;
         for (std::size_t i = 0; rows && i < rows->size(); ++i)
           if ((*rows)[i].title.starts_with("Exceptions")) exceptions = static_cast<int>(i);
         return p.centreOf("menu-row:" + std::to_string(exceptions));
       }},
      {"a row's button", on("row-button:1:Remove")},
      {"a window's part",
       [](Person&) {
         return Point{115, 114};
       }},
      {"the desktop",
       [](Person&) {
         return Point{1000, 700};
       }},
  };
  Person person(kDesk);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const Point p = step.where(person);
    person.click(p);
    const auto pointer = person.runner().scene().pointer;
    ASSERT_TRUE(pointer);
    EXPECT_EQ(pointer->x, p.x);
    EXPECT_EQ(pointer->y, p.y);
  }
  EXPECT_EQ(person.lines.size(), 5u);

  // A press alone moves it, before anything is played.
  person.gestures().press({300, 300});
  EXPECT_EQ(person.runner().scene().pointer->x, 300);
  EXPECT_EQ(person.lines.size(), 5u);
}

const char* const kApplications =
    "bundle /Applications/Notes.app id=com.example.Notes\n"
    "bundle \"/Applications/Text Edit.app\" id=com.example.TextEdit\n"
    "bundle /Applications/readme.txt\n"
    "menu choose menu.exceptions\n";

TEST(GesturesTest, TheOpenPanelIsPickedFromBeforeItsButtonIsPlayed) {
  struct Case {
    const char* name;
    std::function<void(Person&)> answer;
    std::vector<std::string> want;
    int rules;
  };
  const Case cases[] = {
      {"a bundle picked",
       [](Person& p) { p.click(p.centreOf("panel-item:1")); },
       {"panel-answer \"/Applications/Text Edit.app\"", "view-click settings.addApp"},
       2},
      {"cancelled",
       [](Person& p) { p.click(p.centreOf("panel-cancel")); },
       {"panel-answer cancel", "view-click settings.addApp"},
       1},
      {"escape",
       [](Person& p) { p.gestures().key(0, "escape"); },
       {"panel-answer cancel", "view-click settings.addApp"},
       1},
      {"a click beside it, then a key: modal, nothing",
       [](Person& p) {
         p.click({20, 800});
         p.gestures().key(kModifierCommand, "w");
       },
       {},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Person person(std::string(kDesk) + kApplications);
    person.click(person.centreOf("button:Add App…"));
    // Nothing played yet: the panel waits for the pick, listing the bundles only.
    EXPECT_TRUE(person.lines.empty());
    const auto panel = person.runner().scene().moment.openPanel;
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->items,
              (std::vector<std::string>{"/Applications/Notes.app", "/Applications/Text Edit.app"}));
    c.answer(person);
    EXPECT_EQ(person.lines, c.want);
    EXPECT_EQ(person.runner().scene().moment.openPanel.has_value(), c.want.empty());
    EXPECT_EQ(person.type("expect rules " + std::to_string(c.rules)), "");
  }
}

TEST(GesturesTest, ARecordedPickReplaysOnItsOwn) {
  const std::string setup = std::string(kDesk) + kApplications;
  Person person(setup);
  person.click(person.centreOf("button:Add App…"));
  person.click(person.centreOf("panel-item:0"));
  ASSERT_EQ(person.lines.size(), 2u);

  // A fresh world playing the recording tells the same story, the panel and its pick included.
  Person replay(recordingOf(setup, person));
  EXPECT_EQ(replay.transcript(), person.transcript());
  EXPECT_NE(replay.transcript().find("Notes.app"), std::string::npos);
  EXPECT_EQ(replay.type("expect rules 2"), "");
}

TEST(GesturesTest, TheWheelScrollsTheListUnderIt) {
  // No rules stored: the built-in list, longer than the window.
  Person person(
      "screen 1440x900\npermission accessibility on\nlaunch\n"
      "menu choose menu.exceptions\n");
  const Point list = person.centreOf("scroll-bar");
  const auto firstRemove = [&] {
    const auto map = picture::HitMap::of(person.gestures().scene());
    for (const auto& m : map.marks())
      if (m.name().starts_with("row-button:")) return m.name();
    return std::string();
  };
  const auto thumbTop = [&] {
    const auto map = picture::HitMap::of(person.gestures().scene());
    for (const auto& m : map.marks())
      if (m.name() == "scroll-bar") return m.frame.origin.y;
    return -1.0;
  };
  ASSERT_EQ(firstRemove(), "row-button:1:Remove");
  const double top = thumbTop();

  struct Step {
    const char* name;
    Point at;
    double dy;
    bool scrolls;
    bool firstRowShown;
  };
  const Step steps[] = {
      {"up at the top: it stays", list, -200, true, true},
      {"beside the window: nothing", {1400, 850}, 200, false, true},
      {"down", list, 200, true, false},
      {"far past the end, then back by as much: at the top again", list, 1e6, true, false},
      {"back", list, -1e6, true, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(person.gestures().scroll(step.at, step.dy), step.scrolls);
    EXPECT_EQ(firstRemove() == "row-button:1:Remove", step.firstRowShown) << firstRemove();
    EXPECT_EQ(thumbTop() == top, step.firstRowShown);
  }

  // What shows is what is clicked: the first Remove in view after a scroll removes its own row.
  person.gestures().scroll(list, 200);
  const std::string shown = firstRemove();
  ASSERT_NE(shown, "row-button:1:Remove");
  person.click(person.centreOf(shown));
  const std::string row = shown.substr(11, shown.find(':', 11) - 11);
  EXPECT_EQ(person.lines, std::vector<std::string>{"view-click settings.remove row=" + row});
}

}  // namespace
}  // namespace vespane::live
