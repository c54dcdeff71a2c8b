#pragma once

// The functions that play the verbs, one for each row of the grammar. Each returns the failure
// text ("expected …, got …", or why the world could not do it), empty when the command did what
// it says.

#include <string>

#include "scenario/Command.hpp"

namespace vespane::scenario {

class Session;

// The world (WorldCommands.cpp).
std::string playWait(Session& s, const Command& c);
std::string playScreen(Session& s, const Command& c);
std::string playScreensNone(Session& s, const Command& c);
std::string playApp(Session& s, const Command& c);
std::string playAppSet(Session& s, const Command& c);
std::string playWindow(Session& s, const Command& c);
std::string playSpace(Session& s, const Command& c);
std::string playFocus(Session& s, const Command& c);
std::string playActivate(Session& s, const Command& c);
std::string playMinimize(Session& s, const Command& c);
std::string playUnminimize(Session& s, const Command& c);
std::string playHide(Session& s, const Command& c);
std::string playUnhide(Session& s, const Command& c);
std::string playClose(Session& s, const Command& c);
std::string playDismissSheet(Session& s, const Command& c);
std::string playScreenDetach(Session& s, const Command& c);
std::string playSecureInput(Session& s, const Command& c);
std::string playMove(Session& s, const Command& c);
std::string playQuit(Session& s, const Command& c);
std::string playAXFault(Session& s, const Command& c);
std::string playWindowListFail(Session& s, const Command& c);
std::string playWindowListOk(Session& s, const Command& c);
std::string playWindowListLoad(Session& s, const Command& c);
std::string playWindowField(Session& s, const Command& c);
std::string playInstalled(Session& s, const Command& c);
std::string playUninstalled(Session& s, const Command& c);
std::string playBundle(Session& s, const Command& c);

// The program (ProgramCommands.cpp).
std::string playAccessibility(Session& s, const Command& c);
std::string playInputMonitoring(Session& s, const Command& c);
std::string playTapCreate(Session& s, const Command& c);
std::string playTapDisable(Session& s, const Command& c);
std::string playTapTimeout(Session& s, const Command& c);
std::string playDefaultsSet(Session& s, const Command& c);
std::string playDefaultsDelete(Session& s, const Command& c);
std::string playStrings(Session& s, const Command& c);
std::string playString(Session& s, const Command& c);
std::string playMainInfo(Session& s, const Command& c);
std::string playIcon(Session& s, const Command& c);
std::string playUpdaterAutomatic(Session& s, const Command& c);
std::string playLoginItem(Session& s, const Command& c);
std::string playRelaunch(Session& s, const Command& c);
std::string playRelaunchFinish(Session& s, const Command& c);
std::string playLaunch(Session& s, const Command& c);

// The user (UserActions.cpp).
std::string playPress(Session& s, const Command& c);
std::string playRelease(Session& s, const Command& c);
std::string playDrag(Session& s, const Command& c);
std::string playClick(Session& s, const Command& c);
std::string playKey(Session& s, const Command& c);
std::string playMenu(Session& s, const Command& c);
std::string playMenuChoose(Session& s, const Command& c);
std::string playAlertAnswer(Session& s, const Command& c);
std::string playPanelAnswer(Session& s, const Command& c);
std::string playView(Session& s, const Command& c);
std::string playViewClick(Session& s, const Command& c);
std::string playKeyWindow(Session& s, const Command& c);
std::string playViewToggle(Session& s, const Command& c);
std::string playBecomeActive(Session& s, const Command& c);
// Pictures (Pictures.cpp).
std::string playPicture(Session& s, const Command& c);

// Expectations (Expectations.cpp, MenuExpectations.cpp).
std::string expectLog(Session& s, const Command& c);
std::string expectNoLog(Session& s, const Command& c);
std::string expectRunning(Session& s, const Command& c);
std::string expectTerminated(Session& s, const Command& c);
std::string expectWindows(Session& s, const Command& c);
std::string expectFront(Session& s, const Command& c);
std::string expectKeyWindow(Session& s, const Command& c);
std::string expectDelivered(Session& s, const Command& c);
std::string expectSwallowed(Session& s, const Command& c);
std::string expectMenuRow(Session& s, const Command& c);
std::string expectMenuText(Session& s, const Command& c);
std::string expectNoMenuRow(Session& s, const Command& c);
std::string expectMenuRows(Session& s, const Command& c);
std::string expectMenuRebuilds(Session& s, const Command& c);
std::string expectStatus(Session& s, const Command& c);
std::string expectTooltip(Session& s, const Command& c);
std::string expectIcon(Session& s, const Command& c);
std::string expectRules(Session& s, const Command& c);
std::string expectRule(Session& s, const Command& c);
std::string expectNoRule(Session& s, const Command& c);
std::string expectList(Session& s, const Command& c);
std::string expectRow(Session& s, const Command& c);
std::string expectViewText(Session& s, const Command& c);
std::string expectDefaults(Session& s, const Command& c);
std::string expectNoDefaults(Session& s, const Command& c);
std::string expectAlert(Session& s, const Command& c);
std::string expectNoAlert(Session& s, const Command& c);
std::string expectOpenedURL(Session& s, const Command& c);
std::string expectNoOpenedURL(Session& s, const Command& c);
std::string expectPrompt(Session& s, const Command& c);
std::string expectNoPrompt(Session& s, const Command& c);
std::string expectTaps(Session& s, const Command& c);
std::string expectRelaunched(Session& s, const Command& c);
std::string expectNoRelaunch(Session& s, const Command& c);
std::string expectExited(Session& s, const Command& c);
std::string expectUpdateCheck(Session& s, const Command& c);
std::string expectNoUpdateCheck(Session& s, const Command& c);
std::string expectSetting(Session& s, const Command& c);
std::string expectTime(Session& s, const Command& c);

}  // namespace vespane::scenario
