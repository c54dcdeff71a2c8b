// Every verb, option and listed word of the scenario language, one minimal line each: the line
// parses and plays with no failure. Lines of the language that the reader does not know yet are
// rows with the part of the parse error they still get; whoever builds one flips its row.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <variant>

#include "language/Words.hpp"
#include "scenario/Grammar.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"
#include "tests/support/TempDir.hpp"

namespace vespane::scenario {
namespace {

// Where a row's line is played: after the world alone, or with the program launched too.
enum class Desk { world, program };

// Turns a table of rows into small scenario scripts and checks how each one parses and, unless a
// parse error is expected, how it plays. scriptOf builds the script from this world, the program's
// start unless the row is world-only, the row's own preparation and, last, the line under test.
// The first test compares the outcome with what the row states. The second parses the scripts
// again, gathers verbs, options and words from their last commands, and holds that set against
// grammar(). The tests share only constants and scriptOf, so either can run alone.
const char* kWorld =
    "screen 1440x900\n"
    "app A bundle=com.example.A\n"
    "window w A\n";
// Permission is granted before launch, so the program starts with its mouse tap and without a menu
// row asking for access: "expect taps mouse" and "expect no-menu-row menu.grantAccessibility" hold
// with nothing added. Launching first and granting afterwards leads to a relaunch instead, which
// is what kRelaunched uses.
const char* kProgram = "permission accessibility on\nlaunch\n";

// One line of the language and the outcome it must have. With neither refused nor failure set, the
// script must parse and pass. With refused set, it must not parse. With failure set, it must parse
// and then fail in play. If both were set, refused would win, since the test goes on to the next
// row before it looks at failure. The fields are filled by position, so a row that gives a failure
// has to write out before, nullptr and the desk first.
struct Row {
  // Written without a newline, which scriptOf adds. It should hold a single command, because the
  // coverage test looks only at the last command of the script.
  const char* line;
  // Has to end in a newline when it is not empty, or its last command would run together with the
  // line under test. A std::string, so that rows can join the shared texts below with literals.
  std::string before;             // played between the desk and the line
  // Also used for a known verb with a value that cannot be read, as in "picture ../screens.png",
  // or one that does not fit the world declared so far, as in "screen-detach 1" with a single
  // screen.
  const char* refused = nullptr;  // not in the language yet: a part of the parse error
  // The default suits a line that needs the program running; a row that has to set something
  // before launch takes the world alone and launches in its own preparation.
  Desk desk = Desk::program;
  // Matched anywhere in the transcript, so a characteristic part of the message is enough.
  const char* failure = nullptr;  // a line that plays but cannot hold: a part of its failure
};

// Besides rows that launch for themselves, this serves a line that needs the program out of the
// way: with it running, a click on w.close is swallowed, so the "dismiss-sheet w" row clicks
// without it to get the sheet up.
constexpr Desk kWorldOnly = Desk::world;
// Two rules, stored before the program is launched.
const std::string kRules =
    "defaults set applicationRules data "
    "'[{\"match\":\"bundleID\",\"value\":\"com.example.A\"},"
    "{\"match\":\"applicationName\",\"value\":\"Bob\"}]'\n"
    "launch\n";
// Stored ahead of a launch by the rows that use it, so that the program starts with the setting
// on. It has to be defined above kRows: the table joins it with other texts during static
// initialisation, which runs from top to bottom within a file.
const std::string kKeyboard = "defaults set keyboardEnabled bool true\n";
// Launches without permission and grants it afterwards, the order that makes the program ask to be
// relaunched; the wait lets scenario time pass before the row's own line. After "relaunch hold"
// the request stays outstanding, so that "relaunch finish new" has something to finish.
const char* const kRelaunched = "launch\npermission accessibility on\nwait 1\n";
// Makes the login item refuse with a given message and then chooses the row that tries to change
// it. The alert is still up when the row's line runs, and its info text is the message given to
// fail=.
const char* const kLoginFails =
    "login-item not-registered fail=\"Operation not permitted\"\nmenu choose menu.login\n";

// Where a line depends on the world, neighbouring rows show both sides: "space 2" fails when no
// such Space exists and passes once a window has been put there with space=2. The column used
// tells when a mistake is caught. "dock-click B" names an unknown handle and is refused by the
// parser, while "dock-click w" parses and fails in play because w is not minimized. Rows do not
// affect one another, as each gets its own script and run.
const Row kRows[] = {
    // Time and the world.
    {"wait 0.5"},
    {"screen 800x600"},
    {"screen 800x600 at=-800,0"},
    {"screens none"},
    {"screen-detach 0"},
    {"screen-detach 1", "", "screen index"},
    {"screen-detach 1", "screen 800x600\n"},
    {"app B"},
    {"app B pid=600"},
    {"app B bundle=com.example.B"},
    {"app B bundle=none"},
    {"app B name=\"Bee Writer\""},
    {"app B name=none"},
    {"app B path=/Applications/Bee.app"},
    {"app B quit=accept"},
    {"app B quit=refuse"},
    {"app B quit=stay"},
    {"app B quit-delay=0.2"},
    {"app B on-close=close"},
    {"app B on-close=dialog"},
    {"app B on-close=sheet"},
    {"app B on-close=reopen"},
    {"app B on-close=keep"},
    {"app B on-close=quit-when-last"},
    {"app B close-delay=0.1"},
    {"app B ax-latency=0.01"},
    {"app B ax=ok"},
    {"app B ax=dead"},
    {"app B reopen=none"},
    {"app B reopen=window"},
    {"app B close-key=no"},
    {"app B close-key=yes", "", "close-key"},
    {"window v A"},
    {"window v A kind=standard"},
    {"window v A kind=dialog"},
    {"window v A kind=floating"},
    {"window v A kind=system-dialog"},
    {"window v A subrole=AXDialog"},
    {"window v A subrole=none"},
    {"window v A subrole=bad"},
    {"window v A frame=10,20,300,200"},
    {"window v A fullscreen"},
    {"window v A fullscreen screen=0"},
    {"window v A fullscreen-attr=none"},
    {"window v A fullscreen-attr=bad"},
    {"window v A space=1"},
    {"window v A layer=3"},
    {"window v A alpha=0.5"},
    {"window v A minimized"},
    {"window v A background"},
    {"window v A background fullscreen", "", "a background window is neither"},
    {"window v A background minimized", "", "a background window is neither"},
    {"window v A screen=0"},
    {"window v A screen=1", "", "screen index"},
    {"window v A tabs=3"},
    {"window v A fullscreen toolbar=52"},
    {"window v A toolbar=52", "", "toolbar= is for a full-screen window"},
    {"window v A number=7"},
    {"window v A ax=no"},
    {"window v A close-button=no"},
    {"window v A minimize-button=no"},
    {"window v A zoom-button=no"},
    {"window v A title=\"Read me\""},
    {"window v A title=\"\""},
    {"window v A fullscreen minimized", "", "a full-screen window cannot be minimized"},
    {"window v A kind=floating hides=no"},
    {"window v A hides=no", "", "hides= is for a palette"},
    {"window v A kind=dialog hides=no", "", "hides= is for a palette"},
    {"window v A close-inner"},
    {"window v A close-depth=2"},
    {"window v A content-depth=3"},
    {"space 1"},
    {"space 2", "", nullptr, Desk::program, "there is no Space 2"},
    {"space 2", "window v A space=2\n"},
    {"focus w"},
    {"activate A"},
    {"minimize w"},
    {"minimize w", "minimize w\n", nullptr, Desk::program, "minimized already"},
    {"minimize v", "window v A fullscreen\n", nullptr, Desk::program,
     "a full-screen window cannot be minimized"},
    {"minimize v", "window v A minimize-button=no\n", nullptr, Desk::program,
     "its minimize button is disabled"},
    {"minimize v", "window v A kind=dialog\n", nullptr, Desk::program,
     "its minimize button is disabled"},
    {"unminimize w", "minimize w\n"},
    {"unminimize w", "", nullptr, Desk::program,
     "cannot unminimize w: the window is not minimized"},
    {"hide A"},
    {"unhide A", "hide A\n"},
    {"close w"},
    {"dismiss-sheet w", "app-set A on-close=sheet\nclick w.close\n", nullptr, kWorldOnly},
    {"dismiss-sheet w", "", nullptr, Desk::program, "no sheet is up"},
    {"move w space=1"},
    {"move w space=2", "", nullptr, Desk::program, "there is no Space 2"},
    {"quit A"},
    {"dock-click A"},
    {"dock-click w", "minimize w\n"},
    {"dock-click w", "", nullptr, Desk::program, "the window is not minimized"},
    {"dock-click vespane", "", nullptr, Desk::program, "it has no icon there"},
    {"dock-click A", "quit A\n", nullptr, Desk::program, "the application has ended"},
    {"dock-click B", "", "unknown handle 'B'"},
    {"dock-click A-1", "", "unknown handle 'A-1'"},
    {"close A-1", "app-set A reopen=window\nclose w\ndock-click A\n"},
    {"close A-1", "app-set A reopen=window\ndock-click A\n", nullptr, Desk::program,
     "A-1 is not open"},
    {"app-set A quit=refuse"},
    {"app-set A quit=stay"},
    {"app-set A on-close=sheet"},
    {"app-set A quit=accept quit-delay=0.2"},
    {"app-set A on-close=close"},
    {"app-set A on-close=dialog close-delay=0.1"},
    {"app-set A on-close=reopen"},
    {"app-set A on-close=keep"},
    {"app-set A on-close=quit-when-last"},
    {"app-set A ax-latency=0.01"},
    {"app-set A ax=dead"},
    {"app-set A ax=ok"},
    {"app-set A reopen=window"},
    {"app-set A reopen=none"},
    {"app-set A close-key=no"},
    {"app-set A close-key=yes"},
    {"app-set A pid=600", "", "unknown option"},
    {"ax-fault A AXWindows error=-25204"},
    {"ax-fault A AXWindows error=bad-type count=2"},
    {"ax-fault A AXWindows error=ok"},
    {"windowlist fail"},
    {"windowlist fail count=2"},
    {"windowlist ok"},
    {"windowlist load tests/fixtures/windowlists/switch-2014-textedit-save-sheet.plist"},
    {"windowlist load nowhere.plist", "", nullptr, Desk::program, "cannot load the window list"},
    {"window-field w kCGWindowNumber missing"},
    {"window-field w kCGWindowNumber bad"},
    {"window-field w kCGWindowNumber real"},
    {"installed com.example.A /Applications/A.app"},
    {"uninstalled com.example.A"},
    {"bundle /Applications/X.app"},
    {"bundle /Applications/X.app id=com.example.X"},
    {"bundle /Applications/X.app id=\"\""},
    {"bundle /Applications/X.app info=none"},
    {"bundle /Applications/X.app info=bad"},

    // The program.
    {"permission accessibility on"},
    {"permission accessibility off"},
    {"permission input-monitoring on"},
    {"permission input-monitoring off"},
    {"permission input-monitoring ask"},
    {"secure-input on"},
    {"secure-input off"},
    {"tap-create mouse fail"},
    {"tap-create keyboard ok"},
    {"tap-disable mouse timeout"},
    {"tap-disable keyboard user-input"},
    {"tap-timeout 2"},
    {"defaults set k bool true"},
    {"defaults set k int -3"},
    {"defaults set k string \"a b\""},
    {"defaults set k data '[]'"},
    {"defaults set k real 1.5"},
    {"defaults set k real x", "", "bad number 'x'"},
    {"defaults set k date 2024-05-01T12:30:15Z"},
    {"defaults set k date 2024-02-30T12:30:15Z", "", "a date is written"},
    {"defaults set k strings \"en,zh-Hans\""},
    {"defaults delete k"},
    {"strings none"},
    {"strings en"},
    {"strings zh-Hans"},
    {"strings zh-Hans now"},
    {"string menu.quit \"Leave\""},
    {"main-info CFBundleVersion string 2"},
    {"main-info CFBundleVersion int 3"},
    {"main-info CFBundleVersion none"},
    {"icon none"},
    {"icon default"},
    {"updater automatic on"},
    {"updater automatic off"},
    {"login-item enabled"},
    {"login-item not-registered"},
    {"login-item requires-approval"},
    {"login-item not-found"},
    {"login-item enabled fail=\"no\""},
    {"relaunch new"},
    {"relaunch same"},
    {"relaunch error"},
    {"relaunch hold"},
    {"relaunch finish new", "relaunch hold\n" + std::string(kRelaunched), nullptr, kWorldOnly},
    {"relaunch finish same", "relaunch hold\n" + std::string(kRelaunched), nullptr, kWorldOnly},
    {"relaunch finish error", "", nullptr, Desk::program, "no relaunch request is outstanding"},
    {"launch", "", nullptr, kWorldOnly},
    {"launch pid=200", "", nullptr, kWorldOnly},

    // The user.
    {"press 5,5"},
    {"release 5,5"},
    {"drag 6,6"},
    {"click 5,5"},
    {"click w.close"},
    {"click w.minimize"},
    {"click w.zoom"},
    {"click w.title"},
    {"click w.toolbar"},
    {"click w.content"},
    {"key cmd+w"},
    {"key w repeat"},
    {"key numpad+cmd+w"},
    {"key help+cmd+w"},
    {"key cmd+w no-nsevent"},
    {"key return"},
    {"key escape"},
    {"key tab"},
    {"key space"},
    {"key delete"},
    {"key cmd+w repeat no-nsevent"},
    {"menu"},
    {"menu choose menu.about"},
    {"alert-answer 1"},
    {"alert-answer escape"},
    {"alert-answer esc", "", "bad number 'esc'"},
    {"panel-answer /Applications/A.app"},
    {"panel-answer cancel"},
    {"view exceptions", "menu choose menu.exceptions\n"},
    {"view about", "menu choose menu.about\n"},
    {"view-click settings.addApp", "menu choose menu.exceptions\npanel-answer cancel\n"},
    {"view-click settings.remove row=1", kRules + "menu choose menu.exceptions\n", nullptr,
     kWorldOnly},
    {"key-window exceptions", "menu choose menu.exceptions\n"},
    {"key-window about", "menu choose menu.about\n"},
    {"view-toggle about.automaticUpdates", "menu choose menu.about\n"},
    {"become-active"},
    {"picture screens.png"},
    {"picture pictures/screens.svg", "menu\n"},
    {"picture /tmp/screens.png", "", "relative to its folder"},
    {"picture ../screens.png", "", "has no '..'"},
    {"picture shots/../../screens.png", "", "has no '..'"},
    {"picture screens.jpg", "", "a .png or .svg file"},

    // Expectations.
    {"expect log \"quit requested: source=redButton kind=standard pid=501 accepted=true\"",
     "click w.close\n"},
    {"expect log \"quit requested: source=redButton kind=standard pid=501 accepted=true\" "
     "subsystem=app.vespane.Vespane category=CloseMonitor level=info",
     "click w.close\n"},
    {"expect log \"quit requested: source=redButton kind=standard pid=501 accepted=true\" "
     "level=error",
     "click w.close\n", nullptr, Desk::program, "with level error, got info"},
    {"expect log \"quit requested: source=redButton kind=standard pid=501 accepted=true\" "
     "subsystem=com.example.Other",
     "click w.close\n", nullptr, Desk::program,
     "with subsystem com.example.Other, got app.vespane.Vespane"},
    {"expect log \"quit requested: source=redButton kind=standard pid=501 accepted=true\" "
     "category=Menu",
     "click w.close\n", nullptr, Desk::program, "with category Menu, got CloseMonitor"},
    {"expect log \"x\" level=debug", "", nullptr, Desk::program, "expected log \"x\", got no"},
    {"expect log \"x\" level=default", "", nullptr, Desk::program, "expected log"},
    {"expect log \"x\" level=error", "", nullptr, Desk::program, "expected log"},
    {"expect log \"x\" level=fault", "", nullptr, Desk::program, "expected log"},
    {"expect log \"x\" level=notice", "", "expected debug|info|default|error|fault"},
    {"expect no-log"},
    {"expect running A"},
    {"expect running vespane"},
    {"expect terminated A", "quit A\n"},
    {"expect windows A 1"},
    {"expect windows vespane 0"},
    {"expect front none", "hide A\n"},
    {"expect front A"},
    {"expect front vespane", "menu choose menu.about\n"},
    {"expect key-window none"},
    {"expect key-window exceptions", "menu choose menu.exceptions\n"},
    {"expect key-window about", "menu choose menu.about\n"},
    {"expect delivered", "click w.title\n"},
    {"expect swallowed", "click w.close\n"},
    {"expect menu-row menu.enable"},
    {"expect menu-row menu.enable on enabled plain"},
    {"expect menu-row menu.keyboard off"},
    {"expect menu-row menu.addCurrent disabled"},
    {"expect menu-row menu.keyboard on grey", kKeyboard + "launch\n", nullptr, kWorldOnly},
    {"expect menu-text \"Quit Vespane\""},
    {"expect menu-text \"Quit Vespane\" off enabled plain"},
    {"expect menu-text \"Also Handle ⌘W\" on grey", kKeyboard + "launch\n", nullptr, kWorldOnly},
    {"expect menu-text \"Add “Current App” to Exceptions\" disabled"},
    {"expect no-menu-row menu.grantAccessibility"},
    {"expect menu-rows status.enabled - menu.enable menu.keyboard menu.login menu.addCurrent "
     "menu.exceptions - menu.about menu.quit"},
    {"expect menu-rebuilds 1"},
    {"expect status status.enabled"},
    {"expect tooltip \"Vespane\""},
    {"expect icon yes"},
    {"expect icon no", "icon none\nlaunch\n", nullptr, kWorldOnly},
    {"expect rules 0", "defaults set applicationRules data '[]'\nlaunch\n", nullptr, kWorldOnly},
    {"expect rule bundleID:com.example.A", kRules, nullptr, kWorldOnly},
    {"expect rule applicationName:Bob", kRules, nullptr, kWorldOnly},
    {"expect rule applicationName:",
     "defaults set applicationRules data '[{\"match\":\"applicationName\",\"value\":\"\"}]'\n"
     "launch\n",
     nullptr, kWorldOnly},
    {"expect no-rule bundleID:com.example.B"},
    {"expect list",
     "defaults set applicationRules data '[]'\nlaunch\nmenu choose menu.exceptions\n", nullptr,
     kWorldOnly},
    {"expect list \"A\" \"Bob\"",
     "installed com.example.A /Applications/A.app\n" + kRules + "menu choose menu.exceptions\n",
     nullptr, kWorldOnly},
    {"expect row 1 \"Bob\" \"Matched by app name\"", kRules + "menu choose menu.exceptions\n",
     nullptr, kWorldOnly},
    {"expect view-text exceptions \"Add App…\"", "menu choose menu.exceptions\n"},
    {"expect view-text about \"Credits\"", "menu choose menu.about\n"},
    {"expect defaults k bool true", "defaults set k bool true\n"},
    {"expect defaults k int -3", "defaults set k int -3\n"},
    {"expect defaults k string \"a b\"", "defaults set k string \"a b\"\n"},
    {"expect defaults k data x", "defaults set k data x\n"},
    {"expect defaults k real 1.5", "defaults set k real 1.5\n"},
    {"expect defaults k date 2024-05-01T12:30:15Z", "defaults set k date 2024-05-01T12:30:15Z\n"},
    {"expect defaults k strings \"en,zh-Hans\"", "defaults set k strings en,zh-Hans\n"},
    {"expect defaults k strings \"\"", "defaults set k strings \"\"\n"},
    {"expect defaults k real 1.5", "defaults set k int 1\n", nullptr, Desk::program,
     "expected k real 1.5, got int 1"},
    {"expect defaults k date 2024-05-01T12:30:15Z", "defaults set k date 2024-05-01T12:30:16Z\n",
     nullptr, Desk::program, "got date 2024-05-01T12:30:16Z"},
    {"expect defaults k string 2024-05-01T12:30:15Z", "defaults set k date 2024-05-01T12:30:15Z\n",
     nullptr, Desk::program, "got date"},
    {"expect defaults k strings en", "defaults set k strings en,zh-Hans\n", nullptr, Desk::program,
     "got strings \"en,zh-Hans\""},
    {"expect defaults applicationRules rules '[]'", "defaults set applicationRules data '[]'\n"},
    {"expect no-defaults k"},
    {"expect alert error.loginSettings", kLoginFails},
    {"expect alert error.loginSettings info=\"Operation not permitted\"", kLoginFails},
    {"expect alert error.loginSettings buttons=common.okay", kLoginFails},
    {"expect no-alert"},
    {"expect opened-url "
     "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
     "launch\nmenu choose menu.grantAccessibility\n", nullptr, kWorldOnly},
    {"expect no-opened-url"},
    {"expect prompt accessibility", "launch\nmenu choose menu.grantAccessibility\n", nullptr,
     kWorldOnly},
    {"expect prompt input-monitoring",
     kKeyboard + kProgram + "menu choose menu.grantInputMonitoring\n", nullptr, kWorldOnly},
    {"expect no-prompt"},
    {"expect taps none", "launch\n", nullptr, kWorldOnly},
    {"expect taps mouse"},
    // The keyboard tap is only made next to the mouse tap.
    {"expect taps keyboard", "", nullptr, Desk::program, "expected taps keyboard, got mouse"},
    {"expect taps both", kKeyboard + "permission input-monitoring on\n" + kProgram, nullptr,
     kWorldOnly},
    {"expect relaunched", kRelaunched, nullptr, kWorldOnly},
    {"expect no-relaunch"},
    {"expect exited", kRelaunched, nullptr, kWorldOnly},
    {"expect update-check", "menu choose menu.about\nview-click about.checkForUpdates\n"},
    {"expect no-update-check"},
    {"expect setting automaticUpdates false"},
    {"expect setting automaticUpdates true", "updater automatic on\n"},
    {"expect time 0"},
};

// Joins the parts in the order they must play. For "unhide A" after "hide A" that gives seven
// lines: three for the world, permission, launch, hide, unhide. A world-only row with no
// preparation, such as "launch", gives four. Both tests call this, so the coverage test reads the
// scripts that the first test plays.
std::string scriptOf(const Row& row) {
  // Starting from a std::string makes every + a string concatenation; two plain character pointers
  // could not be added. The row's line stays last because the coverage test finds it with
  // commands.back().
  return std::string(kWorld) + (row.desk == Desk::program ? kProgram : "") + row.before + row.line +
         "\n";
}

// Parses each row's script and, unless a parse error is expected, plays it. An unexpected parse
// result ends the test at that row, whereas a wrong message or a wrong outcome in play is recorded
// and the next row still runs.
TEST(GrammarTest, EveryLineOfTheLanguageParsesAndPlays) {
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.line);
    auto parsed = parseScenario("t.vsc", scriptOf(row));
    // These rows never reach the player; what counts is that parsing stops, and with which
    // message.
    if (row.refused) {
      auto error = std::get_if<ParseError>(&parsed);
      // Fires when a refused line has become readable. It has to be fatal, as the checks below go
      // through the pointer.
      ASSERT_NE(error, nullptr) << "now read: flip this row";
      EXPECT_NE(error->message.find(row.refused), std::string::npos) << error->text();
      // An error must begin with the file name handed to parseScenario, so that a reader can tell
      // which script it belongs to.
      EXPECT_EQ(error->text().find("t.vsc:"), 0u);
      continue;
    }
    auto error = std::get_if<ParseError>(&parsed);
    // Stops the test before std::get below, which would throw if parsed held an error. This also
    // catches a mistake in the row's preparation, since the whole script is parsed at once.
    ASSERT_EQ(error, nullptr) << error->text();
    // A new stream for each row, so that a message from an earlier row cannot satisfy the failure
    // search of this one.
    std::ostringstream out;
    RunOptions options;
    options.out = &out;
    options.resources = VESPANE_BUNDLE_DIR;
    // Gives the picture rows a folder of their own for each run. Their paths must be relative, as
    // in "pictures/screens.svg", so they land below it. It is declared before the run and in the
    // same scope, so it lasts until the row has been checked.
    const test::TempDir pictures;
    options.pictures = pictures.string();
    bool passed = playScenario(std::get<Scenario>(parsed), options);
    // Both checks are needed. A false result alone could come from a broken preparation; the text
    // ties it to the line under test. For "minimize w" played twice, the first has to work and the
    // second has to say "minimized already".
    if (row.failure) {
      EXPECT_FALSE(passed);
      EXPECT_NE(out.str().find(row.failure), std::string::npos) << out.str();
    } else {
      // A pass covers the preparation as well as the line itself, and the transcript is printed if
      // either goes wrong.
      EXPECT_TRUE(passed) << out.str();
    }
  }
}

