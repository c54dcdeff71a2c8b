/*
 * Turns a scene into text and rectangles that can be compared, then works out which rectangles of
 * the picture have to be painted again. partsOf tells the look of each piece through tell, barOf
 * and lookOf, so equal text has to mean an equal drawing: a property that changes the drawing but
 * is not told leaves old pixels standing. damageBetween takes the parts of two scenes and turns
 * each difference into the reach of the piece concerned. Nothing is kept here between calls, so
 * both sets of parts come from the caller.
 */
#include "picture/Damage.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "picture/DesktopPainter.hpp"
#include "picture/DockPainter.hpp"

namespace vespane::picture {

namespace {

// How far a window's shadow reaches past its frame (the painter's spread and offset, rounded
// up generously).
constexpr double kShadowReach = 24;
// Has to equal the painter's title bar height, since this strip is all that is repainted when only
// the title or the lights change.
constexpr double kTitleBarHeight = 28;
// The pointer's drawing, from its tip, with its rim.
constexpr Rect kPointerReach{{-2, -2}, {16, 23}};

std::ostream& operator<<(std::ostream& out, Rect r) {
  return out << r.origin.x << ',' << r.origin.y << ',' << r.size.width << ',' << r.size.height;
}
std::ostream& operator<<(std::ostream& out, Point p) {
  return out << p.x << ',' << p.y;
}

// Writes a view and then, by recursion, its children in order. The brackets show the nesting, so
// moving a view one level up changes the text even if the view itself stays the same. Unset
// numbers are written as -1.
void tell(std::ostream& out, const ViewNode& node) {
  out << '(' << static_cast<int>(node.kind) << '"' << node.text << '"' << node.url << '"' << node.id
      << ' ' << static_cast<int>(node.horizontalAlignment)
      << static_cast<int>(node.verticalAlignment) << node.spacing.value_or(-1) << ' '
      << static_cast<int>(node.style) << static_cast<int>(node.weight)
      << static_cast<int>(node.color) << static_cast<int>(node.controlSize) << node.isOn << ' '
      << node.imageScaling << node.padding.value_or(-1) << ' ' << node.width.value_or(-1) << ' '
      << node.height.value_or(-1) << ' ' << node.minHeight.value_or(-1) << node.fillsWidth;
  if (node.image)
    out << " image " << node.image->name << ' ' << node.image->width << ' ' << node.image->height
        << node.image->isTemplate;
  if (node.alert) {
    out << " alert \"" << node.alert->title << '"' << node.alert->message;
    for (const auto& b : node.alert->buttons) out << '"' << b.title << b.isCancel;
  }
  for (const auto& child : node.children) tell(out, child);
  out << ')';
}

// What only the title bar of a window that keeps its place shows: the lights' colours and the
// title's.
std::string barOf(const WindowLook& look) {
  std::ostringstream out;
  const desktop::ShownWindow& w = look.window;
  out << look.active << w.hasCloseButton << w.closeEnabled << w.minimizeEnabled << w.zoomEnabled
      << '"' << w.title;
  return out.str();
}

// Tells what calls for repainting the whole window. The frame is part of it, so a move or a resize
// makes a new look, as does scrolling the list.
std::string lookOf(const Scene& scene, const WindowLook& look) {
  std::ostringstream out;
  const desktop::ShownWindow& w = look.window;
  out << w.app << ' ' << static_cast<int>(w.kind) << ' ' << w.frame << ' ' << w.fullscreen
      << w.alpha << ' ' << look.close << ' ' << look.minimize << ' ' << look.zoom << ' '
      << look.isProgram << ' ' << look.listScroll;
  // A full-screen window's title bar comes and goes over its content; a sheet names the title.
  if (w.fullscreen || w.sheet) out << barOf(look);
  if (w.sheet) out << " sheet " << *w.sheet;
  if (w.fullscreen) {
    const auto reveals = [&](const std::optional<Point>& p) {
      return p && revealsTitleBar(w.frame, *p);
    };
    // Only the yes or no is told, so a pointer moving about inside the bar leaves this text alone.
    // Going from 27 to 28 points below the frame's top flips it and damages the whole window.
    out << " revealed " << (reveals(scene.pointer) || reveals(scene.resting));
  }
  if (look.content) tell(out, *look.content);
  return out.str();
}

Rect outset(Rect r, double by) {
  return {{r.origin.x - by, r.origin.y - by}, {r.size.width + 2 * by, r.size.height + 2 * by}};
}

// In whole points, within `all`; none when nothing of it is left.
std::optional<Rect> wholeWithin(Rect r, Rect all) {
  // Edges are rounded outward so that partly covered points are included: a left edge of 10.4 with
  // a width of 5.2 ends at 15.6 and becomes 10 to 16.
  const double x0 = std::max(std::floor(r.origin.x), all.origin.x);
  const double y0 = std::max(std::floor(r.origin.y), all.origin.y);
  const double x1 = std::min(std::ceil(r.origin.x + r.size.width), all.origin.x + all.size.width);
  const double y1 = std::min(std::ceil(r.origin.y + r.size.height), all.origin.y + all.size.height);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{{x0, y0}, {x1 - x0, y1 - y0}};
}

}  // namespace

SceneParts partsOf(const Scene& scene) {
  SceneParts parts;
  parts.screens = scene.screens;
  std::ostringstream whole;
  const Moment& m = scene.moment;
  // Menu, alert and panel share one string because a change in any of them repaints the whole
  // picture; no reach is worked out for them.
  if (m.statusMenu) {
    whole << "menu";
    for (const auto& row : *m.statusMenu)
      whole << '"' << row.title << row.enabled << row.grey << static_cast<int>(row.state)
            << row.separator << row.keyEquivalent << row.modifierMask << row.submenu.size();
  }
  if (m.alert) {
    whole << " alert \"" << m.alert->message << '"' << m.alert->informative;
    for (const auto& b : m.alert->buttons) whole << '"' << b;
  }
  if (m.openPanel) {
    whole << " panel \"" << m.openPanel->message;
    for (const auto& item : m.openPanel->items) whole << '"' << item;
  }
  whole << " icon " << scene.appIconFile;
  parts.whole = whole.str();
  // One string serves the bars of all screens, so a new front name or status item damages each
  // screen's bar.
  std::ostringstream bars;
  bars << scene.frontName.value_or("") << '"';
  if (scene.statusItem)
    bars << scene.statusItem->imageFile << scene.statusItem->isTemplate << ' '
         << scene.statusItem->imageSize.width << ',' << scene.statusItem->imageSize.height << '"'
         << scene.statusItem->title;
  parts.menuBars = bars.str();
  parts.pointer = scene.pointer;
  std::ostringstream dock;
  for (const auto& icon : scene.dock.icons)
    dock << icon.app << '"' << dockLabel(icon) << '"' << icon.running;
  for (const auto& tile : scene.dock.tiles) dock << " tile " << tile.app << '"' << tile.title;
  parts.dock = dock.str();
  // front() needs a screen to exist. Without one dockReach stays unset, and a changed Dock adds no
  // damage.
  if (!scene.screens.empty()) parts.dockReach = dockReach(scene.dock, scene.screens.front());
  // Keeps the scene's order, which damageBetween compares. The painter gives a full-screen window
  // no shadow, so its reach is the bare frame; others get 24 points more on each side.
  for (const auto& look : scene.windows)
    parts.windows.push_back(
        {look.window.handle,
         look.window.fullscreen ? look.window.frame : outset(look.window.frame, kShadowReach),
         {look.window.frame.origin, {look.window.frame.size.width, kTitleBarHeight}},
         lookOf(scene, look),
         barOf(look)});
  return parts;
}

// The rectangles returned may overlap; only exact repeats are dropped. Windows are matched by
// handle, so a handle must occur once at most in each scene.
std::vector<Rect> damageBetween(const SceneParts& before, const SceneParts& after, Rect all) {
  const auto sameRects = [](const std::vector<Rect>& a, const std::vector<Rect>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].origin.x != b[i].origin.x || a[i].origin.y != b[i].origin.y ||
          a[i].size.width != b[i].size.width || a[i].size.height != b[i].size.height)
        return false;
    return true;
  };
  if (!sameRects(before.screens, after.screens) || before.whole != after.whole) return {all};
  std::vector<Rect> damage;
  const auto add = [&](Rect r) {
    const auto kept = wholeWithin(r, all);
    if (!kept) return;
    for (const Rect& d : damage)
      if (d.origin.x == kept->origin.x && d.origin.y == kept->origin.y &&
          d.size.width == kept->size.width && d.size.height == kept->size.height)
        return;
    damage.push_back(*kept);
  };
  if (before.menuBars != after.menuBars)
    for (const Rect& s : after.screens) add({s.origin, {s.size.width, kMenuBarHeight}});
  // Both reaches are needed: the old one wipes a Dock that has shrunk, the new one gives room to a
  // Dock that has grown.
  if (before.dock != after.dock)
    for (const auto& reach : {before.dockReach, after.dockReach})
      if (reach) add(*reach);
  // Presence is compared first. Past that test a set before.pointer means after.pointer is set
  // too, so both can be read.
  const bool pointerMoved = before.pointer.has_value() != after.pointer.has_value() ||
                            (before.pointer && (before.pointer->x != after.pointer->x ||
                                                before.pointer->y != after.pointer->y));
  if (pointerMoved) {
    // The old place is repainted to wipe the arrow and the new one to draw it. A tip at 100.5, 50
    // damages 98 to 115 across and 48 to 71 down.
    for (const auto& p : {before.pointer, after.pointer})
      if (p)
        add({{p->x + kPointerReach.origin.x, p->y + kPointerReach.origin.y}, kPointerReach.size});
  }
  // The windows both have, in the order each draws them: one drawn in another place among the
  // others is damaged where it is.
  std::vector<std::uint64_t> orderBefore, orderAfter;
  for (const auto& w : before.windows) {
    const auto found = std::find_if(after.windows.begin(), after.windows.end(),
                                    [&](const auto& a) { return a.handle == w.handle; });
    if (found == after.windows.end()) {
      add(w.reach);  // gone
      continue;
    }
    // Windows that are gone never get here, and the loop below skips new ones, so both order lists
    // hold the same handles and have the same length.
    orderBefore.push_back(w.handle);
    if (found->look != w.look) {
      add(w.reach);
      add(found->reach);
    } else if (found->bar != w.bar) {
      // Reached only when the looks are equal, and with them the frames, so one strip serves for
      // before and after.
      add(found->titleBar);
    }
  }
  for (const auto& w : after.windows) {
    const bool known = std::any_of(before.windows.begin(), before.windows.end(),
                                   [&](const auto& b) { return b.handle == w.handle; });
    if (!known) {
      add(w.reach);  // new
      continue;
    }
    orderAfter.push_back(w.handle);
  }
  // Compares place by place. From A, B, C to B, A, C the first two places differ, so B and A are
  // repainted and C is left alone.
  for (std::size_t i = 0; i < orderAfter.size(); ++i) {
    if (orderAfter[i] == orderBefore[i]) continue;
    for (const auto& w : after.windows)
      if (w.handle == orderAfter[i]) add(w.reach);
  }
  return damage;
}

}  // namespace vespane::picture
