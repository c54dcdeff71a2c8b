/*
 * Calls the platform interfaces the way the program does and checks what the simulated desktop
 * makes of them: alerts, open panels, the login item, the status menu, windows, timers and
 * notifications. A test usually arranges an answer or a state through `kit`, makes the call
 * through `system()`, and then reads the outcome from the return value, the journal or the
 * desktop's window records. The arrangement has to come first, because a modal call returns with
 * its answer at once. Arranged answers and failures are used up by one call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/World.hpp"
#include "desktop/appkit/AppKitWorld.hpp"
#include "platform/Alert.hpp"
#include "platform/LoginItem.hpp"
#include "platform/Menu.hpp"
#include "platform/Notifications.hpp"
#include "platform/OpenPanel.hpp"
#include "platform/RunLoop.hpp"
#include "platform/StatusItem.hpp"
#include "platform/Updater.hpp"
#include "platform/View.hpp"
#include "platform/Window.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestWorld.hpp"

namespace vespane::desktop {
namespace {

// `desktop` comes from a base class and so exists before `kit` is bound to its AppKit side. The
// program itself starts only in the constructor body, which is why `program` is filled in there
// and not by its initializer.
class ProgramAppKitTest : public ::testing::Test, public test::TestWorld {
 protected:
  ProgramAppKitTest() {
    startProgram();
    program = *desktop.programApp();
  }

  // Asks the desktop on each call and keeps no reference, as a test may end the program and launch
  // another.
  const System& system() { return desktop.programSystem(); }

  AppKitWorld& kit = desktop.appKit();
  AppHandle program = 0;
};

// Answers count buttons from 1. A number with no button, such as 0 or 3 with two buttons, is
// treated as if nothing was arranged: the last button answers and `byDefault` is set. An alert
// without buttons shows a single OK, which is then both first and last.
TEST_F(ProgramAppKitTest, AlertsTakeTheArrangedAnswerElseTheirLastButton) {
  struct Case {
    const char* name;
    std::vector<std::string> buttons;
    std::optional<int> arranged;
    ModalResponse response;
    bool byDefault;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"first of two", {"Open", "Cancel"}, 1, kAlertFirstButtonReturn, false, {"Open", "Cancel"}},
      {"second of two", {"Open", "Cancel"}, 2, kAlertSecondButtonReturn, false, {"Open", "Cancel"}},
      {"nothing arranged",
       {"Open", "Cancel"},
       std::nullopt,
       kAlertSecondButtonReturn,
       true,
       {"Open", "Cancel"}},
      {"past the last button",
       {"Open", "Cancel"},
       3,
       kAlertSecondButtonReturn,
       true,
       {"Open", "Cancel"}},
      {"no button zero", {"Open", "Cancel"}, 0, kAlertSecondButtonReturn, true, {"Open", "Cancel"}},
      {"no buttons shows OK", {}, std::nullopt, kAlertFirstButtonReturn, true, {"OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Arranged before runModal, which does not wait for anyone and needs its answer ready.
    if (c.arranged) kit.answerNextAlert(*c.arranged);
    auto alert = system().alerts->makeAlert();
    alert->messageText = c.name;
    alert->informativeText = "why";
    for (const auto& b : c.buttons) alert->addButton(b);
    EXPECT_EQ(alert->runModal(), c.response);
    auto shown = last(Happening::Kind::alertShown);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, c.name);
    EXPECT_EQ(shown->detail, "why");
    EXPECT_EQ(shown->items, c.shown);
    // The journal holds the button's number, counted from 1, and not the response code. For the
    // second button the code is one above the first, so 1 + 1 gives 2.
    EXPECT_EQ(shown->answer, c.response - kAlertFirstButtonReturn + 1);
    EXPECT_EQ(shown->byDefault, c.byDefault);
  }
}

// Escape looks for the title and not the position, so Cancel is found as the first of three
// buttons too. The match is exact: "cancel" does not count, while the Chinese title does.
TEST_F(ProgramAppKitTest, EscapePressesTheButtonTitledCancelElseTheAlertWaitsForItsDefault) {
  struct Case {
    const char* name;
    std::vector<std::string> buttons;
    ModalResponse response;
    bool byDefault;
  };
  const Case cases[] = {
      {"Cancel second", {"Open System Settings", "Cancel"}, kAlertSecondButtonReturn, false},
      {"Cancel first", {"Cancel", "Delete", "Keep"}, kAlertFirstButtonReturn, false},
      {"Cancel in Chinese", {"打开系统设置", "取消"}, kAlertSecondButtonReturn, false},
      {"no Cancel: the last button", {"OK", "Later"}, kAlertSecondButtonReturn, true},
      {"cancel in other letters is no Cancel", {"cancel", "OK"}, kAlertSecondButtonReturn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit.answerNextAlertWithEscape();
    auto alert = system().alerts->makeAlert();
    for (const auto& b : c.buttons) alert->addButton(b);
    EXPECT_EQ(alert->runModal(), c.response);
    auto shown = last(Happening::Kind::alertShown);
    ASSERT_TRUE(shown);
    // Set even when no button took the key. `byDefault` is what tells a real Cancel from an alert
    // that fell back to its last button.
    EXPECT_TRUE(shown->byEscape);
    EXPECT_EQ(shown->byDefault, c.byDefault);
  }
}

// Both alerts are alike, so the difference comes from the arrangement alone: the first takes
// button 1, and the second falls back to its last button, Cancel.
TEST_F(ProgramAppKitTest, AnArrangedAnswerServesOnlyTheNextAlert) {
  kit.answerNextAlert(1);
  std::vector<ModalResponse> responses;
  for (int i = 0; i < 2; ++i) {
    auto alert = system().alerts->makeAlert();
    alert->addButton("Open");
    alert->addButton("Cancel");
    responses.push_back(alert->runModal());
  }
  EXPECT_EQ(responses,
            (std::vector<ModalResponse>{kAlertFirstButtonReturn, kAlertSecondButtonReturn}));
}

// A path that is no application bundle cannot be chosen, and the panel then ends as cancelled with
// `byDefault` set. A deliberate cancel gives the same response but leaves `byDefault` false. A
// trailing slash is dropped from the result, and the extension matches in either letter case while
// the path keeps its own.
TEST_F(ProgramAppKitTest, OpenPanelsLetOnlyApplicationBundlesBeChosen) {
  // Kept in a variable so that the folder lives through all the cases; `folder` holds only its
  // path.
  const test::TempDir temp;
  const std::string folder = temp.string();
  using Arranged = std::optional<std::optional<std::string>>;  // outer none: nothing arranged
  struct Case {
    const char* name;
    Arranged arranged;
    std::optional<std::string> url;  // none: cancelled
    bool byDefault;
  };
  // "cancelled" and "nothing arranged" differ only in the outer optional. The first is set and
  // holds an empty choice, so answerNextPanel is called with none; the second is empty, so no call
  // is made.
  const Case cases[] = {
      {"a bundle", std::optional<std::string>("/Applications/Notes.app"), "/Applications/Notes.app",
       false},
      {"trailing slash", std::optional<std::string>("/Applications/Notes.app/"),
       "/Applications/Notes.app", false},
      {"upper-case extension", std::optional<std::string>("/Applications/NOTES.APP"),
       "/Applications/NOTES.APP", false},
      {"a plain file", std::optional<std::string>("/Applications/readme.txt"), std::nullopt, true},
      {"a name ending in app", std::optional<std::string>("/Applications/Snapp"), std::nullopt,
       true},
      {"a folder", std::optional<std::string>(folder), std::nullopt, true},
      {"cancelled", std::optional<std::string>(), std::nullopt, false},
      {"nothing arranged", Arranged(), std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.arranged) kit.answerNextPanel(*c.arranged);
    auto panel = system().openPanels->makeOpenPanel();
    panel->allowedContentTypes = {ContentType::applicationBundle};
    panel->canChooseDirectories = false;
    panel->canChooseFiles = true;
    panel->allowsMultipleSelection = false;
    panel->directoryURL = "/Applications";
    panel->message = "Choose";
    // The response and the url go together: OK comes with a path, Cancel with none.
    EXPECT_EQ(panel->runModal(), c.url ? kModalResponseOK : kModalResponseCancel);
    EXPECT_EQ(panel->url(), c.url);
    auto shown = last(Happening::Kind::openPanelShown);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->byDefault, c.byDefault);
    EXPECT_EQ(shown->text, "Choose");
    EXPECT_EQ(shown->detail, "/Applications");
    EXPECT_EQ(shown->items, (std::vector<std::string>{"types=application-bundle", "directories=no",
                                                      "files=yes", "multiple=no"}));
  }
}

// A call returns none on success and the error text on failure. A failed call leaves the status as
// it was, so "denied" on an item awaiting approval keeps it awaiting approval.
TEST_F(ProgramAppKitTest, LoginItemCallsChangeTheStatusUnlessArrangedToFail) {
  using S = LoginItem::Status;
  struct Case {
    const char* name;
    S before;
    std::optional<std::string> fail;
    bool registering;
    S after;
  };
  const Case cases[] = {
      {"register", S::notRegistered, std::nullopt, true, S::enabled},
      {"register awaiting approval", S::requiresApproval, std::nullopt, true, S::enabled},
      {"unregister", S::enabled, std::nullopt, false, S::notRegistered},
      {"failed register", S::requiresApproval, "denied", true, S::requiresApproval},
      {"failed unregister", S::enabled, "denied", false, S::enabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit.setLoginItem(c.before, c.fail);
    LoginItem& item = *system().loginItem;
    // The call is made a second time below. In the cases without a failure this also shows that
    // repeating a finished registration or removal is no error.
    EXPECT_EQ(c.registering ? item.registerItem() : item.unregisterItem(), c.fail);
    EXPECT_EQ(item.status(), c.after);
    // The failure was for one call only.
    EXPECT_EQ(c.registering ? item.registerItem() : item.unregisterItem(), std::nullopt);
  }
}

// Owns a status menu the way the program does: rebuilt whole when it opens and after actions.
struct MenuOwner : MenuDelegate, ActionTarget {
  // Keeps a reference, so the caller's vector must outlive the owner. The tests declare it first.
  explicit MenuOwner(std::vector<std::string>& events) : events(events) {}
  // The rebuild happens inside the callback, so the rows shown are the new ones.
  void menuWillOpen(Menu&) override {
    events.push_back("willOpen");
    rebuild("opened");
  }
  // The selector is logged and the new status text is built before the rebuild clears the menu.
  // Nothing reads `selector` after that, which matters if the string belongs to the item being
  // destroyed.
  void perform(const std::string& selector) override {
    events.push_back(selector);
    rebuild("after " + selector);  // destroys the item being chosen
  }
  // Always leaves four rows in this order: status line, separator, Toggle, Off. The tests index
  // into them. The Menu object stays the same and only its items change, so a status item that
  // holds the menu needs no new setMenu.
  void rebuild(const std::string& status) {
    menu->removeAllItems();
    auto line = std::make_shared<MenuItem>(status, "", "");
    line->setEnabled(false);
    menu->addItem(line);
    menu->addItem(MenuItem::separatorItem());
    auto toggle = std::make_shared<MenuItem>("Toggle", "toggle", "");
    toggle->setTarget(this);
    // Only the color is grey here; the item stays enabled and can be chosen. Off, below, is the
    // row that is really disabled.
    toggle->setAttributedTitle({"Toggle", Color::disabledControlTextColor});
    menu->addItem(toggle);
    auto off = std::make_shared<MenuItem>("Off", "off", "");
    // Off has a target like Toggle, so being disabled is what keeps it from being chosen.
    off->setTarget(this);
    off->setEnabled(false);
    menu->addItem(off);
  }
  std::vector<std::string>& events;
  MenuRef menu = std::make_shared<Menu>();
};

TEST_F(ProgramAppKitTest, AClickOnTheStatusItemRunsMenuWillOpenBeforeShowingTheRows) {
  std::vector<std::string> events;
  MenuOwner owner(events);
  auto item = system().statusBar->statusItem(kVariableStatusItemLength);
  // Built before the delegate is set, so the first rows say "built" and a later "opened" can only
  // come from menuWillOpen.
  owner.rebuild("built");
  owner.menu->setDelegate(&owner);
  item->setMenu(owner.menu);

  // Looking at the menu is not opening it.
  ASSERT_EQ(kit.statusMenuRows().size(), 4u);
  EXPECT_EQ(kit.statusMenuRows()[0].title, "built");
  EXPECT_TRUE(events.empty());

  // The rows are read after the delegate has run, hence "opened" and not "built".
  auto rows = kit.openStatusMenu();
  ASSERT_TRUE(rows);
  EXPECT_EQ(events, std::vector<std::string>{"willOpen"});
  EXPECT_EQ((*rows)[0].title, "opened");
  EXPECT_TRUE((*rows)[1].separator);
  EXPECT_TRUE((*rows)[2].grey);
  EXPECT_TRUE(last(Happening::Kind::statusMenuOpened));
}

// The count goes 0, then 2 after two rebuilds, stays at 2 when the rows are only read, and reaches
// 3 when opening the menu makes its delegate rebuild it. The second launch brings it to 4.
TEST_F(ProgramAppKitTest, StatusMenuRebuildsAreCountedAcrossLaunches) {
  std::vector<std::string> events;
  MenuOwner owner(events);
  EXPECT_EQ(kit.statusMenuRebuilds(), 0u);
  auto item = system().statusBar->statusItem(kVariableStatusItemLength);
  owner.menu->setDelegate(&owner);
  // The menu is attached before the first rebuild, so both rebuilds are made on the status item's
  // own menu.
  item->setMenu(owner.menu);
  owner.rebuild("built");
  owner.rebuild("again");
  EXPECT_EQ(kit.statusMenuRebuilds(), 2u);
  kit.statusMenuRows();
  EXPECT_EQ(kit.statusMenuRebuilds(), 2u) << "looking rebuilds nothing";
  kit.openStatusMenu();
  EXPECT_EQ(kit.statusMenuRebuilds(), 3u);

  // A later launch's menu adds to the count; the ended one's rebuilds stay counted.
  desktop.terminateProgram();
  desktop.launchProgramProcess(101);
  // Gets no delegate, so the one explicit rebuild is all it can add: 3 + 1 = 4.
  MenuOwner second(events);
  auto item2 = desktop.programSystem().statusBar->statusItem(kVariableStatusItemLength);
  item2->setMenu(second.menu);
  second.rebuild("new launch");
  EXPECT_EQ(kit.statusMenuRebuilds(), 4u);
}

// Choosing a row opens the menu first and looks for the row afterwards, so the search sees the
// rebuilt rows. A disabled or missing row therefore still costs one willOpen.
TEST_F(ProgramAppKitTest, ChoosingAStatusMenuRowOpensTheMenuThenSendsTheAction) {
  std::vector<std::string> events;
  MenuOwner owner(events);
  // The inner lambda copies the title, as it is used after byTitle has returned.
  auto byTitle = [](std::string title) {
    return [title](const MenuRow& row) { return row.title == title; };
  };
  // No menu is attached yet, and nothing is logged: the events checked further down begin with the
  // next choice.
  EXPECT_EQ(kit.chooseStatusMenuRow(byTitle("Toggle")), AppKitWorld::Choice::noMenu);

  auto item = system().statusBar->statusItem(kVariableStatusItemLength);
  owner.rebuild("built");
  owner.menu->setDelegate(&owner);
  item->setMenu(owner.menu);

  EXPECT_EQ(kit.chooseStatusMenuRow(byTitle("Toggle")), AppKitWorld::Choice::chosen);
  EXPECT_EQ(events, (std::vector<std::string>{"willOpen", "toggle"}));
  // Reading the rows does not open the menu, so this is the status line left by the action's own
  // rebuild.
  EXPECT_EQ(kit.statusMenuRows()[0].title, "after toggle");

  events.clear();
  EXPECT_EQ(kit.chooseStatusMenuRow(byTitle("Off")), AppKitWorld::Choice::disabled);
  EXPECT_EQ(kit.chooseStatusMenuRow(byTitle("Missing")), AppKitWorld::Choice::noSuchRow);
  EXPECT_EQ(events, (std::vector<std::string>{"willOpen", "willOpen"}));  // no action ran
}

// A main menu whose File menu has one item, chosen by Cmd-W (AppKit's Close is performClose:).
std::shared_ptr<Menu> mainMenuWithCommandW(const std::string& action) {
  // File itself has neither action nor key; the Cmd-W item sits one level down in its submenu, so
  // a key press has to be looked up there. The item names just "w", and the tests send it with
  // kModifierCommand.
  auto menu = std::make_shared<Menu>();
  auto file = std::make_shared<MenuItem>("File", "", "");
  file->setSubmenu(std::make_shared<Menu>("File"));
  file->submenu()->addItem(std::make_shared<MenuItem>("Close", action, "w"));
  menu->addItem(file);
  return menu;
}

// The smallest possible content. The test checks only that the reopened window still has this same
// view object.
struct StaticView : View {
  ViewNode body() override { return Text("content"); }
};

// However it is closed, the window leaves the screen and the program's window list but keeps its
// handle, its number and its content. Showing it again brings those back and makes no second
// window.
TEST_F(ProgramAppKitTest, ClosingAProgramWindowHidesItAndReopeningShowsTheSameWindow) {
  enum class How { closeButton, commandW, closeCall };
  const std::pair<const char*, How> cases[] = {
      {"close button", How::closeButton},
      {"Cmd-W while in front, through a Close item of the main menu", How::commandW},
      {"close()", How::closeCall},
  };
  // Set once for all the cases, though only the Cmd-W case needs it.
  system().application->setMainMenu(mainMenuWithCommandW("performClose:"));
  for (const auto& [name, how] : cases) {
    SCOPED_TRACE(name);
    auto view = std::make_shared<StaticView>();
    auto window =
        system().windows->makeWindow({{0, 0}, {560, 440}}, 7, BackingStore::buffered, false);
    window->setTitle(name);
    // The same window is shown again after it closes, so closing must not release it.
    window->setReleasedWhenClosed(false);
    window->setContentView(view);
    window->center();
    window->makeKeyAndOrderFront();
    // Cmd-W goes to the program in front, so the program has to be there before the key is sent.
    system().application->activateIgnoringOtherApps();

    const WindowHandle handle = kit.programWindows().back().handle;
    ASSERT_NE(handle, 0u);
    // The frame is 28 points taller than the 440 of content, giving 468. Centered on a 1440 by 900
    // screen, x is (1440 - 560) / 2 = 440 and y is (900 - 468) / 2 = 216.
    EXPECT_EQ(*desktop.windows().windowFrame(handle), (Rect{{440, 216}, {560, 468}}));
    const std::uint32_t number = desktop.windows().windowNumber(handle);
    EXPECT_EQ(desktop.windows().windowsOf(program).size(), 1u);
    EXPECT_EQ(kit.keyWindow(), window);

    switch (how) {
      case How::closeButton:
        // The point is looked up again for the release, which relies on the press alone leaving
        // the window open.
        desktop.press(*desktop.windows().partPoint(handle, WindowArea::close));
        desktop.release(*desktop.windows().partPoint(handle, WindowArea::close));
        break;
      case How::commandW:
        desktop.key(kModifierCommand, "w", false);
        break;
      case How::closeCall:
        window->close();
        break;
    }
    // Lets work that is already due run before the checks, so a close that was only queued has
    // happened.
    desktop.runDue();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(desktop.windows().windowsOf(program).size(), 0u);
    EXPECT_EQ(kit.keyWindow(), nullptr);

    window->makeKeyAndOrderFront();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(kit.programWindows().back().handle, handle);
    EXPECT_EQ(desktop.windows().windowNumber(handle), number);
    EXPECT_EQ(window->contentView(), view);
    EXPECT_EQ(desktop.windows().windowsOf(program).size(), 1u);
    // Leaves no window behind, as the next case expects to count exactly one.
    window->close();
  }
}

TEST_F(ProgramAppKitTest, CommandWClosesAProgramWindowOnlyThroughACloseItemOfItsMainMenu) {
  struct Case {
    const char* name;
    const char* action;  // of the main menu's Cmd-W item; null: no such item
    bool closes;
  };
  // "no main menu" has to stay first: a menu set by a later case is replaced but never taken away.
  const Case cases[] = {
      {"no main menu", nullptr, false},
      {"a Close item", "performClose:", true},
      {"another item on Cmd-W", "doSomething:", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.action) system().application->setMainMenu(mainMenuWithCommandW(c.action));
    auto window =
        system().windows->makeWindow({{0, 0}, {400, 300}}, 7, BackingStore::buffered, false);
    window->makeKeyAndOrderFront();
    system().application->activateIgnoringOtherApps();
    // The key counts as delivered in all three cases. The verdict says that it reached the
    // program, not that a menu item acted on it.
    EXPECT_EQ(desktop.key(kModifierCommand, "w", false), InputVerdict::delivered);
    desktop.runDue();
    EXPECT_EQ(window->isVisible(), !c.closes);
    window->close();
  }
}

// Work of several kinds is pending when the program ends: a queued call due after 0.1 seconds and
// a timer repeating each second. Five seconds later neither has run, and the status item and the
// window are gone as well.
TEST_F(ProgramAppKitTest, TerminateEndsTheProgramProcessAndDropsItsWork) {
  bool queuedRan = false;
  int timerFired = 0;
  system().mainQueue->asyncAfter(fromSeconds(0.1), [&] { queuedRan = true; });
  auto timer = system().runLoop->scheduleTimer(fromSeconds(1), true, [&] { ++timerFired; });
  auto item = system().statusBar->statusItem(kVariableStatusItemLength);
  auto window =
      system().windows->makeWindow({{0, 0}, {440, 520}}, 3, BackingStore::buffered, false);
  window->makeKeyAndOrderFront();
  auto controller = system().softwareUpdate->makeStandardUpdaterController(true);
  EXPECT_TRUE(kit.updaterStarted());

  system().application->terminate();
  desktop.advance(fromSeconds(5));

  EXPECT_FALSE(desktop.programRunning());
  EXPECT_FALSE(queuedRan);
  EXPECT_EQ(timerFired, 0);
  EXPECT_EQ(kit.statusItem(), nullptr);
  EXPECT_EQ(desktop.windows().windowsOf(program).size(), 0u);

  // What the ended program still calls changes nothing in the world.
  const std::size_t before = desktop.journal().happenings().size();
  // The interfaces can still be called after the end, but the journal must not grow, the update
  // setting must stay off and the program must not come to the front.
  auto alert = system().alerts->makeAlert();
  alert->addButton("OK");
  alert->runModal();
  controller->checkForUpdates();
  controller->updater().setAutomaticallyChecksForUpdates(true);
  system().application->activateIgnoringOtherApps();
  EXPECT_EQ(desktop.journal().happenings().size(), before);
  EXPECT_FALSE(kit.automaticUpdates());
  EXPECT_NE(desktop.processes().frontmost(), program);
}

// The notification marks a change, so activating a program that is already in front posts nothing.
// The count goes from 0 to 1, then to 2 on coming back, and stays there once the observer is
// removed.
TEST_F(ProgramAppKitTest, DidBecomeActiveIsPostedWhenTheProgramComesToTheFront) {
  int posted = 0;
  // The token is kept because it is what removeObserver needs later on.
  auto token = system().notifications->addObserver(kApplicationDidBecomeActiveNotification,
                                                   [&] { ++posted; });
  system().application->activateIgnoringOtherApps();
  system().application->activateIgnoringOtherApps();  // already in front
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(desktop.processes().frontmost(), program);

  kit.becomeActive();  // the person switches away and back
  EXPECT_EQ(posted, 2);

  system().notifications->removeObserver(token);
  kit.becomeActive();
  EXPECT_EQ(posted, 2);
}

}  // namespace
}  // namespace vespane::desktop
