/*
 * Exercises the life of applications on the simulated desktop: how closing, quitting, hiding and
 * activating change what runs and what is in front, how pids and window numbers are handed out,
 * and how the program itself is relaunched. The tests act through clicks, workspace calls and the
 * desktop's own controls, then read the result back from the desktop, Accessibility or the
 * journal. Time is simulated, so a delayed effect comes only when a test advances the clock. A
 * relaunch completion comes from another thread, and its results are read only after runDue.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;
using test::titled;

TEST(WorldProcessesTest, OnCloseKinds) {
  struct Case {
    const char* name;
    OnClose onClose;
    double delay;
    int windows;               // opened before the click, the clicked one last
    bool clickedOpenAtOnce;    // right after the click
    // Counts dialogs too: 2 is the clicked window and its dialog. With reopen, 1 is a new window
    // that has replaced the clicked one.
    std::size_t windowsAfter;  // once the delay has passed
    bool runningAfter;
    const char* focusedSubrole;  // of the focused window afterwards; nullptr: none
  };
  const std::vector<Case> cases = {
      {"close at once", OnClose::close, 0, 1, false, 0, true, nullptr},
      {"close later", OnClose::close, 0.5, 1, true, 0, true, nullptr},
      {"dialog instead", OnClose::dialog, 0, 1, true, 2, true, "AXDialog"},
      {"reopen", OnClose::reopen, 0.3, 1, true, 1, true, "AXStandardWindow"},
      {"keep", OnClose::keep, 0, 1, true, 1, true, "AXStandardWindow"},
      {"quit when the last goes", OnClose::quitWhenLast, 0.2, 1, true, 0, false, nullptr},
      {"not the last", OnClose::quitWhenLast, 0, 2, false, 1, true, "AXStandardWindow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    AppParams params;
    params.onClose = c.onClose;
    params.closeDelay = fromSeconds(c.delay);
    const AppHandle a = w.app("Editor", params);
    WindowHandle clicked = 0;
    // The last window opened is in front, so no other window covers the button that is clicked.
    for (int i = 0; i < c.windows; ++i) clicked = w.window(a);
    w.click(*w.desktop.windows().partPoint(clicked, WindowArea::close));
    // Checked before the clock moves, since only here can a delay be seen: with 0.5 seconds the
    // window is still open, with 0 it went during the click.
    EXPECT_EQ(w.desktop.windows().isOpen(clicked), c.clickedOpenAtOnce);
    w.desktop.advance(fromSeconds(c.delay));
    // Reopen is checked here as well: the clicked handle has gone although one window remains, so
    // the remaining one has a handle of its own.
    if (c.onClose != OnClose::keep && c.onClose != OnClose::dialog) {
      EXPECT_FALSE(w.desktop.windows().isOpen(clicked));
    }
    EXPECT_EQ(w.desktop.windows().windowsOf(a).size(), c.windowsAfter);
    EXPECT_EQ(w.desktop.processes().isRunning(a), c.runningAfter);
    // An application that has quit, or has no window left, gives a null element here; the rows
    // write that as a null subrole.
    const AXElement focused = w.element(w.appElement(a), "AXFocusedWindow");
    if (c.focusedSubrole) {
      EXPECT_EQ(w.text(focused, "AXSubrole"), c.focusedSubrole);
    } else {
      EXPECT_TRUE(focused.isNull());
    }
  }

  // A dialog already up is not opened twice, and it is in front.
  AxWorld w;
  AppParams params;
  params.onClose = OnClose::dialog;
  const AppHandle a = w.app("Editor", params);
  const WindowHandle win = w.window(a);
  w.click(*w.desktop.windows().partPoint(win, WindowArea::close));
  // windowsOf lists from front to back, so the last entry is the window furthest behind.
  EXPECT_EQ(w.desktop.windows().windowsOf(a).back(), win) << "the dialog is in front of its window";
  w.click(*w.desktop.windows().partPoint(win, WindowArea::close));
  EXPECT_EQ(w.desktop.windows().windowsOf(a).size(), 2u);
}

TEST(WorldProcessesTest, ALaterProcessWithTheSamePidIsAnotherApplication) {
  AxWorld w;
  AppParams params;
  params.pid = 600;
  const AppHandle first = w.app("First", params);
  // This reference is held across the end of the process, so that the first launch can be compared
  // with a later one of the same pid.
  auto old = w.workspace().runningApplicationWithProcessIdentifier(600);
  ASSERT_TRUE(old);
  w.desktop.processes().endProcess(first);
  EXPECT_TRUE(old->isTerminated());
  EXPECT_EQ(old->processIdentifier(), 600) << "an ended application keeps its pid";
  EXPECT_EQ(w.workspace().runningApplicationWithProcessIdentifier(600), nullptr);

  const AppHandle second = w.app("Second", params);
  auto fresh = w.workspace().runningApplicationWithProcessIdentifier(600);
  ASSERT_TRUE(fresh);
  // Equality goes by the launch and not by the pid, and it must give the same answer whichever of
  // the two is asked.
  EXPECT_FALSE(fresh->isEqual(*old));
  EXPECT_FALSE(old->isEqual(*fresh));
  EXPECT_EQ(fresh->localizedName(), "Second");
  EXPECT_EQ(old->localizedName(), "First");
  // Two lookups of the same running process do compare equal.
  EXPECT_TRUE(fresh->isEqual(*w.workspace().runningApplicationWithProcessIdentifier(600)));
  EXPECT_FALSE(old->terminate()) << "the old launch cannot quit the new process";
  EXPECT_TRUE(w.desktop.processes().isRunning(second));
  EXPECT_EQ(w.desktop.processes().appWithPid(600), second);
}

TEST(WorldProcessesTest, TerminateReportsWhetherTheRequestWasSent) {
  struct Case {
    const char* name;
    QuitAnswer answer;
    double quitDelay;
    bool sent;  // terminate's answer
    // Whether it has quit once the delay has passed. A request that was sent does not settle this,
    // since both the stay answer and an open sheet keep the application running.
    bool ends;
    bool sheet = false;  // a save sheet is up on its window
  };
  const std::vector<Case> cases = {
      {"accepts at once", QuitAnswer::accept, 0, true, true},
      {"accepts after its delay", QuitAnswer::accept, 0.4, true, true},
      {"sent, and the person cancels", QuitAnswer::stay, 0.4, true, false},
      {"cannot be sent", QuitAnswer::refuse, 0, false, false},
      {"accepts, but its save sheet keeps it", QuitAnswer::accept, 0, true, false, true},
      {"a sheet up, and the request cannot be sent", QuitAnswer::refuse, 0, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    AppParams params;
    params.quit = c.answer;
    params.quitDelay = fromSeconds(c.quitDelay);
    const AppHandle a = w.app("Mail", params);
    const WindowHandle win = w.window(a);
    w.desktop.windows().focus(win);
    if (c.sheet) {
      // With its close behaviour changed to sheet, the click puts a sheet up on the window and
      // leaves the window open. The sheet then outweighs an accepting answer to the quit request.
      w.desktop.processes().change(a, AppChange{.onClose = OnClose::sheet});
      w.click(w.at(win, WindowArea::close));
    }
    // Looked up before the request, because a pid no longer finds an application that has ended.
    auto app = w.workspace().runningApplicationWithProcessIdentifier(w.desktop.processes().pid(a));
    EXPECT_EQ(app->terminate(), c.sent);
    EXPECT_FALSE(app->isTerminated()) << "an application winds down after the request";
    // Needed with a delay of 0 as well: the application does not end inside terminate, only when
    // the desktop next advances, even by nothing.
    w.desktop.advance(fromSeconds(c.quitDelay));
    EXPECT_EQ(app->isTerminated(), c.ends);
    EXPECT_EQ(w.desktop.windows().isOpen(win), !c.ends);
    EXPECT_EQ(w.desktop.processes().frontmost().has_value(), !c.ends)
        << "the front application ended, so none is in front";
    EXPECT_EQ(w.count(Happening::Kind::terminateRefused), c.sent ? 0u : 1u);
    EXPECT_EQ(w.count(Happening::Kind::quitCancelled), c.sent && !c.ends ? 1u : 0u);
    if (c.sent && !c.ends) {
      // Handle 0 means that no window held the application back, as when the person cancels.
      EXPECT_EQ(w.last(Happening::Kind::quitCancelled)->window, c.sheet ? win : WindowHandle{0})
          << "the happening names the window whose sheet kept it";
    }
    // The second call is made only if the application has ended, so one that stayed is not asked
    // to quit twice.
    EXPECT_FALSE(app->isTerminated() && app->terminate()) << "an ended application refuses";
  }
}

TEST(WorldProcessesTest, AClickFocusActivateAndTheProgramChangeTheFrontApplication) {
  AxWorld w;
  WindowParams background;
  // A window opened in the background activates nothing, so B's window below is the one that
  // changes the front application.
  background.background = true;
  const AppHandle a = w.app("A");
  const WindowHandle aw = w.window(a, background);
  const AppHandle b = w.app("B");
  // A's window ends at 100 + 800 = 900, so this one, starting at 1000, does not cover the point
  // clicked in A's content later.
  const WindowHandle bw = w.window(b, Rect{{1000, 100}, {300, 300}});
  EXPECT_EQ(w.desktop.processes().frontmost(), b) << "opening a window brought B forward";
  w.desktop.processes().setHidden(b, true);
  EXPECT_EQ(w.desktop.processes().frontmost(), a) << "hiding it passes the front to A's window";
  w.desktop.processes().setHidden(b, false);
  w.click(*w.desktop.windows().partPoint(aw, WindowArea::content));
  EXPECT_EQ(w.desktop.processes().frontmost(), a) << "a click activates";
  w.desktop.windows().focus(aw);
  EXPECT_EQ(w.desktop.processes().frontmost(), a);
  EXPECT_EQ(w.workspace().frontmostApplication()->processIdentifier(),
            w.desktop.processes().pid(a));
  w.desktop.processes().activate(b);
  EXPECT_EQ(w.desktop.processes().frontmost(), b);
  EXPECT_EQ(w.desktop.processes().focusedWindow(b), bw);
  w.desktop.activateProgram();
  EXPECT_EQ(w.desktop.processes().frontmost(), w.desktop.programApp());
  EXPECT_TRUE(w.workspace().frontmostApplication()->isEqual(*w.workspace().currentApplication()));
}

TEST(WorldProcessesTest, AFullScreenWindowFillsItsScreen) {
  AxWorld w;
  w.desktop.spaces().attachScreen({2560, 1440});
  WindowParams full = titled("full");
  full.fullscreen = true;
  full.screen = 1;
  const WindowHandle big = w.window(w.app("Movie"), full);
  // The second screen begins where the first one ends, at x = 1440, and the window takes over its
  // whole frame.
  EXPECT_EQ(w.desktop.windows().windowFrame(big), (Rect{{1440, 0}, {2560, 1440}}));
  EXPECT_EQ(*w.desktop.windows().partPoint(big, WindowArea::close), (Point{1440 + 15, 14}))
      << "laid out on the second screen's frame";
}

TEST(WorldProcessesTest, WindowNumbersComeFromOneCount) {
  AxWorld w;
  AppParams params;
  params.onClose = OnClose::dialog;
  const AppHandle a = w.app("A", params);
  const WindowHandle first = w.window(a);
  WindowParams numbered;
  numbered.frame = Rect{{950, 100}, {300, 300}};  // beside the first, not over its button
  const WindowHandle own = w.window(*w.desktop.programApp(), numbered);
  // A number chosen by the caller does not move the count on. The first window gets 1001, the
  // program's own 1002, and the dialog opened after this one 1003.
  numbered.number = 4'000'000'000u;
  const WindowHandle chosen = w.window(a, numbered);
  w.click(*w.desktop.windows().partPoint(first, WindowArea::close));  // opens a dialog
  EXPECT_EQ(w.desktop.windows().windowNumber(first), 1001u);
  EXPECT_EQ(w.desktop.windows().windowNumber(chosen), 4'000'000'000u);
  EXPECT_EQ(w.desktop.windows().windowNumber(own), 1002u) << "the program's windows count too";
  // The dialog is in front of A's other windows, so the first entry finds it without its handle.
  EXPECT_EQ(w.desktop.windows().windowNumber(w.desktop.windows().windowsOf(a).front()), 1003u);
}

TEST(WorldProcessesTest, TheProgramsTapsEndWithItsProcess) {
  AxWorld w;
  struct Seen {
    int events = 0;
  } seen;
  // The callback captures nothing, so the counter reaches it through the info pointer handed to
  // tapCreate. Returning the event lets it pass on.
  auto callback = [](EventTapProxy*, EventType, Event* e, void* info) -> Event* {
    ++static_cast<Seen*>(info)->events;
    return e;
  };
  EventTaps& taps = *w.sys->eventTaps;
  auto tap = taps.tapCreate(TapLocation::session, TapPlacement::headInsert, TapOptions::defaultTap,
                            eventMaskBit(kCGEventLeftMouseDown), callback, &seen);
  ASSERT_TRUE(tap);
  // A tap calls back through a source on a run loop, so the source has to be added before the
  // first press.
  taps.addSourceToMainRunLoop(taps.createRunLoopSource(tap, 0));
  w.desktop.press({1, 1});
  EXPECT_EQ(seen.events, 1);
  w.desktop.terminateProgram();
  EXPECT_FALSE(w.desktop.programRunning());
  w.desktop.press({1, 1});
  EXPECT_EQ(seen.events, 1) << "no callback may reach an ended program";
  EXPECT_FALSE(w.desktop.tapExists(TapKind::mouse));
}

TEST(WorldProcessesTest, CompletionArrivesOnAnotherThread) {
  struct Case {
    RelaunchOutcome outcome;
    // What the completion should bring. Each row has either an application or an error; same tells
    // whether that application is the program's own process.
    bool app, same, error;
  };
  for (const Case c : {Case{RelaunchOutcome::newProcess, true, false, false},
                       Case{RelaunchOutcome::sameProcess, true, true, false},
                       Case{RelaunchOutcome::error, false, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    AxWorld w;
    w.desktop.setRelaunchOutcome(c.outcome);
    // The completion writes these on the launcher's thread, so they are read only after runDue has
    // waited for it.
    std::thread::id caller;
    RunningApplicationRef launched;
    std::optional<std::string> error;
    bool mainQueueRan = false;
    MainQueue* queue = w.sys->mainQueue;
    // The journal check at the end reads these three settings back, which shows that the request
    // was recorded as it was made.
    OpenConfiguration config{
        .createsNewApplicationInstance = true, .activates = false, .addsToRecentItems = false};
    w.workspace().openApplication("/Applications/Vespane.app", config,
                                  [&](RunningApplicationRef app, std::optional<std::string> err) {
                                    caller = std::this_thread::get_id();
                                    launched = std::move(app);
                                    error = std::move(err);
                                    // Work posted from the completion goes to the main queue and
                                    // has its turn within runDue, not on the launcher's thread.
                                    queue->async([&] { mainQueueRan = true; });
                                  });
    w.desktop.runDue();  // waits for the launcher's thread, then runs what it posted
    EXPECT_TRUE(mainQueueRan);
    EXPECT_NE(caller, std::this_thread::get_id());
    EXPECT_EQ(launched != nullptr, c.app);
    EXPECT_EQ(error.has_value(), c.error);
    // The error outcome brings no application, so there is nothing to look at in that row.
    if (launched) {
      EXPECT_EQ(launched->isEqual(*w.workspace().currentApplication()), c.same);
      EXPECT_EQ(launched->bundleIdentifier(), "app.vespane.Vespane");
      EXPECT_FALSE(launched->isTerminated());
    }
    // The request is recorded once whatever its outcome, also when it ends in an error.
    ASSERT_EQ(w.count(Happening::Kind::relaunchRequested), 1u);
    for (const auto& h : w.desktop.journal().happenings()) {
      if (h.kind != Happening::Kind::relaunchRequested) continue;
      EXPECT_EQ(h.text, "/Applications/Vespane.app");
      EXPECT_TRUE(h.configuration.createsNewApplicationInstance);
      EXPECT_FALSE(h.configuration.activates);
      EXPECT_FALSE(h.configuration.addsToRecentItems);
    }
  }
}

TEST(WorldProcessesTest, TheNewProcessTakesTheNextFreePidWithinRange) {
  // Past the largest pid the count goes on from 100, as the kernel's does; a relaunch of a
  // program at the largest pid gets a positive pid, never an overflowed one.
  struct Case {
    const char* name;
    std::int32_t program;
    std::vector<std::int32_t> running;  // other processes
    std::int32_t want;
  };
  const Case cases[] = {
      {"the next pid", 100, {}, 101},
      {"past pids in use", 100, {101, 102}, 103},
      {"one below the largest", 2147483646, {}, 2147483647},
      {"the largest wraps to 100", 2147483647, {}, 100},
      {"wrapped, past pids in use", 2147483647, {100, 101}, 102},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A bare Desktop is used instead of AxWorld, so that each row can give the program its own pid
    // when it is launched.
    Desktop desktop;
    desktop.spaces().attachScreen({1440, 900});
    // These processes must be running before the relaunch, so that the search has to step over
    // them: from 100, with 101 and 102 in use, it arrives at 103.
    for (std::int32_t pid : c.running) ASSERT_TRUE(desktop.launchApp(AppParams{.pid = pid}));
    ASSERT_TRUE(desktop.launchProgramProcess(c.program));
    RunningApplicationRef launched;
    desktop.programSystem().workspace->openApplication(
        "/Applications/Vespane.app", OpenConfiguration{},
        [&](RunningApplicationRef app, std::optional<std::string>) { launched = std::move(app); });
    desktop.runDue();
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->processIdentifier(), c.want);
  }
}

TEST(WorldProcessesTest, AHeldRequestWaitsForItsOutcome) {
  AxWorld w;
  EXPECT_FALSE(w.desktop.finishRelaunch(RelaunchOutcome::newProcess)) << "nothing outstanding";
  w.desktop.holdNextRelaunch();
  int completions = 0;
  RunningApplicationRef launched;
  auto open = [&] {
    w.workspace().openApplication("/Applications/Vespane.app", OpenConfiguration{},
                                  [&](RunningApplicationRef app, std::optional<std::string>) {
                                    ++completions;
                                    launched = std::move(app);
                                  });
  };
  open();
  // Time alone does not release a held request: after thirty simulated seconds there is still no
  // completion.
  w.desktop.advance(fromSeconds(30));
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(w.desktop.relaunchOutstanding());
  EXPECT_EQ(w.count(Happening::Kind::relaunchRequested), 1u) << "the request itself was made";
  EXPECT_EQ(w.count(Happening::Kind::appLaunched), 1u) << "no process but the program's yet";

  ASSERT_TRUE(w.desktop.finishRelaunch(RelaunchOutcome::newProcess));
  // finishRelaunch only settles the outcome; the completion is counted after runDue has waited for
  // it.
  w.desktop.runDue();
  EXPECT_EQ(completions, 1);
  ASSERT_TRUE(launched);
  EXPECT_FALSE(launched->isEqual(*w.workspace().currentApplication()));
  EXPECT_FALSE(w.desktop.relaunchOutstanding());
  // With nothing outstanding the call returns false, and the error it names is not delivered to
  // anyone.
  EXPECT_FALSE(w.desktop.finishRelaunch(RelaunchOutcome::error)) << "finished once";

  // Only the next request was held.
  open();
  w.desktop.runDue();
  EXPECT_EQ(completions, 2);
}

}  // namespace
}  // namespace vespane::desktop
