// Random worlds and random input against the closing rules that must always hold: only the
// candidate's own process is ever asked to quit, never an exempt application or the program,
// and every chain of checks ends within its bound and leaves no work behind.

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/monitor/ClosingWorld.hpp"

namespace vespane {
namespace {

using desktop::AppHandle;
using desktop::AppParams;
using desktop::Happening;
using desktop::OnClose;
using desktop::QuitAnswer;
using desktop::WindowArea;
using desktop::WindowHandle;
using desktop::WindowKind;
using desktop::WindowParams;
using test::ms;

struct AppPlan {
  bool bundle = true;
  bool name = true;
  bool acceptsQuit = true;
  OnClose onClose = OnClose::close;
  Micros closeDelay = 0;
  Micros quitDelay = 0;
  std::vector<int> windows;  // 0-2 standard, 3 dialog, 4 floating, 5 full screen, 6 minimized
};

enum class Op {
  click,
  press,
  drag,
  release,
  cmdW,
  focus,
  close,
  quit,
  relaunch,
  rules,
  keyboardSwitch,
  stopStart,
  trust,
  inputMonitoring,
  disableTap,
  axFault,
  wait
};

struct Action {
  Op op = Op::wait;
  int a = 0;  // which window, application, part or choice
  int b = 0;
};

const char* const kOpNames[] = {
    "click",      "press",    "drag",  "release",        "cmdW",      "focus", "close",
    "quit",       "relaunch", "rules", "keyboardSwitch", "stopStart", "trust", "inputMonitoring",
    "disableTap", "axFault",  "wait"};

// How a counterexample is shown.
void showValue(const Action& action, std::ostream& out) {
  out << kOpNames[static_cast<int>(action.op)] << "(" << action.a << "," << action.b << ")";
}
void showValue(const AppPlan& plan, std::ostream& out) {
  out << "{bundle=" << plan.bundle << " name=" << plan.name << " accepts=" << plan.acceptsQuit
      << " onClose=" << static_cast<int>(plan.onClose) << " closeDelay=" << plan.closeDelay
      << " quitDelay=" << plan.quitDelay << " windows=";
  for (int kind : plan.windows) out << kind;
  out << "}";
}

rc::Gen<AppPlan> genApp() {
  return rc::gen::build<AppPlan>(
      rc::gen::set(&AppPlan::bundle, rc::gen::weightedElement<bool>({{4, true}, {1, false}})),
      rc::gen::set(&AppPlan::name, rc::gen::weightedElement<bool>({{4, true}, {1, false}})),
      rc::gen::set(&AppPlan::acceptsQuit, rc::gen::weightedElement<bool>({{4, true}, {1, false}})),
      rc::gen::set(&AppPlan::onClose,
                   rc::gen::element(OnClose::close, OnClose::close, OnClose::dialog,
                                    OnClose::reopen, OnClose::keep, OnClose::quitWhenLast)),
      rc::gen::set(&AppPlan::closeDelay, rc::gen::element<Micros>(0, 0, ms(100), ms(400))),
      rc::gen::set(&AppPlan::quitDelay, rc::gen::element<Micros>(0, ms(200))),
      rc::gen::set(
          &AppPlan::windows,
          // Mostly one window: a last window is where the closing rules have work to do.
          rc::gen::mapcat(
              rc::gen::weightedElement<int>({{1, 0}, {6, 1}, {2, 2}, {1, 3}}), [](int count) {
                return rc::gen::container<std::vector<int>>(
                    static_cast<std::size_t>(count),
                    rc::gen::weightedElement<int>({{8, 0}, {1, 3}, {1, 4}, {2, 5}, {1, 6}}));
              })));
}

rc::Gen<Action> genAction() {
  return rc::gen::build<Action>(
      rc::gen::set(&Action::op, rc::gen::weightedElement<Op>({{9, Op::click},
                                                              {3, Op::press},
                                                              {2, Op::drag},
                                                              {3, Op::release},
                                                              {9, Op::cmdW},
                                                              {4, Op::focus},
                                                              {2, Op::close},
                                                              {1, Op::quit},
                                                              {1, Op::relaunch},
                                                              {1, Op::rules},
                                                              {1, Op::keyboardSwitch},
                                                              {1, Op::stopStart},
                                                              {1, Op::trust},
                                                              {1, Op::inputMonitoring},
                                                              {1, Op::disableTap},
                                                              {1, Op::axFault},
                                                              {7, Op::wait}})),
      rc::gen::set(&Action::a, rc::gen::inRange(0, 64)),
      rc::gen::set(&Action::b, rc::gen::inRange(0, 64)));
}

// One random run: the world, what the program was told, and what it did.
class RandomRun {
 public:
  explicit RandomRun(const std::vector<AppPlan>& plans, bool keyboard, bool programWindow)
      : w_(keyboard) {
    for (std::size_t i = 0; i < plans.size(); ++i) launch(plans[i], static_cast<int>(i));
    if (programWindow) {
      track(
          w_.window(*w_.desktop.programApp(), WindowParams{.frame = Rect{{600, 200}, {400, 300}}}));
    }
    // Back to the desktop's own Space, with the last ordinary window in front.
    w_.desktop.spaces().show(1);
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
      if (w_.desktop.windows().isOpen(*it) && !fullScreen_.count(*it)) {
        w_.desktop.windows().focus(*it);
        break;
      }
    }
  }

