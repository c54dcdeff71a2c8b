/*
 * Works out where the Dock's plate, icons and tiles lie on a screen and paints them there.
 * Painting and the reach of a change both start from dockLayout, so what is drawn and what is
 * redrawn agree. The layout settles one scale for the whole Dock; the icon and tile painters get
 * it back from the width of the slot they are handed, and paintDock from the plate's height. Slots
 * match the Dock's icons and tiles by index.
 */
#include "picture/DockPainter.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace vespane::picture {

namespace {

// At full size, as a Mac draws a Dock of 48-point icons.
constexpr double kIcon = 48;
constexpr double kGap = 4;         // between two icons
constexpr double kSide = 8;        // from the plate's ends to the first and last icon
constexpr double kAbove = 5;       // from the plate's top to the icons' tops
constexpr double kBelow = 11;      // from the icons' bottoms to the plate's bottom: the dots' room
constexpr double kDivider = 17;    // the room the divider before the tiles takes
constexpr double kFromEdge = 4;    // from the screen's bottom edge to the plate
constexpr double kScreenSide = 8;  // the least room the plate leaves at the screen's sides
constexpr double kShadow = 24;

// Eight hues a person can tell apart, picked by the label so that an icon keeps its colour from
// one picture to the next.
constexpr Colour kHues[] = {{0.2, 0.52, 0.96},  {0.2, 0.74, 0.4},  {0.98, 0.58, 0.16},
                            {0.62, 0.36, 0.86}, {0.94, 0.3, 0.33}, {0.16, 0.68, 0.74},
                            {0.45, 0.47, 0.52}, {0.93, 0.36, 0.62}};

// Hashes the label's bytes, so the hue depends on nothing but the label; reordering the table
// recolours the icons. Unsigned arithmetic wraps on overflow, as the hash needs.
Colour hueOf(const std::string& label) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : label) h = (h ^ c) * 16777619u;
  // The remainder by eight keeps just the lowest three bits, which the multiplication never mixes
  // with higher ones; folding the upper bits in lets whole characters count.
  return kHues[(h ^ (h >> 15)) % std::size(kHues)];
}

// Moves each channel the share `by` of its way to white and keeps the alpha: 0.2 by 0.25 gives
// 0.4.
Colour lighter(Colour c, double by) {
  return {c.r + (1 - c.r) * by, c.g + (1 - c.g) * by, c.b + (1 - c.b) * by, c.a};
}

// The label's first character, a capital when it is an ASCII letter.
std::string initial(const std::string& label) {
  if (label.empty()) return "?";
  std::size_t length = 1;
  // UTF-8 continuation bytes look like 10xxxxxx; taking them along keeps a character such as "é"
  // (two bytes) whole.
  while (length < label.size() && (static_cast<unsigned char>(label[length]) & 0xC0) == 0x80)
    ++length;
  std::string first = label.substr(0, length);
  if (length == 1) first[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(first[0])));
  return first;
}

// Negative distances grow the rectangle, as dockReach needs; a size too small for the inset stops
// at zero.
Rect inset(Rect r, double dx, double dy) {
  return {{r.origin.x + dx, r.origin.y + dy},
          {std::max(0.0, r.size.width - 2 * dx), std::max(0.0, r.size.height - 2 * dy)}};
}

void paintIcon(Canvas& canvas, Rect slot, const std::string& label) {
  // Every measure below is for a 48-point slot; a tile's 18-point badge gives 0.375, so its letter
  // is 8.25 points high.
  const double k = slot.size.width / kIcon;
  const Rect square = inset(slot, 2 * k, 2 * k);
  const Colour hue = hueOf(label);
  canvas.fillRoundedGradient(square, 10 * k, lighter(hue, 0.25), hue);
  canvas.strokeRounded(square, 10 * k, {0, 0, 0, 0.15}, 0.5);
  const std::string letter = initial(label);
  const Font font{22 * k, true};
  const Size t = canvas.measure(letter, font);
  canvas.text(letter, font,
              {square.origin.x + (square.size.width - t.width) / 2,
               square.origin.y + (square.size.height - t.height) / 2},
              {1, 1, 1});
}

// A minimized window as a Mac shows it: the window in small, its application's icon at its
// corner.
void paintTile(Canvas& canvas, Rect slot, const std::string& title, const std::string& appLabel) {
  const double k = slot.size.width / kIcon;
  const Rect window = inset(slot, 1 * k, 6 * k);
  canvas.fillRounded(window, 3 * k, colours::contentBackground);
  canvas.strokeRounded(window, 3 * k, {0, 0, 0, 0.25}, 0.5);
  const Rect bar{window.origin, {window.size.width, 8 * k}};
  canvas.save();
  canvas.clip(bar);
  // Drawn 3 points taller than the bar and clipped to it, so the top corners are round and the
  // lower edge is straight.
  canvas.fillRounded({bar.origin, {bar.size.width, bar.size.height + 3 * k}}, 3 * k,
                     colours::titleBar);
  canvas.restore();
  const Colour lights[] = {colours::closeRed, colours::minimizeYellow, colours::zoomGreen};
  for (int i = 0; i < 3; ++i)
    canvas.fillCircle({bar.origin.x + (4 + 4 * i) * k, bar.origin.y + 4 * k}, 1.4 * k, lights[i]);
  const Font font{7 * k, false};
  const Rect body = inset({{window.origin.x, bar.origin.y + bar.size.height},
                           {window.size.width, window.size.height - bar.size.height}},
                          2 * k, 1 * k);
  canvas.save();
  canvas.clip(body);
  const Size t = canvas.measure(title, font);
  // A title wider than the body starts at its left edge and is cut at the right by the clip, which
  // must end before the badge is painted.
  canvas.text(
      title, font,
      {body.origin.x + std::max(0.0, (body.size.width - t.width) / 2), body.origin.y + 2 * k},
      colours::label);
  canvas.restore();
  const double badge = 18 * k;
  paintIcon(canvas,
            {{slot.origin.x + slot.size.width - badge, slot.origin.y + slot.size.height - badge},
             {badge, badge}},
            appLabel);
}

}  // namespace

