/*
 * Gives the verbs one common shape, so that they can all be called alike: a function takes the
 * session it works on and one command that has already been read. The command's words are reached
 * by position, counted from 0, and its options by name. What one line sets up reaches a later line
 * through the session, so the order of the lines matters: `playRelaunch` can hold a request that
 * `playRelaunchFinish` settles afterwards, and the defaults stored before `playLaunch` are there
 * when the program starts.
 */
#pragma once

// The functions that play the verbs, one for each row of the grammar. Each gives back the failure
// ("expected …, got …", or why the world could not do it), none when the command did what it
// says.

#include "platform/Failure.hpp"
#include "scenario/Command.hpp"

namespace vespane::scenario {

// A forward declaration is enough here because the session is passed by reference; a source file
// that uses its members includes scenario/Session.hpp itself.
class Session;

// The world (WorldCommands.cpp).
Outcome playWait(Session& s, const Command& c);
Outcome playScreen(Session& s, const Command& c);
Outcome playScreensNone(Session& s, const Command& c);
Outcome playApp(Session& s, const Command& c);
Outcome playAppSet(Session& s, const Command& c);
Outcome playWindow(Session& s, const Command& c);
Outcome playSpace(Session& s, const Command& c);
Outcome playFocus(Session& s, const Command& c);
Outcome playActivate(Session& s, const Command& c);
Outcome playMinimize(Session& s, const Command& c);
Outcome playUnminimize(Session& s, const Command& c);
Outcome playHide(Session& s, const Command& c);
Outcome playUnhide(Session& s, const Command& c);
Outcome playClose(Session& s, const Command& c);
Outcome playDismissSheet(Session& s, const Command& c);
Outcome playScreenDetach(Session& s, const Command& c);
// Its body stands in ProgramCommands.cpp beside `playAccessibility`, with which it shares the
// table of on and off words.
Outcome playSecureInput(Session& s, const Command& c);
Outcome playMove(Session& s, const Command& c);
Outcome playDockClick(Session& s, const Command& c);
Outcome playQuit(Session& s, const Command& c);
Outcome playAXFault(Session& s, const Command& c);
Outcome playWindowListFail(Session& s, const Command& c);
Outcome playWindowListOk(Session& s, const Command& c);
Outcome playWindowListLoad(Session& s, const Command& c);
Outcome playWindowField(Session& s, const Command& c);
Outcome playInstalled(Session& s, const Command& c);
Outcome playUninstalled(Session& s, const Command& c);
Outcome playBundle(Session& s, const Command& c);

// The program (ProgramCommands.cpp).
Outcome playAccessibility(Session& s, const Command& c);
Outcome playInputMonitoring(Session& s, const Command& c);
// Takes the kind of tap first, then the answer. Both words are looked up before the desktop is
// touched, so a failure leaves the desktop as it was.
Outcome playTapCreate(Session& s, const Command& c);
Outcome playTapDisable(Session& s, const Command& c);
Outcome playTapTimeout(Session& s, const Command& c);
// The words are the key, the type word and the text, in that order; the text is turned into a
// value of that type before it is stored.
Outcome playDefaultsSet(Session& s, const Command& c);
Outcome playDefaultsDelete(Session& s, const Command& c);
// Chooses the string table for the program's bundle. With the option `now` it also reaches a
// program that is already running.
Outcome playStrings(Session& s, const Command& c);
// Adds one text to the bundle options under its key. Unlike `playStrings` with `now`, it does not
// replace the bundle of a running program.
Outcome playString(Session& s, const Command& c);
Outcome playMainInfo(Session& s, const Command& c);
Outcome playIcon(Session& s, const Command& c);
Outcome playUpdaterAutomatic(Session& s, const Command& c);
Outcome playLoginItem(Session& s, const Command& c);
// Settles how a relaunch will turn out, or holds the next one open until `playRelaunchFinish`.
Outcome playRelaunch(Session& s, const Command& c);
// Fails when no relaunch request is outstanding, so it belongs after a held request has been made.
Outcome playRelaunchFinish(Session& s, const Command& c);
// Fails when the program's resources were not found, when the program is already running, or when
// the launch itself fails.
Outcome playLaunch(Session& s, const Command& c);

// The user (UserActions.cpp).
Outcome playPress(Session& s, const Command& c);
Outcome playRelease(Session& s, const Command& c);
Outcome playDrag(Session& s, const Command& c);
Outcome playClick(Session& s, const Command& c);
Outcome playKey(Session& s, const Command& c);
Outcome playMenu(Session& s, const Command& c);
Outcome playMenuChoose(Session& s, const Command& c);
Outcome playAlertAnswer(Session& s, const Command& c);
Outcome playPanelAnswer(Session& s, const Command& c);
Outcome playView(Session& s, const Command& c);
Outcome playViewClick(Session& s, const Command& c);
Outcome playKeyWindow(Session& s, const Command& c);
Outcome playViewToggle(Session& s, const Command& c);
Outcome playBecomeActive(Session& s, const Command& c);
// Pictures (Pictures.cpp).
Outcome playPicture(Session& s, const Command& c);

// Expectations (Expectations.cpp, MenuExpectations.cpp).
Outcome expectLog(Session& s, const Command& c);
Outcome expectNoLog(Session& s, const Command& c);
Outcome expectRunning(Session& s, const Command& c);
Outcome expectTerminated(Session& s, const Command& c);
Outcome expectWindows(Session& s, const Command& c);
Outcome expectFront(Session& s, const Command& c);
Outcome expectKeyWindow(Session& s, const Command& c);
Outcome expectDelivered(Session& s, const Command& c);
Outcome expectSwallowed(Session& s, const Command& c);
Outcome expectMenuRow(Session& s, const Command& c);
Outcome expectMenuText(Session& s, const Command& c);
Outcome expectNoMenuRow(Session& s, const Command& c);
Outcome expectMenuRows(Session& s, const Command& c);
Outcome expectMenuRebuilds(Session& s, const Command& c);
Outcome expectStatus(Session& s, const Command& c);
Outcome expectTooltip(Session& s, const Command& c);
Outcome expectIcon(Session& s, const Command& c);
Outcome expectRules(Session& s, const Command& c);
Outcome expectRule(Session& s, const Command& c);
Outcome expectNoRule(Session& s, const Command& c);
Outcome expectList(Session& s, const Command& c);
Outcome expectRow(Session& s, const Command& c);
Outcome expectViewText(Session& s, const Command& c);
Outcome expectDefaults(Session& s, const Command& c);
Outcome expectNoDefaults(Session& s, const Command& c);
Outcome expectAlert(Session& s, const Command& c);
Outcome expectNoAlert(Session& s, const Command& c);
Outcome expectOpenedURL(Session& s, const Command& c);
Outcome expectNoOpenedURL(Session& s, const Command& c);
Outcome expectPrompt(Session& s, const Command& c);
Outcome expectNoPrompt(Session& s, const Command& c);
Outcome expectTaps(Session& s, const Command& c);
Outcome expectRelaunched(Session& s, const Command& c);
Outcome expectNoRelaunch(Session& s, const Command& c);
Outcome expectExited(Session& s, const Command& c);
Outcome expectUpdateCheck(Session& s, const Command& c);
Outcome expectNoUpdateCheck(Session& s, const Command& c);
Outcome expectSetting(Session& s, const Command& c);
Outcome expectTime(Session& s, const Command& c);

}  // namespace vespane::scenario