// The rows above cover the whole table: each verb, each of its options, and every word a
// parameter lists.
TEST(GrammarTest, TheRowsCoverEveryVerbOptionAndWord) {
  // Options with a text value also add an entry with that value. "app B on-close=sheet" gives
  // "app", "app B", "app on-close" and "app on-close=sheet". The lookups further down must build
  // their keys in exactly these forms, or covered words would be reported as missing.
  std::set<std::string> seen;  // "verb", "verb option", "verb word"
  for (const auto& row : kRows) {
    // A refused line shows nothing about what can be played, so a word that occurs only in such
    // rows still counts as missing.
    if (row.refused) continue;
    auto parsed = parseScenario("t.vsc", scriptOf(row));
    // std::get below would throw for a script that did not parse; skipping the row lets the check
    // go on with the others.
    if (!std::holds_alternative<Scenario>(parsed)) continue;  // the test above says why
    // Only the row's own line counts. Verbs used on the way there do not: each program desk
    // contains "launch", but that verb is covered by the rows that have it as their line. The list
    // cannot be empty here, as the world's commands come first.
    const auto& c = std::get<Scenario>(parsed).commands.back();
    seen.insert(c.verb);
    // The name is noted for any kind of value, the name with its value only for text. "screen
    // 800x600 at=-800,0" therefore covers the option at= whatever type its value is read into.
    for (const auto& [name, value] : c.options) {
      seen.insert(c.verb + " " + name);
      if (auto word = std::get_if<std::string>(&value))
        seen.insert(c.verb + " " + name + "=" + *word);
    }
    for (const auto& flag : c.flags) seen.insert(c.verb + " " + flag);
    // Takes in handles and free texts too, such as "quit A". These extra entries do not matter,
    // because the set is only asked about words that the grammar lists.
    for (const auto& arg : c.args)
      if (auto word = std::get_if<std::string>(&arg)) seen.insert(c.verb + " " + *word);
  }
  // Hands each listed word on as a std::string, since the callers join it to other strings and a
  // string_view cannot be appended with + there.
  auto eachWord = [](std::string_view list, auto&& f) {
    for (std::string_view word : language::listedWords(list)) f(std::string(word));
  };
  // Goes from the grammar to the rows, so a verb, option or word added to the table without a row
  // to play it fails here.
  for (const auto& verb : grammar()) {
    std::string name(verb.name);
    // Not fatal, so one run reports all the gaps together.
    EXPECT_TRUE(seen.count(name)) << "no row plays " << name;
    for (const auto& param : verb.args)
      if (param.type == Type::word)
        eachWord(param.shown, [&](const std::string& w) {
          // The key leaves out which argument the word stood in, and combinations are not checked.
          // One row with "permission accessibility on" covers both accessibility and on for that
          // verb; a word listed by two parameters of a verb is covered by a row using it in either
          // place.
          EXPECT_TRUE(seen.count(name + " " + w)) << "no row plays " << name << " " << w;
        });
    for (const auto& option : verb.options) {
      // A flag is written bare, without a value, so it is looked up in the form that the flags
      // loop above stored.
      if (option.kind == Option::Kind::flag) {
        // The name of a flag option may list several alternatives, as with the on and off of
        // "expect menu-row", and each of them needs a row.
        eachWord(option.name, [&](const std::string& w) {
          EXPECT_TRUE(seen.count(name + " " + w)) << "no row plays " << name << " " << w;
        });
        // The checks below are for options written with an equals sign and would look for the
        // whole list as if it were one name.
        continue;
      }
      std::string key = name + " " + std::string(option.name);
      // Asks for the option once with any value, which is all that is required of numbers, points
      // and free texts.
      EXPECT_TRUE(seen.count(key)) << "no row plays " << key << "=";
      if (option.value.type == Type::word)
        eachWord(option.value.shown, [&](const std::string& w) {
          // For a value chosen from a list, each choice needs its own row: on-close=sheet does not
          // cover on-close=dialog. The key has the same form as the name and value entry stored
          // above.
          EXPECT_TRUE(seen.count(key + "=" + w)) << "no row plays " << key << "=" << w;
        });
    }
  }
}

}  // namespace
}  // namespace vespane::scenario
