/*
 * Paints a whole desktop, from the wallpaper at the back to the pointer at the front, and records
 * marks for where the pieces landed. paintScene sets the order, since later pieces cover earlier
 * ones, and hands each window, bar and menu to a helper of its own. The helpers share one Cairo
 * context, so each has to give back the clip, colours and line settings it changes. The title bar
 * height used for painting also decides, through revealsTitleBar, when a full-screen window shows
 * its bar. Wallpapers are the one thing kept from one drawing to the next.
 */
#include "picture/DesktopPainter.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "picture/AlertPainter.hpp"
#include "picture/CairoPtr.hpp"
#include "picture/DockPainter.hpp"
#include "picture/PanelPainter.hpp"
#include "picture/ViewPainter.hpp"

namespace vespane::picture {

namespace {

using desktop::ShownWindow;

constexpr Colour kWallpaperTop{0.23, 0.36, 0.63};
constexpr Colour kWallpaperBottom{0.61, 0.42, 0.66};
constexpr double kTitleBarHeight = 28;
constexpr double kWindowRadius = 10;
constexpr double kLightRadius = 6;
constexpr Font kTitleFont{13, true};
constexpr Font kMenuFont{13, false};
constexpr Font kMenuBarFont{13, false};
constexpr Font kMenuBarBoldFont{13, true};
constexpr double kMenuRowHeight = 22;
constexpr double kMenuSeparatorHeight = 11;
constexpr double kMenuPadding = 5;
constexpr double kMenuCheckColumn = 22;

// Shared edges count as covered, so a window with exactly the screen's frame covers it.
bool covers(Rect a, Rect b) {
  return a.origin.x <= b.origin.x && a.origin.y <= b.origin.y &&
         a.origin.x + a.size.width >= b.origin.x + b.size.width &&
         a.origin.y + a.size.height >= b.origin.y + b.size.height;
}

// A screen whose current Space belongs to a full-screen window: the bar hides there.
bool showsFullScreen(const Scene& scene, Rect screen) {
  // Being full-screen is not enough: the frame has to cover this very screen, so a full-screen
  // window on one display leaves the bars of the others showing.
  for (const auto& w : scene.windows)
    if (w.window.fullscreen && covers(w.window.frame, screen)) return true;
  return false;
}

// The rim is 0.5 wide and centred 0.25 inside the light's edge, so its outer side ends exactly at
// the radius of 6.
void paintTrafficLight(Canvas& canvas, Point centre, Colour fill) {
  canvas.fillCircle(centre, kLightRadius, fill);
  cairo_t* cr = canvas.cairo();
  cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
  cairo_set_line_width(cr, 0.5);
  // Starts the circle afresh; otherwise Cairo would join any current point to the arc's start with
  // a line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, centre.x, centre.y, kLightRadius - 0.25, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
}

// Takes one of two routes: a full-screen window with its bar hidden gives its content the entire
// frame, any other window gets a bar with the content below it. On both routes a translucent
// window is painted into a group, and the save and restore pairs have to close before that group
// is laid down.
void paintWindow(Canvas& canvas, const Scene& scene, const WindowLook& look) {
  const Rect f = look.window.frame;
  const bool full = look.window.fullscreen;
  // A full-screen window's title bar hides until the pointer comes to rest at its top.
  const auto reveals = [&](const std::optional<Point>& p) { return p && revealsTitleBar(f, *p); };
  if (full && !reveals(scene.pointer) && !reveals(scene.resting)) {
    if (look.window.alpha < 1) canvas.beginGroup();
    canvas.save();
    canvas.fillRect(f, look.isProgram ? colours::windowBackground : colours::contentBackground);
    canvas.clip(f);
    if (look.content) paintView(canvas, *look.content, f, scene.appIconFile, look.listScroll);
    if (look.window.sheet) paintSheet(canvas, look.window.title, *look.window.sheet);
    canvas.restore();
    if (look.window.alpha < 1) canvas.paintGroup(look.window.alpha);
    canvas.mark("window:" + std::to_string(look.window.handle), f);
    return;
  }
  const double radius = full ? 0 : kWindowRadius;
  const bool translucent = look.window.alpha < 1;
  if (translucent) canvas.beginGroup();
  // The shadow reaches past the frame, so it has to come before the clip below.
  if (!full) canvas.shadow(f, radius, 10, 0.22);
  canvas.save();
  canvas.fillRounded(f, radius,
                     look.isProgram ? colours::windowBackground : colours::contentBackground);
  canvas.clip(f);
  const Rect titleBar{f.origin, {f.size.width, kTitleBarHeight}};
  // The gradient shape is made taller than the bar by one radius, so that its rounded lower
  // corners fall below the bar. With a radius of 10 it is 38 high; the fill that follows covers
  // points 28 to 38 with the body's colour, leaving the bar a straight lower edge. With a radius
  // of 0 that fill has no height.
  canvas.fillRoundedGradient(
      {titleBar.origin, {titleBar.size.width, titleBar.size.height + radius}}, radius,
      {0.93, 0.93, 0.93}, colours::titleBar);
  if (look.isProgram)
    canvas.fillRect({{f.origin.x, f.origin.y + kTitleBarHeight}, {f.size.width, radius}},
                    colours::windowBackground);
  else
    canvas.fillRect({{f.origin.x, f.origin.y + kTitleBarHeight}, {f.size.width, radius}},
                    colours::contentBackground);
  // A line one point wide centred at 27.5 fills exactly the bar's last row, 27 to 28.
  canvas.line({f.origin.x, f.origin.y + kTitleBarHeight - 0.5},
              {f.origin.x + f.size.width, f.origin.y + kTitleBarHeight - 0.5}, {0, 0, 0, 0.12});
  // Behind the key window the lights go grey: the colour tells a person where keys go.
  // A button its style does not allow stays grey too (a dialog's or a palette's minimize and
  // zoom, a full-screen window's minimize, a close button under a sheet).
  const bool lit = look.active;
  const ShownWindow& w = look.window;
  paintTrafficLight(
      canvas, look.close,
      w.hasCloseButton && w.closeEnabled && lit ? colours::closeRed : colours::buttonOff);
  paintTrafficLight(canvas, look.minimize,
                    w.minimizeEnabled && lit ? colours::minimizeYellow : colours::buttonOff);
  paintTrafficLight(canvas, look.zoom,
                    w.zoomEnabled && lit ? colours::zoomGreen : colours::buttonOff);

  // The title is centred in its span and cut where the span ends.
  const Rect span{{f.origin.x + 70, f.origin.y + 6}, {std::max(0.0, f.size.width - 140), 16}};
  canvas.save();
  canvas.clip(span);
  const Size t = canvas.measure(look.window.title, kTitleFont);
  canvas.text(look.window.title, kTitleFont,
              {span.origin.x + std::max(0.0, (span.size.width - t.width) / 2),
               span.origin.y + (span.size.height - t.height) / 2},
              look.active ? colours::label : colours::disabledText);
  canvas.restore();

  // The content starts under the bar, and its height is held at zero for a window shorter than the
  // bar.
  if (look.content) {
    paintView(canvas, *look.content,
              {{f.origin.x, f.origin.y + kTitleBarHeight},
               {f.size.width, std::max(0.0, f.size.height - kTitleBarHeight)}},
              scene.appIconFile, look.listScroll);
  }
  // Comes after the content so that the sheet lies over it, still within the frame's clip.
  if (look.window.sheet) paintSheet(canvas, look.window.title, *look.window.sheet);
  canvas.restore();
  // Waits for the restore, because the clip would cut off the half of the outline that lies
  // outside the frame.
  if (!full) canvas.strokeRounded(f, radius, {0, 0, 0, 0.18}, 0.5);
  // Laying the group down last fades shadow, body and outline as one; fading them singly would let
  // the lower layers show through the upper ones.
  if (translucent) canvas.paintGroup(look.window.alpha);
  canvas.mark("window:" + std::to_string(look.window.handle), f);
}

// The Apple menu's glyph: an apple with its bite and leaf, drawn so as not to need the system's
// private-use character.
void paintAppleMenu(Canvas& canvas, Rect r) {
  // The body is two overlapping discs set to either side of the centre. For the 14 by 16 box the
  // menu bar passes, rad is 5.88, each disc has a radius of about 4.2 and sits about 2.2 from the
  // middle.
  cairo_t* cr = canvas.cairo();
  const double cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height * 0.62;
  const double rad = r.size.width * 0.42;
  canvas.save();
  cairo_set_source_rgba(cr, colours::label.r, colours::label.g, colours::label.b, colours::label.a);
  cairo_new_path(cr);
  cairo_arc(cr, cx - rad * 0.38, cy, rad * 0.72, 0, 2 * std::numbers::pi);
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx + rad * 0.38, cy, rad * 0.72, 0, 2 * std::numbers::pi);
  // Under the winding rule the overlap of the two discs is filled as well; the even-odd rule would
  // leave a hole there.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  // The bite.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  canvas.restore();
  // The bite is painted over the apple, not cut out of it, in the same red, green and blue as the
  // menu bar's fill. The two have to be changed together.
  canvas.fillCircle({cx + rad * 1.05, cy - rad * 0.1}, rad * 0.35, {0.96, 0.96, 0.97});
  canvas.save();
  // The restore above dropped the label colour, so it is set again for the leaf.
  cairo_set_source_rgba(cr, colours::label.r, colours::label.g, colours::label.b, colours::label.a);
  // The leaf is two curves, one out to the tip and one back to the starting point, which closes
  // the shape.
  cairo_move_to(cr, cx, cy - rad * 0.65);
  cairo_curve_to(cr, cx, cy - rad * 1.3, cx + rad * 0.5, cy - rad * 1.5, cx + rad * 0.7,
                 cy - rad * 1.55);
  cairo_curve_to(cr, cx + rad * 0.7, cy - rad * 1.0, cx + rad * 0.2, cy - rad * 0.7, cx,
                 cy - rad * 0.65);
  cairo_fill(cr);
  canvas.restore();
}

// The pointer: macOS's black arrow with its white rim, its tip at `tip`.
void paintPointer(Canvas& canvas, Point tip) {
  // The outline spans 11.5 by 18.5 points from the tip, and the rim adds 0.6 around it. The
  // pointer's reach in Damage.cpp has to contain all of this, or a moved pointer leaves traces.
  cairo_t* cr = canvas.cairo();
  canvas.save();
  cairo_new_path(cr);
  cairo_move_to(cr, tip.x, tip.y);
  cairo_line_to(cr, tip.x, tip.y + 16);
  cairo_line_to(cr, tip.x + 4, tip.y + 12.5);
  cairo_line_to(cr, tip.x + 7, tip.y + 18.5);
  cairo_line_to(cr, tip.x + 9.5, tip.y + 17.5);
  cairo_line_to(cr, tip.x + 6.5, tip.y + 11.5);
  cairo_line_to(cr, tip.x + 11.5, tip.y + 11.5);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Preserving the path lets the stroke below put the white rim on the same outline, over the
  // black.
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  canvas.restore();
  canvas.mark("pointer", {tip, {12, 19}});
}

// The status item's frame in a bar on `screen`: at the right end, as the newest item.
Rect statusItemFrame(Canvas& canvas, const StatusItemLook& item, Rect screen) {
  // The extra width is the padding on both sides: 8 each for a title, 4 each for an image,
  // matching the offsets in paintMenuBar. On a screen 1440 wide starting at 0, an image 18 wide
  // gives a frame 26 wide at 1400. paintStatusMenu uses the same frame, which keeps the menu under
  // its item.
  const double width = item.imageFile.empty() ? canvas.measure(item.title, kMenuBarFont).width + 16
                                              : item.imageSize.width + 8;
  return {{screen.origin.x + screen.size.width - 14 - width, screen.origin.y},
          {width, kMenuBarHeight}};
}

// Each screen's bar looks alike, but only the first records marks, so that a mark's name stands
// for one place.
void paintMenuBar(Canvas& canvas, const Scene& scene, Rect screen, bool isFirst) {
  const Rect bar{screen.origin, {screen.size.width, kMenuBarHeight}};
  canvas.fillRect(bar, {0.96, 0.96, 0.97, 0.78});
  canvas.line({bar.origin.x, bar.origin.y + kMenuBarHeight - 0.5},
              {bar.origin.x + bar.size.width, bar.origin.y + kMenuBarHeight - 0.5},
              {0, 0, 0, 0.08});
  const Rect apple{{bar.origin.x + 14, bar.origin.y + 4}, {14, 16}};
  paintAppleMenu(canvas, apple);
  if (isFirst) canvas.mark("apple-menu", apple);
  if (scene.frontName) {
    const Size t = canvas.measure(*scene.frontName, kMenuBarBoldFont);
    const Rect ink = canvas.text(
        *scene.frontName, kMenuBarBoldFont,
        {apple.origin.x + apple.size.width + 16, bar.origin.y + (kMenuBarHeight - t.height) / 2},
        colours::label);
    if (isFirst) canvas.mark("menu-bar-app", ink);
  }
  if (!scene.statusItem) return;
  const StatusItemLook& item = *scene.statusItem;
  const Rect frame = statusItemFrame(canvas, item, screen);
  // The highlight of an open menu goes down before the image or title, which are then drawn on top
  // of it.
  if (isFirst && scene.moment.statusMenu)
    canvas.fillRounded({{frame.origin.x, frame.origin.y + 2}, {frame.size.width, 20}}, 4,
                       {0, 0, 0, 0.12});
  const Rect image{
      {frame.origin.x + 4, frame.origin.y + (kMenuBarHeight - item.imageSize.height) / 2},
      item.imageSize};
  // A template image is drawn in the bar's text colour, whatever its own colours.
  if (item.imageFile.empty() ||
      !canvas.image(item.imageFile, image,
                    item.isTemplate ? std::optional<Colour>(colours::label) : std::nullopt)) {
    // The title stands in both when no image file is named and when the file cannot be read.
    const Size t = canvas.measure(item.title, kMenuBarFont);
    canvas.text(item.title, kMenuBarFont,
                {frame.origin.x + 8, frame.origin.y + (kMenuBarHeight - t.height) / 2},
                colours::label);
  }
  if (isFirst) canvas.mark("status-item", frame);
}

// Gives the shortcut as shown at a row's right end: the modifier signs in a fixed order, then the
// key. A row without a key gives an empty text even if its mask is set.
std::string keyEquivalentText(const desktop::MenuRow& row) {
  if (row.keyEquivalent.empty()) return {};
  std::string text;
  if (row.modifierMask & kModifierControl) text += "\u2303";
  if (row.modifierMask & kModifierOption) text += "\u2325";
  if (row.modifierMask & kModifierShift) text += "\u21E7";
  if (row.modifierMask & kModifierCommand) text += "\u2318";
  std::string key = row.keyEquivalent;
  // Only a key of one byte is raised, so "q" with command shows as the command sign and Q; longer
  // texts stay as they are. The cast keeps toupper from getting a negative value.
  if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
  return text + key;
}

// Goes through the rows twice, first to find the menu's size and then to draw them. Both passes
// have to step by the same row and separator heights, or the rows drift out of the frame.
void paintStatusMenu(Canvas& canvas, const Scene& scene, const std::vector<desktop::MenuRow>& rows,
                     Rect screen) {
  if (!scene.statusItem) return;
  const Rect item = statusItemFrame(canvas, *scene.statusItem, screen);
  double titles = 0, keys = 0, height = 2 * kMenuPadding;
  for (const auto& row : rows) {
    height += row.separator ? kMenuSeparatorHeight : kMenuRowHeight;
    if (row.separator) continue;
    titles = std::max(titles, canvas.measure(row.title, kMenuFont).width);
    // A submenu's arrow takes 12 points in the shortcut column, so that column has a width even
    // when no row has a key.
    keys = std::max(keys, canvas.measure(keyEquivalentText(row), kMenuFont).width +
                              (row.submenu.empty() ? 0 : 12));
  }
  // Titles 120 wide and shortcuts 30 wide give 22 + 120 + 28 + 30 + 20 = 220. Without shortcuts
  // the same titles need 162, and the minimum of 180 applies.
  const double width = std::max(180.0, kMenuCheckColumn + titles + (keys > 0 ? 28 + keys : 0) + 20);
  // Lines up with the item's left edge unless that would run off the screen. On a screen 1440
  // wide, a 220 wide menu under an item at 1400 moves left to 1216, keeping 4 points free.
  double x = std::min(item.origin.x, screen.origin.x + screen.size.width - width - 4);
  const Rect menu{{x, screen.origin.y + kMenuBarHeight + 1}, {width, height}};
  canvas.shadow(menu, 7, 10, 0.25);
  canvas.fillRounded(menu, 7, {0.95, 0.95, 0.95, 0.98});
  canvas.strokeRounded(menu, 7, {0, 0, 0, 0.15}, 0.5);
  canvas.mark("status-menu", menu);

  double y = menu.origin.y + kMenuPadding;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    if (row.separator) {
      canvas.line({x + 10, y + kMenuSeparatorHeight / 2},
                  {x + width - 10, y + kMenuSeparatorHeight / 2}, {0, 0, 0, 0.12});
      y += kMenuSeparatorHeight;
      continue;
    }
    const Rect frame{{x + kMenuPadding, y}, {width - 2 * kMenuPadding, kMenuRowHeight}};
    const Colour ink = row.enabled && !row.grey ? colours::label : colours::disabledText;
    const Size t = canvas.measure(row.title, kMenuFont);
    const Rect drawn = canvas.text(
        row.title, kMenuFont, {x + kMenuCheckColumn, y + (kMenuRowHeight - t.height) / 2}, ink);
    // The other states draw no tick. The tick takes the title's ink, so it is dimmed along with a
    // greyed row.
    if (row.state == ControlState::on) {
      cairo_t* cr = canvas.cairo();
      canvas.save();
      cairo_set_source_rgba(cr, ink.r, ink.g, ink.b, ink.a);
      cairo_set_line_width(cr, 1.6);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_move_to(cr, x + 9, y + 11.5);
      cairo_line_to(cr, x + 12, y + 14.5);
      cairo_line_to(cr, x + 17, y + 7.5);
      cairo_stroke(cr);
      canvas.restore();
    }
    const std::string key = keyEquivalentText(row);
    // The right end moves 12 points left when there is a submenu arrow, so that the shortcut ends
    // before it.
    double right = x + width - 12;
    if (!row.submenu.empty()) {
      canvas.line({right - 6, y + 7}, {right - 2, y + 11}, ink, 1.4);
      canvas.line({right - 2, y + 11}, {right - 6, y + 15}, ink, 1.4);
      right -= 12;
    }
    if (!key.empty()) {
      const Size k = canvas.measure(key, kMenuFont);
      canvas.text(key, kMenuFont, {right - k.width, y + (kMenuRowHeight - k.height) / 2},
                  row.enabled ? colours::secondaryLabel : colours::disabledText);
    }
    // The number is the row's place in the list with separators counted: for a row, a separator
    // and a row the marks are 0 and 2.
    canvas.mark("menu-row:" + std::to_string(i), frame);
    canvas.mark("menu-text:" + std::to_string(i), drawn);
    y += kMenuRowHeight;
  }
}

}  // namespace

