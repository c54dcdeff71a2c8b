#pragma once

// Helpers for the closing tests: a monitor world that runs, with readers for the close
// monitor's log and the world's close requests and quits.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/MemoryLogSink.hpp"
#include "tests/monitor/MonitorWorld.hpp"

namespace vespane::test {

// One log record of the close monitor, with the virtual time it was written at.
struct Line {
  Micros time;
  std::string text;
  friend bool operator==(const Line&, const Line&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << toSeconds(line.time) << "s " << line.text;
}

inline Micros ms(std::int64_t milliseconds) {
  return milliseconds * 1000;
}

struct ClosingWorld : MonitorWorld {
  explicit ClosingWorld(bool keyboard = true) { EXPECT_TRUE(startMonitor(keyboard)); }

  std::vector<std::string> logs() { return desktop.log().messages("CloseMonitor"); }

  std::vector<Line> timedLogs() {
    std::vector<Line> lines;
    for (const auto& r : desktop.log().timedRecords()) {
      if (r.record.category == "CloseMonitor") lines.push_back({r.time, r.record.message});
    }
    return lines;
  }

  // Cmd-W (plus any extra modifiers) to the front application; work due now runs after it.
  desktop::InputVerdict cmdW(std::uint64_t extra = 0, std::string character = "w",
                             bool repeat = false) {
    auto verdict = desktop.key(kModifierCommand | extra, character, repeat);
    desktop.runDue();
    return verdict;
  }

  // A click and the work it posts (a quit request runs on the next turn of the main queue).
  std::pair<desktop::InputVerdict, desktop::InputVerdict> clickClose(desktop::WindowHandle w) {
    const Point p = at(w);
    auto pressed = desktop.press(p);
    auto released = desktop.release(p);
    desktop.runDue();
    return {pressed, released};
  }

  void wait(Micros delta) { desktop.advance(delta); }

  // How many times the world asked the window's application to close it, by that source.
  int closeRequests(desktop::WindowHandle w, desktop::Happening::CloseSource by) {
    int n = 0;
    for (const auto& h : desktop.journal().happenings()) {
      n += h.kind == desktop::Happening::Kind::closeRequested && h.window == w && h.by == by;
    }
    return n;
  }

  // terminate calls the application received (accepted or refused).
  int quitRequests(desktop::AppHandle app) {
    int n = 0;
    for (const auto& h : desktop.journal().happenings()) {
      n += (h.kind == desktop::Happening::Kind::appTerminated && h.byQuitRequest && h.app == app) ||
           (h.kind == desktop::Happening::Kind::terminateRefused && h.app == app);
    }
    return n;
  }

  // One application with one standard window, focused and in front.
  std::pair<desktop::AppHandle, desktop::WindowHandle> lastWindowApp(
      desktop::AppParams params = {}, std::string name = "Notes",
      std::optional<std::string> bundle = "com.example.Notes") {
    desktop::AppHandle a = app(std::move(name), std::move(bundle), std::move(params));
    desktop::WindowHandle w = window(a);
    desktop.windows().focus(w);
    return {a, w};
  }
};

}  // namespace vespane::test