  void act(const Action& action) {
    auto& d = w_.desktop;
    switch (action.op) {
      case Op::click:
        if (auto p = point(action)) {
          notePress(d.press(*p));
          d.release(*p);
        }
        break;
      case Op::press:
        if (auto p = point(action)) {
          notePress(d.press(*p));
        }
        break;
      case Op::drag:
        d.drag({static_cast<double>(action.a * 20), static_cast<double>(action.b * 12)});
        break;
      case Op::release:
        if (auto p = point(action)) d.release(*p);
        break;
      case Op::cmdW: {
        static const std::uint64_t extras[] = {
            0, 0, 0, kModifierCapsLock, kModifierShift, kModifierOption};
        d.key(kModifierCommand | extras[action.a % 6], action.b % 7 == 0 ? "e" : "w",
              action.b % 5 == 0);
        break;
      }
      case Op::focus:
        if (!windows_.empty()) d.windows().focus(windows_[action.a % windows_.size()]);
        if (action.b % 4 == 0) d.activateProgram();
        break;
      case Op::close:
        if (!windows_.empty()) d.windows().close(windows_[action.a % windows_.size()]);
        break;
      case Op::quit:
        d.processes().endProcess(apps_[action.a % apps_.size()].handle);
        break;
      case Op::relaunch: {
        // A new process, possibly under the pid of one that ended.
        const Launched old = apps_[action.a % apps_.size()];
        // An ended launch has no pid of its own any more: ask for the one a new launch takes.
        if (d.processes().appWithPid(pidOf(old.index))) break;
        launch(old.plan, old.index);
        break;
      }
      case Op::rules: {
        RuleSet rules;
        for (const Launched& app : apps_) {
          if (!((action.a >> (app.index % 6)) & 1)) continue;
          if (app.plan.bundle && (action.b & 1)) {
            rules.insert(AppRule(AppRule::Match::bundleID, bundleOf(app.index)));
          } else if (app.plan.name) {
            rules.insert(AppRule(AppRule::Match::applicationName, nameOf(app.index)));
          }
        }
        rulesInForce_ = rules;
        w_.monitor->setRules(std::move(rules));
        break;
      }
      case Op::keyboardSwitch:
        w_.monitor->setKeyboardEnabled(action.a % 2 == 0);
        break;
      case Op::stopStart:
        if (w_.monitor->isRunning()) {
          w_.monitor->stop();
        } else {
          w_.monitor->start();
        }
        break;
      case Op::trust:
        d.setAccessibilityTrusted(action.a % 3 != 0);
        break;
      case Op::inputMonitoring:
        d.setInputMonitoring(action.a % 2 ? desktop::Desktop::Grant::on
                                          : desktop::Desktop::Grant::off);
        w_.monitor->retryKeyboard();
        break;
      case Op::disableTap:
        d.disableTap(action.a % 2 ? desktop::TapKind::mouse : desktop::TapKind::keyboard,
                     action.b % 2 ? kCGEventTapDisabledByTimeout : kCGEventTapDisabledByUserInput);
        break;
      case Op::axFault: {
        const Launched& app = apps_[action.a % apps_.size()];
        if (d.processes().isRunning(app.handle)) {
          d.setAXFault(app.handle, action.b % 2 ? "AXWindows" : "AXSubrole",
                       action.b % 3 ? std::optional(AXError::cannotComplete) : std::nullopt,
                       1 + action.b % 3);
        }
        break;
      }
      case Op::wait: {
        static const Micros waits[] = {ms(50), ms(150), ms(250), ms(800), ms(1500)};
        d.advance(waits[action.a % 5]);
        break;
      }
    }
    // As the scenario runner does: what is due now runs before the next action.
    d.runDue();
    collect();
  }