// The left and top edges belong to the bar, the right and bottom ones do not: with the frame's top
// at 0, 27.9 reveals it and 28 does not. Damage.cpp asks the same question, so what is painted and
// what is repainted agree.
bool revealsTitleBar(Rect frame, Point p) {
  return p.x >= frame.origin.x && p.x < frame.origin.x + frame.size.width &&
         p.y >= frame.origin.y && p.y < frame.origin.y + kTitleBarHeight;
}

// Blends the two wallpaper colours by how far down the screen the point lies. Halfway gives a red
// of 0.42; points above or below the screen take the nearer end's colour, and a screen of no
// height takes the top one.
Colour wallpaperAt(Rect screen, Point p) {
  const double t = screen.size.height > 0
                       ? std::clamp((p.y - screen.origin.y) / screen.size.height, 0.0, 1.0)
                       : 0;
  return {kWallpaperTop.r + (kWallpaperBottom.r - kWallpaperTop.r) * t,
          kWallpaperTop.g + (kWallpaperBottom.g - kWallpaperTop.g) * t,
          kWallpaperTop.b + (kWallpaperBottom.b - kWallpaperTop.b) * t};
}

namespace {

// A screen's desktop picture. On a raster it is made once per size and copied: a gradient
// computed pixel by pixel over two screens was a good part of a whole redraw.
void paintWallpaper(Canvas& canvas, Rect screen) {
  const Colour top = wallpaperAt(screen, screen.origin);
  const Colour bottom =
      wallpaperAt(screen, {screen.origin.x, screen.origin.y + screen.size.height});
  cairo_t* cr = canvas.cairo();
  // Asks for the group's target, so that inside a group the test is about the surface really being
  // drawn on. Anything but an image surface gets the gradient itself.
  if (cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) {
    canvas.fillRoundedGradient(screen, 0, top, bottom);
    return;
  }
  // Rounded up so that the kept picture also covers a last, partial point.
  const int width = static_cast<int>(std::ceil(screen.size.width));
  const int height = static_cast<int>(std::ceil(screen.size.height));
  // The size is enough as a key because the gradient depends on the place within the screen, not
  // on the screen's origin; two screens of one size share a picture. Each thread has its own list.
  thread_local std::vector<std::pair<std::pair<int, int>, SurfacePtr>> kept;
  cairo_surface_t* picture = nullptr;
  for (const auto& [size, made] : kept)
    if (size == std::pair{width, height}) picture = made.get();
  if (!picture) {
    // Holds four sizes at most: a fifth empties the list before its picture is made.
    if (kept.size() >= 4) kept.clear();
    SurfacePtr made(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    const ContextPtr paint(cairo_create(made.get()));
    // Painted at 0, 0 so that the picture can be placed on any screen, and without a marks list,
    // as nothing is recorded here.
    Canvas(paint.get(), nullptr).fillRoundedGradient({{0, 0}, screen.size}, 0, top, bottom);
    cairo_surface_flush(made.get());
    // The plain pointer is taken before the owner moves into the list, which from then on keeps
    // the surface alive.
    picture = made.get();
    kept.emplace_back(std::pair{width, height}, std::move(made));
  }
  canvas.save();
  // Copies the pixels outright instead of blending; the picture has no alpha, so nothing beneath
  // could show. The restore brings the old operator back for what follows.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, picture, screen.origin.x, screen.origin.y);
  cairo_rectangle(cr, screen.origin.x, screen.origin.y, screen.size.width, screen.size.height);
  cairo_fill(cr);
  canvas.restore();
}

}  // namespace

// Windows come back to front, then the menu bars, the Dock and whatever is open on the first
// screen, and the pointer last, above everything.
void paintScene(Canvas& canvas, const Scene& scene) {
  for (const Rect& screen : scene.screens) paintWallpaper(canvas, screen);
  // Nothing shows outside the screens, however far a window reaches.
  cairo_t* cr = canvas.cairo();
  canvas.save();
  for (const Rect& s : scene.screens)
    cairo_rectangle(cr, s.origin.x, s.origin.y, s.size.width, s.size.height);
  // Cairo intersects this with the clip already in force, so a caller's narrower clip still holds.
  cairo_clip(cr);

  for (const auto& window : scene.windows) paintWindow(canvas, scene, window);
  for (std::size_t i = 0; i < scene.screens.size(); ++i) {
    const bool first = i == 0;
    // The person reaching for the status item brings the hidden bar back.
    if (!showsFullScreen(scene, scene.screens[i]) || (first && scene.moment.statusMenu))
      paintMenuBar(canvas, scene, scene.screens[i], first);
  }
  if (!scene.screens.empty()) {
    // The first screen is the main one: the Dock, the open menu, the alert and the panel are
    // painted there alone. On a screen 900 high the alert is placed 180 points down and the panel
    // 108.
    const Rect main = scene.screens.front();
    paintDock(canvas, scene.dock, main);
    if (scene.moment.statusMenu) paintStatusMenu(canvas, scene, *scene.moment.statusMenu, main);
    if (scene.moment.alert)
      paintAlert(canvas, *scene.moment.alert, main, main.origin.y + main.size.height * 0.2,
                 scene.appIconFile);
    if (scene.moment.openPanel)
      paintOpenPanel(canvas, *scene.moment.openPanel, main,
                     main.origin.y + main.size.height * 0.12);
  }
  if (scene.pointer) paintPointer(canvas, *scene.pointer);
  canvas.restore();
}

}  // namespace vespane::picture
