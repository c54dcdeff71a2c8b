// A person's clicks and keys on the picture become the scenario lines that do the same.

#include "live/Gestures.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <variant>
#include <vector>

#include "picture/HitMap.hpp"
#include "platform/EventTaps.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Recorder.hpp"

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
      if (m.name == name)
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

  std::vector<scenario::Recorder::Played> played;
  std::istringstream setupLines(setup);
  for (std::string line; std::getline(setupLines, line);) played.push_back({line});
  for (const auto& line : person.lines) played.push_back({line});
  // A fresh world playing the recording tells the same story, the panel and its pick included.
  Person replay(scenario::Recorder::render(played));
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
      if (m.name.starts_with("row-button:")) return m.name;
    return std::string();
  };
  const auto thumbTop = [&] {
    const auto map = picture::HitMap::of(person.gestures().scene());
    for (const auto& m : map.marks())
      if (m.name == "scroll-bar") return m.frame.origin.y;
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
