/*
 * Checks how mouse and key input passes through event taps to the windows of a simulated desktop,
 * and which permissions, timeouts and modes change that path. A Probe stands behind each tap:
 * install() creates the tap with probeCallback, which records the events it gets and decides
 * whether they go on. The tests then send presses, releases, drags and keys, and compare the
 * verdict of the desktop, the probe's record and the windows left open. Time is simulated, so a
 * slow callback costs no real waiting. A Probe has to stay at one address while its tap can be
 * called, because the tap holds a pointer to it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/desktop/AxWorld.hpp"

namespace vespane::desktop {
namespace {

using test::AxWorld;

// One bit for each event type, joined with OR, so a tap made with this mask hears presses,
// releases and drags but no keys.
constexpr std::uint64_t kMouseMask = eventMaskBit(kCGEventLeftMouseDown) |
                                     eventMaskBit(kCGEventLeftMouseUp) |
                                     eventMaskBit(kCGEventLeftMouseDragged);
constexpr std::uint64_t kKeyMask = eventMaskBit(kCGEventKeyDown);

// A tap callback that records what it sees, may swallow, may take simulated time, and
// re-enables its tap on a disabled notice when asked to (as the close monitor does).
struct Probe {
  // Neither pointer is owned; install() fills them from the world, which must be there whenever
  // the callback runs.
  Desktop* desktop = nullptr;
  EventTaps* taps = nullptr;
  // Kept so that the callback can switch its own tap on again after a disabled notice.
  EventTapRef tap;
  RunLoopSourceRef source;
  std::vector<EventType> seen;
  // Passes everything by default. It must never be left empty, since the callback calls it without
  // a check.
  std::function<bool(EventType)> swallow = [](EventType) { return false; };
  // Simulated time spent on each ordinary event; notices do not cost any.
  Micros cost = 0;
  bool reenable = true;
};

Event* probeCallback(EventTapProxy*, EventType type, Event* event, void* userInfo) {
  auto* p = static_cast<Probe*>(userInfo);
  // Recorded before anything else, so notices and swallowed events show up in the list as well.
  p->seen.push_back(type);
  // A notice is not input: it returns before the cost and the swallow function are applied, so a
  // probe that drops everything still handles notices properly.
  if (type == kCGEventTapDisabledByTimeout || type == kCGEventTapDisabledByUserInput) {
    if (p->reenable) p->taps->tapEnable(p->tap, true);
    return event;
  }
  // Moves the simulated clock forward while the callback is running, which is how a test makes it
  // exceed the tap's timeout.
  p->desktop->scheduler().consume(p->cost);
  // A null return asks for the event to be dropped; returning the event lets it go on.
  return p->swallow(type) ? nullptr : event;
}

// Creates the tap and, unless told otherwise, adds its source and enables it.
bool install(AxWorld& w, Probe& p, std::uint64_t mask, bool addSource = true,
             TapOptions options = TapOptions::defaultTap) {
  // Set before the tap exists, because probeCallback uses both through the pointer passed as
  // userInfo below.
  p.desktop = &w.desktop;
  p.taps = w.sys->eventTaps;
  p.tap = p.taps->tapCreate(TapLocation::session, TapPlacement::headInsert, options, mask,
                            probeCallback, &p);
  // A refused creation leaves the probe without a source and is reported as false, which the
  // permission test expects for some rows.
  if (!p.tap) return false;
  p.source = p.taps->createRunLoopSource(p.tap, 0);
  // Leaving the source out gives a tap that exists and is enabled but is never called.
  if (addSource) p.taps->addSourceToMainRunLoop(p.source);
  p.taps->tapEnable(p.tap, true);
  return true;
}

TEST(WorldInputTest, CreationNeedsThePermissionOfItsKind) {
  struct Case {
    const char* name;
    bool trusted;
    Desktop::Grant input;
    bool mouseFails, keyboardFails;
    bool mouse, keyboard;  // created
  };
  using G = Desktop::Grant;
  // The two permissions are independent: trust decides the mouse tap and input monitoring the
  // keyboard tap. "Ask" counts as not granted at creation, so with trust and "ask" only the mouse
  // tap is made. The last two rows grant both and let one kind fail on purpose, which must not
  // affect the other.
  const std::vector<Case> cases = {
      {"nothing granted", false, G::off, false, false, false, false},
      {"trust only", true, G::off, false, false, true, false},
      {"input monitoring only", false, G::on, false, false, false, true},
      {"both", true, G::on, false, false, true, true},
      {"ask is not yet granted", true, G::ask, false, false, true, false},
      {"mouse creation fails", true, G::on, true, false, false, true},
      {"keyboard creation fails", true, G::on, false, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    // All settings come before install(), since creation is where they are checked.
    w.desktop.setAccessibilityTrusted(c.trusted);
    w.desktop.setInputMonitoring(c.input);
    w.desktop.setTapCreateFails(TapKind::mouse, c.mouseFails);
    w.desktop.setTapCreateFails(TapKind::keyboard, c.keyboardFails);
    Probe mouse, keyboard;
    EXPECT_EQ(install(w, mouse, kMouseMask), c.mouse);
    EXPECT_EQ(install(w, keyboard, kKeyMask), c.keyboard);
    // Asks the desktop itself as well, so a failed creation must not leave a tap behind.
    EXPECT_EQ(w.desktop.tapExists(TapKind::mouse), c.mouse);
    EXPECT_EQ(w.desktop.tapExists(TapKind::keyboard), c.keyboard);
  }
}

TEST(WorldInputTest, ListenEventAccessAndItsPrompt) {
  struct Case {
    Desktop::Grant grant;
    // The columns follow the calls below: preflight before the request, the answer of the request,
    // whether a prompt appeared, and preflight afterwards. With "ask" they read false, true, true,
    // true, as the request is granted on the spot; with "off" a prompt appears but access stays
    // denied.
    bool preflight, request, prompt, afterwards;
  };
  using G = Desktop::Grant;
  for (const Case c :
       {Case{G::off, false, false, true, false}, Case{G::ask, false, true, true, true},
        Case{G::on, true, true, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.grant));
    AxWorld w;
    w.desktop.setInputMonitoring(c.grant);
    EXPECT_EQ(w.sys->eventTaps->preflightListenEventAccess(), c.preflight);
    // Counted between the two calls, so a prompt caused by the preflight cannot be mistaken for
    // one caused by the request.
    EXPECT_EQ(w.count(Happening::Kind::inputMonitoringPrompt), 0u) << "preflight never prompts";
    EXPECT_EQ(w.sys->eventTaps->requestListenEventAccess(), c.request);
    EXPECT_EQ(w.count(Happening::Kind::inputMonitoringPrompt), c.prompt ? 1u : 0u);
    EXPECT_EQ(w.sys->eventTaps->preflightListenEventAccess(), c.afterwards);
  }
}

TEST(WorldInputTest, AClickClosesTheWindowOnlyWhenPressAndReleaseBothReachTheButton) {
  enum class Tap {
    none,
    swallowPress,
    swallowRelease,
    passAll,
    listenOnlyDrop,
    notOnRunLoop,
    disabled
  };
  struct Case {
    const char* name;
    Tap tap;
    WindowArea pressAt, releaseAt;
    bool closed;
    // The verdict on the release, as that is the last event sent. It tells apart the two
    // swallowing rows: when the press is swallowed, the release is still delivered but closes
    // nothing.
    InputVerdict last;
  };
  const std::vector<Case> cases = {
      {"no tap", Tap::none, WindowArea::close, WindowArea::close, true, InputVerdict::delivered},
      {"press swallowed", Tap::swallowPress, WindowArea::close, WindowArea::close, false,
       InputVerdict::delivered},
      {"release swallowed", Tap::swallowRelease, WindowArea::close, WindowArea::close, false,
       InputVerdict::swallowed},
      {"tap lets both through", Tap::passAll, WindowArea::close, WindowArea::close, true,
       InputVerdict::delivered},
      {"listen-only tap cannot drop", Tap::listenOnlyDrop, WindowArea::close, WindowArea::close,
       true, InputVerdict::delivered},
      {"source not on the run loop", Tap::notOnRunLoop, WindowArea::close, WindowArea::close, true,
       InputVerdict::delivered},
      {"disabled tap", Tap::disabled, WindowArea::close, WindowArea::close, true,
       InputVerdict::delivered},
      {"released on the title", Tap::none, WindowArea::close, WindowArea::title, false,
       InputVerdict::delivered},
      {"pressed on the title", Tap::none, WindowArea::title, WindowArea::close, false,
       InputVerdict::delivered},
      {"released on the minimize button", Tap::none, WindowArea::close, WindowArea::minimize, false,
       InputVerdict::delivered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    const WindowHandle win = w.window(w.app("Notes"));
    Probe probe;
    switch (c.tap) {
      case Tap::none:
        break;
      case Tap::swallowPress:
      case Tap::swallowRelease: {
        const EventType dropped =
            c.tap == Tap::swallowPress ? kCGEventLeftMouseDown : kCGEventLeftMouseUp;
        // Captures the type by value because the function is stored in the probe and called after
        // this block has ended.
        probe.swallow = [dropped](EventType t) { return t == dropped; };
        ASSERT_TRUE(install(w, probe, kMouseMask));
        break;
      }
      case Tap::passAll:
        ASSERT_TRUE(install(w, probe, kMouseMask));
        break;
      case Tap::listenOnlyDrop:
        // Asks to drop everything, yet the row expects the window to close, because the answer of
        // a listen-only tap is ignored.
        probe.swallow = [](EventType) { return true; };
        ASSERT_TRUE(install(w, probe, kMouseMask, true, TapOptions::listenOnly));
        break;
      case Tap::notOnRunLoop:
      case Tap::disabled:
        // Dropping everything makes a wrong call visible: if either tap were reached, the window
        // would stay open.
        probe.swallow = [](EventType) { return true; };
        // The last argument adds the source for the disabled tap only. That tap is then fully set
        // up and switched off again, so the two cases each have a single reason for silence.
        ASSERT_TRUE(install(w, probe, kMouseMask, c.tap == Tap::disabled));
        if (c.tap == Tap::disabled) probe.taps->tapEnable(probe.tap, false);
        break;
    }
    // Each point is taken from the window just before its event; both are dereferenced without a
    // check, which needs the window to be on screen and still open after the press.
    w.desktop.press(*w.desktop.windows().partPoint(win, c.pressAt));
    w.desktop.release(*w.desktop.windows().partPoint(win, c.releaseAt));
    EXPECT_EQ(w.desktop.windows().isOpen(win), !c.closed);
    EXPECT_EQ(w.desktop.lastInputVerdict(), c.last);
    // An open or closed window alone would not show whether the callback ran, so the record must
    // be empty too.
    if (c.tap == Tap::notOnRunLoop || c.tap == Tap::disabled) {
      EXPECT_TRUE(probe.seen.empty());
    }
  }
}

TEST(WorldInputTest, TapsSeeInputInCreationOrderAndADropEndsThePass) {
  AxWorld w;
  Probe first, second;
  // The first probe drops only drags. Had the second been asked before it, the drag would be in
  // the second's record; only the press is there.
  first.swallow = [](EventType t) { return t == kCGEventLeftMouseDragged; };
  ASSERT_TRUE(install(w, first, kMouseMask));
  ASSERT_TRUE(install(w, second, kMouseMask));
  EXPECT_EQ(w.desktop.press({5, 5}), InputVerdict::delivered);
  EXPECT_EQ(w.desktop.drag({6, 6}), InputVerdict::swallowed);
  EXPECT_EQ(first.seen, (std::vector<EventType>{kCGEventLeftMouseDown, kCGEventLeftMouseDragged}));
  EXPECT_EQ(second.seen, (std::vector<EventType>{kCGEventLeftMouseDown}));
}

TEST(WorldInputTest, CommandWClosesTheFrontApplicationsFocusedWindow) {
  struct Case {
    const char* name;
    std::uint64_t flags;
    const char* key;
    bool repeat;
    bool closes;
  };
  // Caps lock and fn are disregarded when the shortcut is matched, while shift or control makes it
  // another shortcut. A repeat from a held key closes nothing, so holding Command-W takes one
  // window and not several.
  const std::vector<Case> cases = {
      {"cmd+w", kModifierCommand, "w", false, true},
      {"caps lock allowed", kModifierCommand | kModifierCapsLock, "w", false, true},
      {"fn allowed", kModifierCommand | kModifierFunction, "w", false, true},
      {"shift", kModifierCommand | kModifierShift, "w", false, false},
      {"control", kModifierCommand | kModifierControl, "w", false, false},
      {"repeat", kModifierCommand, "w", true, false},
      {"no command", 0, "w", false, false},
      {"another key", kModifierCommand, "e", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    const AppHandle a = w.app("Notes");
    const WindowHandle back = w.window(a);
    // Opened last and so the focused one; the other window is there to receive the focus and to
    // show that only one window closes.
    const WindowHandle focused = w.window(a);
    w.desktop.processes().activate(a);
    // The verdict says whether the key got past the taps, not whether it did anything, so it is
    // the same for each row.
    EXPECT_EQ(w.desktop.key(c.flags, c.key, c.repeat), InputVerdict::delivered);
    EXPECT_EQ(w.desktop.windows().isOpen(focused), !c.closes);
    EXPECT_TRUE(w.desktop.windows().isOpen(back));
    if (c.closes) {
      EXPECT_EQ(w.desktop.processes().focusedWindow(a), back) << "focus falls to the next window";
    }
  }

  // A separate world with a single background window, so that a window exists while no application
  // is in front to receive the key.
  AxWorld w;
  WindowParams background;
  background.background = true;  // none in front: it activates nothing
  const WindowHandle win = w.window(w.app("Notes"), background);
  w.desktop.key(kModifierCommand, "w", false);
  EXPECT_TRUE(w.desktop.windows().isOpen(win)) << "no application is in front at start";
}

TEST(WorldInputTest, KeysCloseAsTheApplicationsMenusAndSheetsSay) {
  struct Case {
    const char* name;
    std::uint64_t flags;
    const char* key;
    bool closeItem;     // the application's menus have Close (Command-W)
    bool sheet;         // a save sheet is up on its focused window
    const char* open;   // its windows on screen afterwards, front to back
    const char* asked;  // the close requests, in order
    bool sheetCancelled;
  };
  const std::uint64_t cmd = kModifierCommand, opt = kModifierOption;
  // What is on screen when nothing closes: the palette first because of its layer, then the rest
  // with the latest opened in front. The minimized window and the one on Space 7 are not part of
  // it.
  const char* const all = "palette front back dialog";
  // With Option held, standard windows are closed one after another, so "front back" is expected
  // while the palette and the dialog stay. With a sheet up on front, that window is passed over
  // and only back is asked to close.
  const std::vector<Case> cases = {
      {"cmd+w closes the focused window", cmd, "w", true, false, "palette back dialog", "front",
       false},
      {"cmd+w without a Close item", cmd, "w", false, false, all, "", false},
      {"cmd+opt+w closes each standard window on screen, front to back", cmd | opt, "w", true,
       false, "palette dialog", "front back", false},
      {"cmd+opt+w without a Close item", cmd | opt, "w", false, false, all, "", false},
      {"cmd+opt+w passes over a window whose sheet is up", cmd | opt, "w", true, true,
       "palette front dialog", "back", false},
      {"cmd+shift+opt+w", cmd | opt | kModifierShift, "w", true, false, all, "", false},
      {"escape cancels the sheet on the focused window", 0, "\x1b", true, true, all, "", true},
      {"escape with no sheet up", 0, "\x1b", true, false, all, "", false},
      {"cmd+escape", cmd, "\x1b", true, true, all, "", false},
      {"return changes nothing", 0, "\r", true, true, all, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AxWorld w;
    AppParams params;
    params.closeItem = c.closeItem;
    const AppHandle a = w.app("Pages", params);
    // Maps handles back to titles, because a window that has closed can no longer be looked up on
    // screen when the requests are checked.
    std::map<WindowHandle, std::string> titles;
    const auto open = [&](const std::string& title, WindowParams params = {}) {
      const WindowHandle h = w.window(a, test::titled(title, params));
      titles[h] = title;
      return h;
    };
    // Opening order sets the stacking: each new window on screen goes in front of the earlier ones
    // of its layer, so front is opened last and ends up with the focus.
    open("minimized", WindowParams{.minimized = true});
    open("elsewhere", WindowParams{.space = 7});
    open("palette",
         WindowParams{.kind = WindowKind::floating, .frame = Rect{{1100, 600}, {200, 200}}});
    open("dialog", WindowParams{.kind = WindowKind::dialog});
    open("back");
    const WindowHandle front = open("front");
    if (c.sheet) {
      // The sheet is raised by a real click on the close button while the application answers with
      // a sheet. The behaviour is then set back, so that closes caused by the key go through
      // without another sheet.
      w.desktop.processes().change(a, AppChange{.onClose = OnClose::sheet});
      w.click(w.at(front, WindowArea::close));
      w.desktop.processes().change(a, AppChange{.onClose = OnClose::close});
    }
    // The result is dropped on purpose: the call uses up the request made by the click above, so
    // the later call returns only what the key caused.
    w.newHappenings(Happening::Kind::closeRequested);
    EXPECT_EQ(w.desktop.key(c.flags, c.key, false), InputVerdict::delivered);
    std::string shown;
    std::size_t onScreen = 0;
    for (const ShownWindow& s : w.desktop.windows().windowsOnScreen()) {
      shown += (shown.empty() ? "" : " ") + s.title;
      ++onScreen;
    }
    EXPECT_EQ(shown, c.open);
    // Counts the windows that are open but not shown. The difference must stay at two, or the key
    // has closed one that nobody could see.
    EXPECT_EQ(w.desktop.windows().windowsOf(a).size(), onScreen + 2)
        << "minimized and elsewhere stay";
    std::string asked;
    for (const Happening& h : w.newHappenings(Happening::Kind::closeRequested)) {
      asked += (asked.empty() ? "" : " ") + titles[h.window];
      // Requests made with Option held are marked as closeAll, the others as commandW. The bitwise
      // test binds tighter than the conditional, so no parentheses are needed.
      EXPECT_EQ(h.by, c.flags & opt ? Happening::CloseSource::closeAll
                                    : Happening::CloseSource::commandW);
    }
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(w.count(Happening::Kind::sheetDismissed), c.sheetCancelled ? 1u : 0u);
  }
}

TEST(WorldInputTest, ASlowCallbackLosesItsTapAndHearsWhyBeforeTheNextEvent) {
  AxWorld w;
  const WindowHandle win = w.window(w.app("Notes"));
  Probe probe;
  probe.swallow = [](EventType) { return true; };
  // Above the timeout in force at the start, which lies between the 1.0 seconds tolerated further
  // down and these 1.5.
  probe.cost = fromSeconds(1.5);
  ASSERT_TRUE(install(w, probe, kMouseMask));

  // The system stops waiting: the event goes on as it was.
  EXPECT_EQ(w.desktop.press(*w.desktop.windows().partPoint(win, WindowArea::close)),
            InputVerdict::delivered);
  // Reset so that the release is handled in time. Before it, the probe gets the timeout notice and
  // enables its tap again, which is why this event is swallowed while the press was not.
  probe.cost = 0;
  EXPECT_EQ(w.desktop.release(*w.desktop.windows().partPoint(win, WindowArea::close)),
            InputVerdict::swallowed);
  EXPECT_EQ(probe.seen, (std::vector<EventType>{kCGEventLeftMouseDown, kCGEventTapDisabledByTimeout,
                                                kCGEventLeftMouseUp}));

  // Within the timeout nothing happens; a longer timeout lets a slow callback keep its tap.
  probe.seen.clear();
  // One second is still within the limit, so the tap survives this drag without a notice.
  probe.cost = fromSeconds(1.0);
  w.desktop.drag({5, 5});
  w.desktop.setTapTimeout(fromSeconds(2));
  probe.cost = fromSeconds(1.5);
  w.desktop.drag({5, 5});
  // A second drag at the same cost is needed: it would be preceded by a notice if the one before
  // had disabled the tap. Three drags and nothing else are expected in the record.
  w.desktop.drag({5, 5});
  EXPECT_EQ(probe.seen, (std::vector<EventType>(3, kCGEventLeftMouseDragged)));
}

TEST(WorldInputTest, DisablingByTheSystemSendsTheNotice) {
  for (EventType reason : {kCGEventTapDisabledByTimeout, kCGEventTapDisabledByUserInput}) {
    SCOPED_TRACE(reason);
    AxWorld w;
    Probe mouse, keyboard;
    // Leaves the mouse tap off after the notice, so that the press further down can show that it
    // no longer hears anything.
    mouse.reenable = false;
    // Needed for the keyboard tap, which is there to show that the other kind is left alone.
    w.desktop.setInputMonitoring(Desktop::Grant::on);
    ASSERT_TRUE(install(w, mouse, kMouseMask));
    ASSERT_TRUE(install(w, keyboard, kKeyMask));
    w.desktop.disableTap(TapKind::mouse, reason);
    // The notice has arrived without any input being sent, so it does not wait for the next event
    // here.
    EXPECT_EQ(mouse.seen, (std::vector<EventType>{reason}));
    EXPECT_TRUE(keyboard.seen.empty()) << "only the tap of that kind";
    w.desktop.press({5, 5});
    EXPECT_EQ(mouse.seen.size(), 1u) << "a tap left disabled sees nothing more";
  }
}

TEST(WorldInputTest, KeyEventsHaveAnNSEventView) {
  struct Case {
    std::uint64_t flags;
    bool repeat;
    const char* characters;
  };
  AxWorld w;
  EventTaps& taps = *w.sys->eventTaps;
  // The event carries "w" each time. Shift and caps lock turn it into "W" in the view, even with
  // Command held, while Control and Option leave it as it is.
  for (const Case c : {Case{kModifierCommand, false, "w"}, Case{kModifierShift, true, "W"},
                       Case{kModifierCapsLock | kModifierCommand, false, "W"},
                       Case{kModifierControl | kModifierOption, false, "w"}}) {
    SCOPED_TRACE(c.flags);
    Event e{.type = kCGEventKeyDown, .flags = c.flags, .isRepeat = c.repeat, .characters = "w"};
    auto view = taps.eventWithCGEvent(e);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->isARepeat, c.repeat);
    EXPECT_EQ(view->modifierFlags, c.flags);
    EXPECT_EQ(view->charactersIgnoringModifiers, c.characters);
  }
  // A mouse event has no key view, so the result is empty and must be checked before use.
  EXPECT_FALSE(taps.eventWithCGEvent(Event{.type = kCGEventLeftMouseDown}));
}

TEST(WorldInputTest, SecureInputKeepsKeysFromEveryTap) {
  AxWorld w;
  w.desktop.setInputMonitoring(Desktop::Grant::on);
  Probe keys, mouse;
  ASSERT_TRUE(install(w, keys, kKeyMask));
  ASSERT_TRUE(install(w, mouse, kMouseMask));
  // Set to drop all keys, so a key that reached this tap would be swallowed and the window would
  // stay open.
  keys.swallow = [](EventType) { return true; };
  const AppHandle a = w.app("Notes");
  const WindowHandle win = w.window(a);

  w.desktop.setSecureInput(true);
  EXPECT_EQ(w.desktop.key(kModifierCommand, "w", false), InputVerdict::delivered)
      << "the application still gets the key";
  EXPECT_TRUE(keys.seen.empty());
  EXPECT_FALSE(w.desktop.windows().isOpen(win)) << "and closes its window on Cmd-W";
  w.click({10, 10});
  // A press and a release, both heard by the mouse tap while secure input is still on.
  EXPECT_EQ(mouse.seen.size(), 2u) << "the mouse is not secure input";

  w.desktop.setSecureInput(false);
  EXPECT_EQ(w.desktop.key(0, "a", false), InputVerdict::swallowed);
  // Exactly one key: the Command-W typed during secure input was not kept back and handed to the
  // tap later.
  EXPECT_EQ(keys.seen, std::vector<EventType>{kCGEventKeyDown});
}

}  // namespace
}  // namespace vespane::desktop
