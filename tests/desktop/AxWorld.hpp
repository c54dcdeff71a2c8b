#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Accessibility.hpp"
#include "platform/EventTaps.hpp"
#include "platform/WindowServer.hpp"
#include "platform/Workspace.hpp"
#include "tests/support/TestWorld.hpp"

namespace vespane::test {

// The test world with the program's process, trusted, seen through the program's own services,
// with readers of its Accessibility tree.
struct AxWorld : TestWorld {
  System* sys = nullptr;

  AxWorld() {
    sys = &startProgram();
    desktop.setAccessibilityTrusted(true);
  }

  Accessibility& ax() { return *sys->accessibility; }
  Workspace& workspace() { return *sys->workspace; }

  AXElement appElement(desktop::AppHandle a) {
    return ax().createApplication(desktop.processes().pid(a));
  }

  // The element under a point, or null.
  AXElement elementAt(Point p) {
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
  std::optional<std::vector<std::string>> windowTitles(desktop::AppHandle a) {
    auto r = ax().copyAttributeValue(appElement(a), "AXWindows");
    if (r.status != AXError::success || !r.value || !r.value->asArray()) return std::nullopt;
    std::vector<std::string> titles;
    for (const Value& v : *r.value->asArray())
      titles.push_back(v.asElement() ? text(*v.asElement(), "AXTitle").value_or("?") : "?");
    return titles;
  }
};

}  // namespace vespane::test