  // Waits out every chain and checks what must hold of the whole run.
  void finish() {
    w_.desktop.advance(ms(3500));
    collect();
    RC_ASSERT(w_.desktop.scheduler().pending() == 0u);
    const AppHandle program = *w_.desktop.programApp();
    for (const Happening& h : w_.desktop.journal().happenings()) {
      const bool asked = (h.kind == Happening::Kind::appTerminated && h.byQuitRequest) ||
                         h.kind == Happening::Kind::terminateRefused;
      if (!asked) continue;
      RC_ASSERT(h.app != program);
      RC_ASSERT(named_.count(h.app) == 1u);
    }
  }

 private:
  struct Launched {
    AppHandle handle;
    AppPlan plan;
    int index;
  };
  struct Candidate {
    Micros time;
    std::int32_t pid;
    std::string source;  // "keyboard", "fullScreen" (either source) or "redButton"
  };

  static std::string bundleOf(int index) { return "com.example.App" + std::to_string(index); }
  static std::string nameOf(int index) { return "App" + std::to_string(index); }
  static std::int32_t pidOf(int index) { return 501 + index; }

  void launch(const AppPlan& plan, int index) {
    auto& d = w_.desktop;
    AppParams params{.pid = pidOf(index),
                     .quit = plan.acceptsQuit ? QuitAnswer::accept : QuitAnswer::refuse,
                     .quitDelay = plan.quitDelay,
                     .onClose = plan.onClose,
                     .closeDelay = plan.closeDelay};
    if (plan.bundle) params.bundleID = bundleOf(index);
    if (plan.name) params.name = nameOf(index);
    const AppHandle handle = *d.launchApp(params);
    apps_.push_back({handle, plan, index});
    for (std::size_t k = 0; k < plan.windows.size() && k < 3; ++k) {
      const int kind = plan.windows[k];
      const double offset = 40.0 * static_cast<double>(windows_.size() % 8);
      WindowParams params{.frame = Rect{{60 + offset * 3, 60 + offset}, {520, 380}}};
      if (kind == 3) params.kind = WindowKind::dialog;
      if (kind == 4) params.kind = WindowKind::floating;
      if (kind == 5) params.fullscreen = true;
      if (kind == 6) params.minimized = true;
      track(*d.windows().openWindow(handle, params));
      if (params.fullscreen) fullScreen_.insert(windows_.back());
    }
  }

  void track(WindowHandle w) {
    windows_.push_back(w);
    // A click may aim where a window was after it has gone.
    auto& points = parts_[w];
    for (std::size_t i = 0; i < std::size(kParts); ++i)
      points[i] = *w_.desktop.windows().partPoint(w, kParts[i]);
  }

  std::optional<Point> point(const Action& action) const {
    if (windows_.empty()) return std::nullopt;
    return parts_.at(windows_[action.a % windows_.size()])[action.b % std::size(kParts)];
  }

  // A swallowed press is a held standard candidate: it names the process that may be asked to
  // quit on release. (A press that is no candidate leaves an earlier held one in place.)
  void notePress(desktop::InputVerdict verdict) {
    if (verdict != desktop::InputVerdict::swallowed) return;
    const auto& held = w_.monitor->pendingClose();
    RC_ASSERT(held.has_value());
    const std::int32_t pid = held->application->processIdentifier();
    auto app = w_.desktop.processes().appWithPid(pid);
    RC_ASSERT(app.has_value());
    RC_ASSERT(*app != *w_.desktop.programApp());
    RC_ASSERT(!exemptByPlan(*app));
    candidates_.push_back({w_.desktop.now(), pid, "redButton"});
    named_.insert(*app);
  }

