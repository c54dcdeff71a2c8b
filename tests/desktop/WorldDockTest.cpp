/*
 * Checks what a click on a Dock icon brings back, how a minimized window returns, and which icons
 * and tiles the Dock lists as applications end and start again. Docked supplies Mail and Notes,
 * with the reopen behaviour of Notes chosen by the test. The first test is a table whose rows
 * prepare Notes before Mail takes the front; the other two follow one longer sequence each. Calls
 * that can be refused return a result with a reason, and the tests compare the text of that
 * reason.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/World.hpp"
#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;

// Mail in front with a window; Notes, which may reopen a window, has whatever a case gives it.
struct Docked : AxWorld {
  AppHandle mail = app("Mail", "com.example.Mail");
  // Holds 0 only until the constructor body runs, because the application needs its AppParams
  // filled in first. Notes is therefore created after Mail, an order the Dock's icons later show.
  AppHandle notes = 0;
  explicit Docked(Reopen reopen = Reopen::none) {
    AppParams params;
    params.reopen = reopen;
    notes = app("Notes", "com.example.Notes", params);
  }
  WindowHandle open(AppHandle owner, const std::string& title,
                    std::function<void(WindowParams&)> more = {}) {
    WindowParams params;
    params.title = title;
    if (more) more(params);
    return window(owner, params);
  }
  std::string front() const {
    auto f = desktop.processes().frontmost();
    return f ? desktop.processes().appName(*f).value_or("?") : "none";
  }
  // Notes's windows on screen, front to back.
  std::string notesShown() const {
    // Only windows of Notes are kept, so Mail's window never shows up in a row's expected text.
    std::string out;
    for (const ShownWindow& s : desktop.windows().windowsOnScreen())
      if (s.app == notes) out += (out.empty() ? "" : " ") + s.title;
    return out;
  }
};

TEST(WorldDockTest, AClickOnAnIconBringsBackWhatTheApplicationHas) {
  struct Case {
    const char* name;
    Reopen reopen;
    std::function<void(Docked&)> play;  // before Mail's window and the click
    const char* shown;                  // Notes's windows on screen afterwards
    bool opened;                        // the reopen event opened a window
  };
  const auto minimized = [](WindowParams& p) { p.minimized = true; };
  const std::vector<Case> cases = {
      {"a window on screen: it only comes to the front", Reopen::window,
       [](Docked& w) { w.open(w.notes, "n1"); }, "n1", false},
      {"none on screen: the most recently minimized comes back", Reopen::window,
       [](Docked& w) {
         const WindowHandle n1 = w.open(w.notes, "n1");
         const WindowHandle n2 = w.open(w.notes, "n2");
         // n2 is minimized first and n1 second, so n1 is the most recent and returns alone,
         // although n2 was opened later.
         w.desktop.windows().setMinimized(n2, true);
         w.desktop.windows().setMinimized(n1, true);
       },
       "n1", false},
      {"windows opened minimized count in the order of their lines", Reopen::none,
       [&](Docked& w) {
         // Nothing is minimized by a later call here; the order of opening stands in for it, so n2
         // counts as the most recent.
         w.open(w.notes, "n1", minimized);
         w.open(w.notes, "n2", minimized);
       },
       "n2", false},
      {"a hidden application is shown again, nothing more", Reopen::window,
       [](Docked& w) {
         w.open(w.notes, "n1");
         w.desktop.processes().setHidden(w.notes, true);
       },
       "n1", false},
      {"a window on another Space: that Space is shown, nothing opens", Reopen::window,
       [](Docked& w) { w.open(w.notes, "n1", [](WindowParams& p) { p.space = 2; }); }, "n1", false},
      {"nothing to show, reopen=window: a new window opens", Reopen::window, [](Docked&) {},
       "reopened", true},
      {"nothing to show, reopen=none: nothing opens", Reopen::none, [](Docked&) {}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Docked w(c.reopen);
    c.play(w);
    // Opened after the row's setup so that Mail is in front when the icon is clicked; otherwise
    // Notes could already be there and the check of the front would prove nothing.
    w.open(w.mail, "m1");
    WindowParams reopened;
    reopened.title = "reopened";
    // Two levels of result: the outer one says whether the click was accepted, the inner one holds
    // a value only when the click opened a new window. The parameters titled "reopened" describe
    // that window, so the title shows up in a row only if it was used.
    auto clicked = w.desktop.dockClick(w.notes, reopened);
    ASSERT_TRUE(clicked) << clicked.reason();
    EXPECT_EQ(clicked->has_value(), c.opened);
    EXPECT_EQ(w.front(), "Notes");
    EXPECT_EQ(w.notesShown(), c.shown);
  }
}

TEST(WorldDockTest, ATileBringsItsWindowBackInFrontOnItsSpace) {
  Docked w;
  const WindowHandle n1 = w.open(w.notes, "n1", [](WindowParams& p) {
    p.space = 2;
    p.minimized = true;
  });
  const WindowHandle m1 = w.open(w.mail, "m1");
  // One call has four effects checked below: Notes comes to the front, Space 2 is shown, n1 gets
  // the focus and n1 is on screen again.
  ASSERT_TRUE(w.desktop.windows().setMinimized(n1, false));
  EXPECT_EQ(w.front(), "Notes");
  EXPECT_EQ(w.desktop.spaces().current(), 2);
  EXPECT_EQ(w.desktop.processes().focusedWindow(w.notes), n1);
  EXPECT_EQ(w.notesShown(), "n1");

  // What cannot be clicked or minimized.
  EXPECT_EQ(w.desktop.windows().setMinimized(n1, false).reason(), "the window is not minimized");
  ASSERT_TRUE(w.desktop.windows().setMinimized(m1, true));
  EXPECT_EQ(w.desktop.windows().setMinimized(m1, true).reason(), "the window is minimized already");
  // The program under test is an application of this desktop too, but it has no icon to click.
  EXPECT_EQ(w.desktop.dockClick(*w.desktop.programApp()).reason(), "it has no icon in the Dock");
  w.desktop.processes().endProcess(w.mail);
  EXPECT_EQ(w.desktop.dockClick(w.mail).reason(), "the application has ended");
}

TEST(WorldDockTest, AnEndedApplicationKeepsItsIconForItsNextLaunch) {
  Docked w;
  // Without a bundle identifier the name alone has to link this application to its next launch.
  const AppHandle books = w.app("Books");  // no bundle identifier
  const WindowHandle m1 = w.open(w.mail, "m1");
  const WindowHandle m2 = w.open(w.mail, "m2");
  w.desktop.windows().setMinimized(m2, true);
  w.desktop.windows().setMinimized(m1, true);
  w.desktop.processes().endProcess(w.mail);
  w.desktop.processes().endProcess(books);
  w.desktop.processes().endProcess(w.notes);
  // The name differs from the first launch, so only the bundle identifier can tie it to Mail's old
  // icon.
  const AppHandle mailAgain = w.app("Mail 2", "com.example.Mail");   // the same bundle
  const AppHandle booksAgain = w.app("Books");                       // none, the same name
  const AppHandle otherNotes = w.app("Notes", "com.example.Other");  // another bundle
  const WindowHandle b1 = w.open(booksAgain, "b1");
  const WindowHandle b2 = w.open(booksAgain, "b2");
  w.desktop.windows().setMinimized(b2, true);
  w.desktop.windows().setMinimized(b1, true);

  const Dock dock = w.desktop.dock();
  struct Icon {
    AppHandle app;
    bool running;
  };
  // Relaunched applications take over the place of the old icon, so Mail stays first and Books
  // third. The second Notes shares only the name, so it gets a new icon at the end, and the ended
  // Notes keeps its own, marked as not running.
  const std::vector<Icon> expected = {
      {mailAgain, true}, {w.notes, false}, {booksAgain, true}, {otherNotes, true}};
  // Stops the test on a wrong count, since the loop indexes dock.icons by the expected size.
  ASSERT_EQ(dock.icons.size(), expected.size()) << "the program has none";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dock.icons[i].app, expected[i].app);
    EXPECT_EQ(dock.icons[i].running, expected[i].running);
  }
  // In the order they were minimized; an ended application's windows went with it.
  ASSERT_EQ(dock.tiles.size(), 2u);
  // Mail had two minimized windows when it ended and neither has a tile now. b2 comes before b1
  // because it was minimized first.
  EXPECT_EQ(dock.tiles[0].window, b2);
  EXPECT_EQ(dock.tiles[1].window, b1);
}

}  // namespace
}  // namespace vespane::desktop