std::string dockLabel(const desktop::DockIcon& icon) {
  if (icon.name && !icon.name->empty()) return *icon.name;
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0: the whole path is taken.
  // "/Applications/Notes.app" becomes "Notes"; a path ending in a slash leaves nothing and falls
  // through to the identifier.
  std::string file = icon.path.substr(icon.path.find_last_of('/') + 1);
  if (file.size() > 4 && file.ends_with(".app")) file.resize(file.size() - 4);
  if (!file.empty()) return file;
  return icon.bundleID.value_or("");
}

DockLayout dockLayout(const desktop::Dock& dock, Rect screen) {
  DockLayout layout;
  const auto icons = static_cast<double>(dock.icons.size());
  const auto tiles = static_cast<double>(dock.tiles.size());
  if (icons + tiles == 0) return layout;
  // The usual gap after the last icon already counts towards the divider's 17 points, so 13 are
  // added, and only when both groups exist.
  const double divider = icons > 0 && tiles > 0 ? kDivider - kGap : 0;
  const double full = 2 * kSide + (icons + tiles) * kIcon + (icons + tiles - 1) * kGap + divider;
  // Never enlarges. Thirty icons need 1572 points; a screen 1280 wide offers 1264, so everything
  // shrinks to about 0.80.
  const double k = std::min(1.0, std::max(0.0, screen.size.width - 2 * kScreenSide) / full);
  const double height = (kAbove + kIcon + kBelow) * k;
  layout.frame = {{screen.origin.x + (screen.size.width - full * k) / 2,
                   screen.origin.y + screen.size.height - kFromEdge * k - height},
                  {full * k, height}};
  double x = layout.frame.origin.x + kSide * k;
  const double y = layout.frame.origin.y + kAbove * k;
  for (std::size_t i = 0; i < dock.icons.size(); ++i, x += (kIcon + kGap) * k)
    layout.icons.push_back({{x, y}, {kIcon * k, kIcon * k}});
  x += divider * k;
  for (std::size_t i = 0; i < dock.tiles.size(); ++i, x += (kIcon + kGap) * k)
    layout.tiles.push_back({{x, y}, {kIcon * k, kIcon * k}});
  return layout;
}

std::optional<Rect> dockReach(const desktop::Dock& dock, Rect screen) {
  const DockLayout layout = dockLayout(dock, screen);
  if (layout.frame.size.width <= 0) return std::nullopt;
  // The shadow's margin stays 24 points on each side, however far the Dock has shrunk.
  return inset(layout.frame, -kShadow, -kShadow);
}

void paintDock(Canvas& canvas, const desktop::Dock& dock, Rect screen) {
  const DockLayout layout = dockLayout(dock, screen);
  if (layout.frame.size.width <= 0) return;
  // The plate's height is 64 points at full size, so this recovers the layout's scale.
  const double k = layout.frame.size.height / (kAbove + kIcon + kBelow);
  const double radius = 16 * k;
  canvas.shadow(layout.frame, radius, 10, 0.18);
  canvas.fillRounded(layout.frame, radius, {0.97, 0.97, 0.98, 0.55});
  canvas.strokeRounded(layout.frame, radius, {1, 1, 1, 0.6}, 0.5);
  // Marked before its icons and tiles: HitMap::at searches from the last mark back, so a part wins
  // over the plate beneath it.
  canvas.mark("dock", layout.frame);
  for (std::size_t i = 0; i < dock.icons.size(); ++i) {
    const Rect slot = layout.icons[i];
    paintIcon(canvas, slot, dockLabel(dock.icons[i]));
    // An application that has ended keeps its icon, without the dot.
    if (dock.icons[i].running)
      canvas.fillCircle(
          {slot.origin.x + slot.size.width / 2, slot.origin.y + slot.size.height + kBelow * k / 2},
          2 * k, {0, 0, 0, 0.7});
    canvas.mark("dock-icon:" + std::to_string(i), slot);
  }
  if (!dock.icons.empty() && !dock.tiles.empty()) {
    // The first tile starts 17 points after the last icon's end, so half of that back is the
    // middle.
    const double x = layout.tiles.front().origin.x - kDivider * k / 2;
    canvas.line({x, layout.frame.origin.y + 8 * k},
                {x, layout.frame.origin.y + layout.frame.size.height - 8 * k}, {0, 0, 0, 0.2}, 1);
  }
  for (std::size_t i = 0; i < dock.tiles.size(); ++i) {
    const desktop::DockTile& tile = dock.tiles[i];
    const auto icon = std::find_if(dock.icons.begin(), dock.icons.end(),
                                   [&](const desktop::DockIcon& d) { return d.app == tile.app; });
    // A tile whose application has no icon here gets an empty label, and its badge shows "?".
    paintTile(canvas, layout.tiles[i], tile.title,
              icon == dock.icons.end() ? std::string() : dockLabel(*icon));
    canvas.mark("dock-tile:" + std::to_string(i), layout.tiles[i]);
  }
}

}  // namespace vespane::picture