  // Reads the log records written since the last look and checks each against the candidates
  // seen before it.
  void collect() {
    static const std::regex candidate(
        "close candidate: source=(keyboard|redButton) kind=(standard|fullScreen) pid=(-?\\d+).*");
    static const std::regex chain(
        "(close check|close check unavailable|close check cancelled|quit requested): "
        "source=(keyboard|fullScreen|redButton) .*pid=(-?\\d+).*");
    const auto records = w_.desktop.log().timedRecords();
    for (; seen_ < records.size(); ++seen_) {
      const auto& r = records[seen_];
      if (r.record.category != "CloseMonitor") continue;
      const std::string& text = r.record.message;
      std::smatch m;
      if (std::regex_match(text, m, candidate)) {
        const std::int32_t pid = std::stoi(m[3]);
        const std::string source = m[2] == "fullScreen" ? "fullScreen" : "keyboard";
        candidates_.push_back({r.time, pid, source});
        auto app = latestWithPid(pid);
        RC_ASSERT(app.has_value());
        RC_ASSERT(*app != *w_.desktop.programApp());
        named_.insert(*app);
        // The button-up of a full-screen click does not test the rules again; the check does.
        if (m[1] == "keyboard") RC_ASSERT(!exemptByPlan(*app));
        continue;
      }
      RC_ASSERT(std::regex_match(text, m, chain));
      const std::string source = m[2];
      const std::int32_t pid = std::stoi(m[3]);
      const bool quit = m[1] == "quit requested";
      // The window in which a record of this chain may appear after its candidate.
      Micros earliest = ms(150), latest = ms(1200);
      if (source == "fullScreen") earliest = ms(800), latest = ms(2800);
      // A standard click may be held down for any time before its release asks for the quit.
      if (source == "redButton") earliest = 0, latest = std::numeric_limits<Micros>::max();
      const bool follows = std::any_of(candidates_.begin(), candidates_.end(), [&](const auto& c) {
        return c.pid == pid && c.source == source && r.time - c.time >= earliest &&
               r.time - c.time <= latest;
      });
      RC_ASSERT(follows);
      if (quit) {
        auto app = latestWithPid(pid);
        RC_ASSERT(app.has_value());
        RC_ASSERT(!exemptByPlan(*app));
      }
    }
  }

  // The process a record written during the last action names: no process is launched in an
  // action that gives input, so it is the newest launch under that pid (it may have ended since).
  std::optional<AppHandle> latestWithPid(std::int32_t pid) const {
    for (auto it = apps_.rbegin(); it != apps_.rend(); ++it) {
      if (501 + it->index == pid) return it->handle;  // as launched; it may have ended
    }
    return std::nullopt;
  }

  bool exemptByPlan(AppHandle handle) const {
    for (const Launched& app : apps_) {
      if (app.handle != handle) continue;
      if (!app.plan.bundle && !app.plan.name) return true;
      return (app.plan.bundle &&
              rulesInForce_.count(AppRule(AppRule::Match::bundleID, bundleOf(app.index)))) ||
             (app.plan.name &&
              rulesInForce_.count(AppRule(AppRule::Match::applicationName, nameOf(app.index))));
    }
    return false;
  }

  test::ClosingWorld w_;
  std::vector<Launched> apps_;
  // The title bar's other buttons too: they minimize and zoom without activating anything.
  static constexpr WindowArea kParts[] = {
      WindowArea::close, WindowArea::close,    WindowArea::close, WindowArea::content,
      WindowArea::title, WindowArea::minimize, WindowArea::zoom};
  std::vector<WindowHandle> windows_;
  std::map<WindowHandle, std::array<Point, std::size(kParts)>> parts_;
  std::set<WindowHandle> fullScreen_;
  std::vector<Candidate> candidates_;
  std::set<AppHandle> named_;  // processes a candidate or a held press named
  RuleSet rulesInForce_;
  std::size_t seen_ = 0;
};

RC_GTEST_PROP(ClosingPropertyTest, QuitsOnlyWhatACandidateNamedAndChainsEndInTime, ()) {
  const auto count = static_cast<std::size_t>(*rc::gen::inRange(1, 4));
  const auto plans = *rc::gen::container<std::vector<AppPlan>>(count, genApp());
  const bool keyboard = *rc::gen::weightedElement<bool>({{4, true}, {1, false}});
  const bool programWindow = *rc::gen::arbitrary<bool>();
  const auto actions = *rc::gen::resize(30, rc::gen::container<std::vector<Action>>(genAction()));
  RandomRun run(plans, keyboard, programWindow);
  for (const Action& action : actions) run.act(action);
  run.finish();
}

}  // namespace
}  // namespace vespane
