/*
 * Builds a simulated desktop with one screen and a trusted program process, and gives tests short
 * calls to set it up and read it back. Tests change the world through desktop, or through app,
 * window and click, and look at it as the program would, through the services that sys points to.
 * The reading helpers fold an error status, an absent value and a value of the wrong kind into one
 * empty answer, so a test that must tell these apart calls ax() itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/Desktop.hpp"
#include "platform/Accessibility.hpp"
#include "platform/EventTaps.hpp"
#include "platform/WindowServer.hpp"
#include "platform/Workspace.hpp"

namespace vespane::desktop::test {

// A world with one 1440x900 screen and the program's process, trusted, seen through the
// program's own services.
struct WorldFixture {
  Desktop desktop;
  System* sys = nullptr;

  WorldFixture() {
    desktop.addScreen({1440, 900});
    desktop.launchProgramProcess();
    desktop.setAccessibilityTrusted(true);
    // Taken after the process is launched, since these are that process's services; ax() and
    // workspace() dereference this pointer.
    sys = &desktop.programSystem();
  }

  Accessibility& ax() { return *sys->accessibility; }
  Workspace& workspace() { return *sys->workspace; }

  AppHandle app(const std::string& name, AppSpec params = {}) {
    params.name = name;
    return desktop.launchApp(params);
  }
  WindowHandle window(AppHandle a, WindowSpec params = {}) { return desktop.openWindow(a, params); }

  AXElement appElement(AppHandle a) { return ax().createApplication(desktop.pid(a)); }

  // The element under a point, or null.
  AXElement at(Point p) {
    auto r = ax().copyElementAtPosition(ax().createSystemWide(), static_cast<float>(p.x),
                                        static_cast<float>(p.y));
    return r.status == AXError::success && r.value ? *r.value : AXElement();
  }

  std::optional<std::string> text(const AXElement& e, const std::string& attribute) {
    auto r = ax().copyAttributeValue(e, attribute);
    if (r.status != AXError::success || !r.value || !r.value->asString()) return std::nullopt;
    return *r.value->asString();
  }

  AXElement element(const AXElement& e, const std::string& attribute) {
    auto r = ax().copyAttributeValue(e, attribute);
    if (r.status != AXError::success || !r.value || !r.value->asElement()) return AXElement();
    return *r.value->asElement();
  }

  // The titles of the listed "AXWindows", or none when the list cannot be read.
  std::optional<std::vector<std::string>> windowTitles(AppHandle a) {
    auto r = ax().copyAttributeValue(appElement(a), "AXWindows");
    if (r.status != AXError::success || !r.value || !r.value->asArray()) return std::nullopt;
    std::vector<std::string> titles;
    // A window without a readable title still gives a "?" entry, so the list keeps its length and
    // order and can be compared with the windows opened.
    for (const Value& v : *r.value->asArray())
      titles.push_back(v.asElement() ? text(*v.asElement(), "AXTitle").value_or("?") : "?");
    return titles;
  }

  void click(Point p) {
    desktop.press(p);
    desktop.release(p);
  }

  std::size_t count(Happening::Kind kind) const {
    std::size_t n = 0;
    // The comparison adds 1 or 0.
    for (const auto& h : desktop.happenings()) n += h.kind == kind;
    return n;
  }
};

inline WindowSpec titled(const std::string& title, WindowSpec params = {}) {
  params.title = title;
  return params;
}

}  // namespace vespane::desktop::test
