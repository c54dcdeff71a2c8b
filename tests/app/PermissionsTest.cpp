/*
 * Checks how the running program reacts when Accessibility or Input Monitoring is granted or
 * withdrawn. A grant of Accessibility while it runs leads to one relaunch request, whose report
 * decides whether the program ends or carries on with its taps; a withdrawal stops the monitor,
 * and Input Monitoring only affects the keyboard tap and the menu. Some tests let simulated time
 * pass so that the timer makes the check, and others call the check directly, which leaves the
 * launcher's report pending until runDue.
 */
#include <gtest/gtest.h>

#include "tests/support/ProgramTest.hpp"

namespace vespane::test {
namespace {

using desktop::RelaunchOutcome;
using Kind = desktop::Happening::Kind;

class PermissionsTest : public ProgramTest {
 protected:
  // The default of one second is enough for the delegate's periodic check to run once the
  // permissions have changed.
  void tick(double seconds = 1.0) { desktop.advance(fromSeconds(seconds)); }
};

// Each case launches without trust and grants it afterwards. Only a report of a new process ends
// the program; the same process or an error leaves it running, now trusted.
TEST_F(PermissionsTest, GrantingTrustWhileRunningRelaunchesOnce) {
  struct Case {
    const char* name;
    RelaunchOutcome outcome;
    bool enabled;
    bool keepsRunning;
    bool mouseTapAfter;
  };
  const Case cases[] = {
      {"a new process", RelaunchOutcome::newProcess, true, false, false},
      {"the same process", RelaunchOutcome::sameProcess, true, true, true},
      {"a launcher error", RelaunchOutcome::error, true, true, true},
      {"a launcher error while paused", RelaunchOutcome::error, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    desktop::Desktop world;
    world.setProgramBundle(bundle);
    world.setRelaunchOutcome(c.outcome);
    world.launchProgramProcess();
    // Stored after the process exists and before run reads it, so that the paused case starts
    // paused.
    world.programSystem().defaults->set("enabled", Value(c.enabled));
    auto delegate = VespaneMain::run(world.programSystem());
    world.runDue();

    world.setAccessibilityTrusted(true);
    world.advance(fromSeconds(1.0));
    std::vector<desktop::Happening> relaunches;
    // The journal is read directly because each case has its own world, which is not the desktop
    // the fixture's helpers look at.
    for (const auto& h : world.journal().happenings())
      if (h.kind == Kind::relaunchRequested) relaunches.push_back(h);
    ASSERT_EQ(relaunches.size(), 1u);
    EXPECT_EQ(relaunches[0].text, bundle->path);
    // Without this flag the workspace would bring forward the instance already running instead of
    // starting another.
    EXPECT_TRUE(relaunches[0].configuration.createsNewApplicationInstance);
    EXPECT_FALSE(relaunches[0].configuration.activates);
    EXPECT_FALSE(relaunches[0].configuration.addsToRecentItems);

    EXPECT_EQ(world.programRunning(), c.keepsRunning);
    // There is no mouse tap in two cases for different reasons: in the first the program has
    // ended, and in the last it runs on but its switch is off.
    EXPECT_EQ(world.tapExists(desktop::TapKind::mouse), c.mouseTapAfter);
    EXPECT_EQ(delegate->authorizationTimer()->isValid(), c.keepsRunning);
    if (c.keepsRunning) {
      EXPECT_FALSE(delegate->restartInProgress());
      // The program carries on trusted: no second relaunch on later checks.
      world.advance(fromSeconds(3.0));
      // Counts over the whole journal, so 1 is the original request and means that three more
      // seconds added none.
      std::size_t later = 0;
      for (const auto& h : world.journal().happenings()) later += h.kind == Kind::relaunchRequested;
      EXPECT_EQ(later, 1u);
    }
  }
}

TEST_F(PermissionsTest, AlreadyTrustedAtLaunchNeverRelaunches) {
  launchTrusted();
  tick(5);
  EXPECT_TRUE(newHappenings(Kind::relaunchRequested).empty());
  EXPECT_TRUE(desktop.programRunning());
}

TEST_F(PermissionsTest, OutstandingRelaunchIsNotRequestedTwice) {
  // Set before launching so that the request, when it comes, is answered with an error and the
  // program survives to be inspected.
  desktop.setRelaunchOutcome(RelaunchOutcome::error);
  launch();
  // The checks run back to back, before the launcher's report has been handled.
  desktop.setAccessibilityTrusted(true);
  delegate->perform("checkAccessibilityAuthorization");
  EXPECT_TRUE(delegate->restartInProgress());
  // Withdrawing trust between the checks makes the third one see a new grant. Without a record of
  // the outstanding request it would ask for a second relaunch.
  desktop.setAccessibilityTrusted(false);
  delegate->perform("checkAccessibilityAuthorization");
  desktop.setAccessibilityTrusted(true);
  delegate->perform("checkAccessibilityAuthorization");
  EXPECT_EQ(newHappenings(Kind::relaunchRequested).size(), 1u);
  // The error report is handled only now. It clears the flag, and the program, trusted at this
  // point, goes on to make its tap.
  desktop.runDue();
  EXPECT_FALSE(delegate->restartInProgress());
  EXPECT_TRUE(mouseTap());
}

// The launcher keeps the request outstanding while trust goes and comes back: still one request,
// and the program ends only when the new instance is reported.
TEST_F(PermissionsTest, TrustRegrantedWhileARelaunchIsOutstandingRequestsNoSecond) {
  desktop.holdNextRelaunch();
  launch();
  desktop.setAccessibilityTrusted(true);
  tick();
  // Reading the happenings also uses them up, so the empty result expected further down means none
  // since this point.
  EXPECT_EQ(newHappenings(Kind::relaunchRequested).size(), 1u);
  desktop.setAccessibilityTrusted(false);
  tick();
  desktop.setAccessibilityTrusted(true);
  tick(3);
  EXPECT_TRUE(newHappenings(Kind::relaunchRequested).empty());
  EXPECT_TRUE(delegate->restartInProgress());
  EXPECT_TRUE(desktop.programRunning());

  // Until this report the program has to keep running, since ending it earlier could leave no
  // instance at all.
  ASSERT_TRUE(desktop.finishRelaunch(RelaunchOutcome::newProcess));
  desktop.runDue();
  EXPECT_FALSE(desktop.programRunning());
}

TEST_F(PermissionsTest, WithdrawnTrustStopsTheMonitor) {
  // The process has to be started first so that its defaults exist; launchTrusted then reads the
  // stored switch.
  startProcess();
  defaults().set("keyboardEnabled", Value(true));
  launchTrusted();
  // Both taps must exist here, or finding them gone below would prove nothing.
  ASSERT_TRUE(mouseTap() && keyboardTap());
  desktop.setAccessibilityTrusted(false);
  tick();
  EXPECT_FALSE(mouseTap());
  EXPECT_FALSE(keyboardTap());
  EXPECT_EQ(statusLine(), "status.accessibilityRequired");
  EXPECT_TRUE(menuRow("menu.grantAccessibility"));
  EXPECT_TRUE(newHappenings(Kind::relaunchRequested).empty());
  EXPECT_TRUE(desktop.programRunning());
}

TEST_F(PermissionsTest, InputMonitoringGrantRetriesTheKeyboardTap) {
  // Accessibility is granted from the outset, so the later change concerns Input Monitoring alone
  // and must not lead to a relaunch.
  desktop.setAccessibilityTrusted(true);
  startProcess();
  defaults().set("keyboardEnabled", Value(true));
  launch();
  ASSERT_FALSE(keyboardTap());
  ASSERT_TRUE(menuRow("menu.keyboardPermissionRequired"));

  desktop.setInputMonitoring(desktop::Desktop::Grant::on);
  tick();
  EXPECT_TRUE(delegate->inputMonitoringWasGranted());
  EXPECT_TRUE(keyboardTap());
  EXPECT_FALSE(menuRow("menu.keyboardPermissionRequired"));
  EXPECT_TRUE(newHappenings(Kind::relaunchRequested).empty());

  // Losing it only rebuilds the menu; the existing tap stays.
  desktop.setInputMonitoring(desktop::Desktop::Grant::off);
  tick();
  // The two expectations part here on purpose: the remembered grant follows the permission, while
  // the tap made under it is kept.
  EXPECT_FALSE(delegate->inputMonitoringWasGranted());
  EXPECT_TRUE(delegate->monitor()->hasKeyboardTap());
}

// The launcher reports on its own thread; the delegate's state changes only on the main queue.
TEST_F(PermissionsTest, RelaunchCompletionFromAnotherThreadWaitsForTheMainQueue) {
  launch();
  desktop.setAccessibilityTrusted(true);
  delegate->perform("checkAccessibilityAuthorization");
  // The request has been made, but its report is not yet handled, so neither the process nor the
  // timer may have changed.
  EXPECT_TRUE(desktop.programRunning());
  EXPECT_TRUE(delegate->authorizationTimer()->isValid());
  desktop.runDue();
  EXPECT_FALSE(desktop.programRunning());
  EXPECT_FALSE(delegate->authorizationTimer()->isValid());
}

TEST_F(PermissionsTest, RelaunchCompletionThreadAfterTheDelegateIsGoneDoesNothing) {
  launch();
  desktop.setAccessibilityTrusted(true);
  delegate->perform("checkAccessibilityAuthorization");
  std::weak_ptr<VespaneAppDelegate> weak = delegate;
  delegate.reset();
  // Proves that the pending completion does not keep the delegate alive; with a strong reference
  // held there, the reset would not have freed it.
  ASSERT_TRUE(weak.expired());
  desktop.runDue();
  // Ending the program is the delegate's response to the report, so with the delegate gone the
  // process stays up.
  EXPECT_TRUE(desktop.programRunning());
}

}  // namespace
}  // namespace vespane::test
