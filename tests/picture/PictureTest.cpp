// Pictures of the simulated Mac, checked at points the world knows: never against a whole
// golden image, so a change of look elsewhere does not break them.

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>

#include "desktop/appkit/AppKitWorld.hpp"
#include "desktop/appkit/ViewInteraction.hpp"
#include "host/FileContent.hpp"
#include "picture/DesktopPainter.hpp"
#include "picture/HitMap.hpp"
#include "picture/Picture.hpp"
#include "picture/Scene.hpp"
#include "scenario/Demo.hpp"
#include "scenario/Parser.hpp"
#include "scenario/Runner.hpp"
#include "tests/support/TempDir.hpp"

namespace vespane::picture {
namespace {

namespace fs = std::filesystem;

// A world built by scenario lines, with the program's resources at hand.
class World {
 public:
  // Builds the world at once. A script that does not parse leaves a runner with nothing played; a
  // command that fails is reported and the ones after it are still played. The caller's other
  // options are kept, but the output and the resources are set here.
  explicit World(const std::string& script, scenario::RunOptions options = {}) : script_(script) {
    options.out = &transcript_;
    options.resources = VESPANE_BUNDLE_DIR;
    runner_ = std::make_unique<scenario::Runner>(options);
    auto parsed = scenario::parseScenario("world.vsc", script);
    if (auto error = std::get_if<scenario::ParseError>(&parsed)) {
      ADD_FAILURE() << error->text();
      return;
    }
    for (const auto& command : std::get<scenario::Scenario>(parsed).commands)
      if (auto failure = runner_->play(command)) ADD_FAILURE() << failure->text;
  }

  // A reference into the runner, good for as long as this World lives.
  desktop::Desktop& desktop() { return runner_->desktop(); }
  // Builds the scene from the desktop and the given moment, so a menu or alert that the script
  // left open is not in it unless the test passes it in. The pointer alone is taken over from the
  // runner.
  Scene scene(Moment moment = {}) {
    Scene scene = sceneOf(desktop(), std::move(moment), VESPANE_BUNDLE_DIR);
    scene.pointer = runner_->scene().pointer;  // the runner knows where the mouse was
    return scene;
  }
  Picture picture(Moment moment = {}) { return Picture::draw(scene(std::move(moment))); }
  // The scene as the runner has it, with what its lines left in view.
  Scene runnerScene() { return runner_->scene(); }
  // Plays one more line, which may name the handles of the script's lines.
  void play(const std::string& line) {
    // The whole script is parsed again so that the new line can use handles from earlier ones, but
    // just the last command is played, as the others have run already. The line must therefore
    // make one command, and the script must end in a newline or the two would run together. A line
    // that does not parse stays in the script and makes later calls fail as well.
    script_ += line + "\n";
    auto parsed = scenario::parseScenario("world.vsc", script_);
    if (auto error = std::get_if<scenario::ParseError>(&parsed)) {
      ADD_FAILURE() << error->text();
      return;
    }
    if (auto failure = runner_->play(std::get<scenario::Scenario>(parsed).commands.back()))
      ADD_FAILURE() << failure->text;
  }
  // The windows of the application with that pid, front to back.
  std::vector<desktop::WindowHandle> windowsOf(std::int32_t pid) {
    // An unknown pid gives an empty list, which the tests check before they take the front window.
    auto app = desktop().processes().appWithPid(pid);
    return app ? desktop().windows().windowsOf(*app) : std::vector<desktop::WindowHandle>{};
  }

 private:
  // Grows with each line played, so that the next parse knows the handles of all of them.
  std::string script_;
  // Declared before the runner, which is given its address, so that it is destroyed after it.
  std::ostringstream transcript_;
  std::unique_ptr<scenario::Runner> runner_;
};

// Rounds to the nearest level: 0.92 is 234.6 and becomes 235.
int channel(double v) {
  return static_cast<int>(std::lround(v * 255));
}

// Judges by the channel that is furthest off, not by the sum: with a tolerance of 8, white accepts
// 247,247,247 but not 255,255,246.
testing::AssertionResult looksLike(Picture::Rgb got, Colour want, int tolerance = 8) {
  const int dr = std::abs(got.r - channel(want.r)), dg = std::abs(got.g - channel(want.g)),
            db = std::abs(got.b - channel(want.b));
  if (std::max({dr, dg, db}) <= tolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "got rgb(" << got.r << "," << got.g << "," << got.b << "), want rgb(" << channel(want.r)
         << "," << channel(want.g) << "," << channel(want.b) << ")";
}

// The darkest channel mean inside a rectangle: the ink of the text drawn there.
int darkest(const Picture& picture, Rect r) {
  // Starts at white, which is also the answer for an empty rectangle. One dark sample is enough to
  // set the result, so it tells whether ink is present, not how much. The mean is of the three
  // channels: pure red counts as 85.
  int least = 255;
  for (double y = r.origin.y; y < r.origin.y + r.size.height; ++y)
    for (double x = r.origin.x; x < r.origin.x + r.size.width; ++x) {
      const auto p = picture.pixel({x, y});
      least = std::min(least, (p.r + p.g + p.b) / 3);
    }
  return least;
}

// Shared edges count as inside, and the comparison is exact; a caller that needs room for rounding
// must widen the outer rectangle itself.
bool inside(Rect inner, Rect outer) {
  return inner.origin.x >= outer.origin.x && inner.origin.y >= outer.origin.y &&
         inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
         inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

// 235 in each channel: 20 levels from white, so a probe with a tolerance of 10 can tell a title
// bar from the content.
const Colour kLightGrey{0.92, 0.92, 0.92};
const Colour kWhite{1, 1, 1};
// The screen that most scripts here make first. The window probes also fall back on it for a point
// that no screen contains.
const Rect kMainScreen{{0, 0}, {1440, 900}};

// The point is a function because the window's place is known only once the world has been built
// from the case's script.
struct Probe {
  const char* what;
  // The point to look at, from the world (the window is the first app's, pid 501, front first).
  std::function<Point(World&, desktop::WindowHandle)> at;
  Colour want;  // (the desktop's own colour at that point: wallpaper)
  // When set, `want` is ignored: the desktop's colour depends on the screen and the point, so it
  // is worked out when the probe is used.
  bool wallpaper = false;
};

// A part that the world cannot place becomes 0,0, so the probe then looks at the corner of the
// first screen.
Point part(World& w, desktop::WindowHandle h, desktop::WindowArea p) {
  return w.desktop().windows().partPoint(h, p).value_or(Point{});
}
// The colour is a parameter since the same point is red when lit, grey when unusable and white
// when another window covers it.
Probe closeButton(Colour want) {
  return {"the close button's centre",
          [](World& w, auto h) { return part(w, h, desktop::WindowArea::close); }, want};
}
Probe minimizeButton(Colour want) {
  return {"the minimize button's centre",
          [](World& w, auto h) { return part(w, h, desktop::WindowArea::minimize); }, want};
}
Probe zoomButton(Colour want) {
  return {"the zoom button's centre",
          [](World& w, auto h) { return part(w, h, desktop::WindowArea::zoom); }, want};
}
// Steps back from the close button to the frame's corner and then adds dx,dy. For a frame at
// 100,100 the button is at 115,114, and an offset of 590,4 gives 690,104, in the title bar's right
// end. The offsets are captured by value because the function is called long after this returns.
Probe offset(const char* what, double dx, double dy, Colour want, bool wallpaper = false) {
  // From the close button's centre, which sits 15,14 into the frame.
  return {what,
          [dx, dy](World& w, auto h) {
            const Point c = part(w, h, desktop::WindowArea::close);
            return Point{c.x - 15 + dx, c.y - 14 + dy};
          },
          want, wallpaper};
}

TEST(PictureTest, WindowsAreDrawnWhereTheWorldHasThem) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<Probe> probes;
  };
  const std::string desk = "screen 1440x900\napp A\n";
  // Probes follow the front window of the first application, even when a later one covers it: in
  // the covering case a's close button at 115,114 lies in b's content, which begins at 78, so
  // white is right. On the second screen, which begins at 1440, the window at 1600 has its close
  // button at 1615,214. A negative offset or one past 600 leaves the frame on purpose and expects
  // wallpaper.
  const Case cases[] = {
      {"a window's buttons and title bar",
       desk + "window a A frame=100,100,600,400\n",
       {closeButton(colours::closeRed),
        {"the minimize button",
         [](World& w, auto h) { return part(w, h, desktop::WindowArea::minimize); },
         colours::minimizeYellow},
        {"the zoom button", [](World& w, auto h) { return part(w, h, desktop::WindowArea::zoom); },
         colours::zoomGreen},
        offset("the title bar's right end", 590, 4, kLightGrey),
        offset("the content under the title bar", 590, 40, kWhite),
        offset("just above the frame", 590, -14, {}, true),
        offset("just right of the frame", 614, 200, {}, true)}},
      {"a dialog allows its close button only",
       desk + "window a A kind=dialog frame=100,100,600,400\n",
       {closeButton(colours::closeRed), minimizeButton(colours::buttonOff),
        zoomButton(colours::buttonOff)}},
      {"so does a palette",
       desk + "window a A kind=floating frame=100,100,600,400\n",
       {closeButton(colours::closeRed), minimizeButton(colours::buttonOff),
        zoomButton(colours::buttonOff)}},
      {"a window without its minimize button's use",
       desk + "window a A minimize-button=no frame=100,100,600,400\n",
       {closeButton(colours::closeRed), minimizeButton(colours::buttonOff),
        zoomButton(colours::zoomGreen)}},
      {"no close button is drawn grey",
       desk + "window a A frame=100,100,600,400 close-button=no\n",
       {closeButton(colours::buttonOff)}},
      {"a hidden application leaves the desktop",
       desk + "window a A frame=100,100,600,400\nhide A\n",
       {offset("the close button", 15, 14, {}, true), offset("the content", 300, 200, {}, true)}},
      {"a minimized window leaves the desktop",
       desk + "window a A frame=100,100,600,400\nminimize a\n",
       {offset("the title bar", 300, 10, {}, true), offset("the content", 300, 200, {}, true)}},
      {"a window in front covers the one behind",
       desk + "window a A frame=100,100,600,400\napp B\nwindow b B frame=50,50,700,600\n",
       {closeButton(kWhite)}},
      {"a window on the second screen",
       desk + "screen 1024x768\nwindow a A frame=1600,200,400,300\n",
       {closeButton(colours::closeRed), offset("the content", 200, 150, kWhite)}},
      {"a full-screen window fills its screen, over the menu bar, its title bar hidden",
       desk + "window a A fullscreen\n",
       {closeButton(kWhite), offset("the bottom right corner", 1435, 895, kWhite),
        offset("where the menu bar would be", 1000, 4, kWhite)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world(c.script);
    const auto windows = world.windowsOf(501);
    // Hidden and minimized windows must still be listed here, since their probes need the place
    // where they were.
    ASSERT_FALSE(windows.empty());
    const Picture picture = world.picture();
    for (const auto& probe : c.probes) {
      SCOPED_TRACE(probe.what);
      const Point p = probe.at(world, windows.front());
      Rect screen = kMainScreen;
      // The wallpaper is worked out within the screen that holds the point, so a point on the
      // second screen must not be judged by the first.
      for (const Rect& s : world.desktop().spaces().screenFrames())
        if (s.contains(p)) screen = s;
      const Colour want = probe.wallpaper ? wallpaperAt(screen, p) : probe.want;
      // Wallpaper gets the tighter tolerance, so that a faint remnant of a window that should be
      // gone fails.
      EXPECT_TRUE(looksLike(picture.pixel(p), want, probe.wallpaper ? 3 : 10));
    }
  }
}

// The Dock along the bottom of the first screen: an icon per application in the order they
// started, a dot under each running one, then the minimized windows' tiles, in front of any
// window that lies behind it.
TEST(PictureTest, TheDockShowsIconsDotsAndTilesAsTheWorldHasThem) {
  struct Case {
    const char* name;
    std::string script;
    std::vector<bool> dots;  // one per icon, left to right
    int tiles;
  };
  const std::string desk = "screen 1440x900\nscreen 1024x768\n";
  // The program itself gets no icon: `launch` alone shows no Dock, and with two applications there
  // are two icons, not three. An icon belongs to the application's name, which is why B2 with
  // name=B takes over the icon B left, with two icons still and not a third. Hiding a window makes
  // no tile; minimizing does.
  const Case cases[] = {
      {"only the program: no Dock", desk + "launch\n", {}, 0},
      {"running applications", desk + "app B\napp A\nwindow a A\nlaunch\n", {true, true}, 0},
      {"an application that ended keeps its icon, without its dot",
       desk + "app B\napp A\nquit B\n",
       {false, true},
       0},
      {"a later launch takes its icon back, with the dot",
       desk + "app B\napp A\nquit B\napp B2 name=B\n",
       {true, true},
       0},
      {"a minimized window's tile", desk + "app A\nwindow a A\nminimize a\n", {true}, 1},
      {"a window restored leaves no tile",
       desk + "app A\nwindow a A\nminimize a\nunminimize a\n",
       {true},
       0},
      {"a hidden window is no tile", desk + "app A\nwindow a A\nhide A\n", {true}, 0},
      {"a window behind the Dock",
       desk + "app A\nwindow a A frame=0,500,1440,400\nwindow m A\nminimize m\n",
       {true},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world(c.script);
    const Scene scene = world.scene();
    const Picture picture = Picture::draw(scene);
    const HitMap map = HitMap::of(scene);
    std::vector<Rect> icons, tiles;
    // Marks are numbered from 0 without gaps, so the first number that is missing ends the count.
    // A skipped number would show as a wrong size below.
    for (std::size_t i = 0; const auto r = picture.mark("dock-icon:" + std::to_string(i)); ++i)
      icons.push_back(*r);
    for (std::size_t i = 0; const auto r = picture.mark("dock-tile:" + std::to_string(i)); ++i)
      tiles.push_back(*r);
    ASSERT_EQ(icons.size(), c.dots.size());
    ASSERT_EQ(tiles.size(), static_cast<std::size_t>(c.tiles));
    const auto plate = picture.mark("dock");
    // The plate is there exactly when it has something to hold, and the remaining checks need it.
    ASSERT_EQ(plate.has_value(), !icons.empty() || !tiles.empty());
    if (!plate) continue;
    // Along the bottom of the first screen, never the second.
    EXPECT_TRUE(inside(*plate, {{0, 800}, {1440, 100}}));
    // Runs on from the icons into the tiles without being reset, so the first tile must start at
    // or after the last icon's right edge.
    double right = plate->origin.x;
    for (std::size_t i = 0; i < icons.size(); ++i) {
      SCOPED_TRACE("icon " + std::to_string(i));
      EXPECT_GE(icons[i].origin.x, right);  // left to right, the tiles after them
      right = icons[i].origin.x + icons[i].size.width;
      // Centred under the icon, 5 points below it: an icon at 600,840 sized 48 by 48 has its dot
      // at 624,893.
      const Point dot{icons[i].origin.x + icons[i].size.width / 2,
                      icons[i].origin.y + icons[i].size.height + 5};
      // The three-by-three patch holds dark ink exactly when the application runs, so a dot that
      // should not be there fails as well as a missing one.
      EXPECT_EQ(darkest(picture, {{dot.x - 1, dot.y - 1}, {3, 3}}) < 110, c.dots[i]);
      const HitTarget hit = map.at({icons[i].origin.x + 24, icons[i].origin.y + 24});
      EXPECT_EQ(hit.kind, HitTarget::Kind::dockIcon);
      // The hit's index is the icon's place from the left, the same number that its mark carries.
      EXPECT_EQ(hit.index, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      SCOPED_TRACE("tile " + std::to_string(i));
      EXPECT_GE(tiles[i].origin.x, right);
      right = tiles[i].origin.x + tiles[i].size.width;
      // The window in small: white under its little title bar.
      EXPECT_TRUE(
          looksLike(picture.pixel({tiles[i].origin.x + 6, tiles[i].origin.y + 38}), kWhite));
      // The tile is clickable at a point inside its little window, apart from the pixel check
      // above, which shows only that it was drawn.
      EXPECT_EQ(map.at({tiles[i].origin.x + 24, tiles[i].origin.y + 24}).kind,
                HitTarget::Kind::dockTile);
    }
    // Nothing is drawn there after all: no dot, no tile.
    EXPECT_EQ(map.at({plate->origin.x + 2, plate->origin.y + 2}).kind, HitTarget::Kind::dockOther);
  }
}

// A full-screen window's title bar shows only while the pointer rests at the top of its screen.
TEST(PictureTest, AFullScreenTitleBarShowsWhereThePointerRests) {
  struct Case {
    const char* name;
    std::optional<Point> resting;
    Colour close;
  };
  // The strip covers y from 0 up to but not including 28. Outside it the close button's place
  // shows the window's white content.
  const Case cases[] = {
      {"nowhere", std::nullopt, kWhite},
      {"in the top 28 points", Point{900, 20}, colours::closeRed},
      {"just below them", Point{900, 28}, kWhite},
  };
  // One world serves the three cases because resting is changed on each case's own copy of the
  // scene, never in the world.
  World world("screen 1440x900\napp A\nwindow a A fullscreen\n");
  const auto windows = world.windowsOf(501);
  ASSERT_EQ(windows.size(), 1u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene = world.scene();
    scene.resting = c.resting;
    const Picture picture = Picture::draw(scene);
    EXPECT_TRUE(
        looksLike(picture.pixel(part(world, windows[0], desktop::WindowArea::close)), c.close, 10));
  }
}

// A document's save sheet, drawn where the world has it: below the title bar, inside the
// window, with its three buttons; no sheet, none drawn.
TEST(PictureTest, ASaveSheetHangsUnderItsTitleBar) {
  struct Case {
    const char* name;
    const char* onClose;
    bool sheet;
  };
  // Both applications get the same click on the close button; only their answer to it differs.
  const Case cases[] = {{"on-close=sheet", "sheet", true}, {"on-close=keep", "keep", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world(std::string("screen 1440x900\napp A on-close=") + c.onClose +
                "\nwindow a A frame=100,100,600,400\nclick a.close\n");
    const Picture picture = world.picture();
    const auto sheet = picture.mark("sheet");
    ASSERT_EQ(sheet.has_value(), c.sheet);
    if (!sheet) continue;
    // The frame begins at 100, and 28 points of title bar make 128; the window's remaining height
    // is 400 less 28, or 372.
    EXPECT_EQ(sheet->origin.y, 128);  // right under the 28-point title bar
    EXPECT_TRUE(inside(*sheet, {{100, 128}, {600, 372}}));
    for (const char* button :
         {"sheet-button:save", "sheet-button:dontSave", "sheet-button:cancel"}) {
      SCOPED_TRACE(button);
      const auto frame = picture.mark(button);
      ASSERT_TRUE(frame);
      EXPECT_TRUE(inside(*frame, *sheet));
    }
    const Rect save = *picture.mark("sheet-button:save");
    // Looked at 4 points from the left edge, clear of the title, where the button's own fill
    // shows.
    EXPECT_TRUE(looksLike(picture.pixel({save.origin.x + 4, save.origin.y + save.size.height / 2}),
                          colours::accent));
    // The title bar's buttons stay clear of it (the pointer is on the close button).
    EXPECT_TRUE(looksLike(picture.pixel({155, 114}), colours::zoomGreen, 10));
  }
}

// An alert is drawn once: a window's alert in its window, a modal one over the screen.
TEST(PictureTest, OneCardPerAlert) {
  struct Case {
    const char* name;
    std::string script;
  };
  // With the empty rule list the exceptions window starts without rows.
  const std::string program =
      "screen 1440x900\nstrings none\ndefaults set applicationRules data '[]'\n";
  // The first alert comes from adding a bundle whose info is bad, with the panel's answer given
  // before the click on the add button. The second comes from choosing enable in a world whose
  // script grants no permission.
  const Case cases[] = {
      {"the exceptions window's alert",
       program + "bundle /Applications/Broken.app info=bad\npermission accessibility on\nlaunch\n"
                 "menu choose menu.exceptions\npanel-answer /Applications/Broken.app\n"
                 "view-click settings.addApp\n"},
      {"a modal alert", program + "launch\nmenu choose menu.enable\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world(c.script);
    int cards = 0;
    // Takes the runner's scene, since the alert was left in view by the script; the World's own
    // scene would start from an empty moment and hold none.
    const HitMap map = HitMap::of(world.runnerScene());
    for (const auto& m : map.marks()) cards += m.name == "alert";
    EXPECT_EQ(cards, 1);
  }
}

// In an SVG picture the status item's image lies where the PNG draws it, at its own size (a
// template image was once laid at twice its size over the Apple menu).
TEST(PictureTest, TheSvgStatusIconIsWhereThePngHasIt) {
  World world("screen 800x600\nlaunch\n");
  const Scene scene = world.scene();
  // Without an image file there would be no image in the SVG to look for, and the count at the end
  // would fail for the wrong reason.
  ASSERT_TRUE(scene.statusItem && !scene.statusItem->imageFile.empty());
  // The reference position, from the raster drawing of the same scene that is then written as SVG.
  const auto item = Picture::draw(scene).mark("status-item");
  ASSERT_TRUE(item);
  const test::TempDir temp;
  const std::string svg = (temp.path() / "icon.svg").string();
  // The result is a failure if there is one, so false means the file was written.
  ASSERT_FALSE(writePicture(scene, svg));
  // No network access while parsing, and no warnings printed; a file that is not well-formed gives
  // null.
  xmlDocPtr doc = xmlReadFile(svg.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING);
  ASSERT_TRUE(doc);
  // Each image is defined once and laid where a <use> puts it: the transform of every <use> of
  // an image, with that image's size.
  std::map<std::string, Size> images;
  std::vector<std::pair<std::string, std::string>> uses;  // image id, transform
  // Held in a std::function so that it can call itself. It loops over siblings and recurses into
  // children, which reaches each element whatever the nesting.
  const std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr node) {
    for (; node; node = node->next) {
      if (node->type == XML_ELEMENT_NODE) {
        // The link attribute lives in the xlink namespace and has to be asked for with it. libxml
        // hands out a copy that must be freed, so the text is taken over first; a missing
        // attribute reads as an empty string.
        const auto attribute = [&](const char* name, const char* ns = nullptr) {
          xmlChar* v =
              ns ? xmlGetNsProp(node, BAD_CAST name, BAD_CAST ns) : xmlGetProp(node, BAD_CAST name);
          std::string text = v ? reinterpret_cast<const char*>(v) : "";
          xmlFree(v);
          return text;
        };
        const std::string element = reinterpret_cast<const char*>(node->name);
        if (element == "image")
          images[attribute("id")] = {std::stod(attribute("width")), std::stod(attribute("height"))};
        // The reference is written as a fragment, so its leading # is cut off to match the id
        // under which the image was stored.
        if (element == "use")
          uses.emplace_back(attribute("href", "http://www.w3.org/1999/xlink").substr(1),
                            attribute("transform"));
      }
      walk(node->children);
    }
  };
  walk(xmlDocGetRootElement(doc));
  // Ids and transforms were copied into strings, so nothing below points into the document.
  xmlFreeDoc(doc);
  int found = 0;
  for (const auto& [id, transform] : uses) {
    // Other things are laid by <use> as well; those whose id is not an image are passed over.
    if (!images.count(id)) continue;
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    ASSERT_EQ(
        std::sscanf(transform.c_str(), "matrix(%lf,%lf,%lf,%lf,%lf,%lf)", &a, &b, &c, &d, &e, &f),
        6)
        << transform;
    // e,f is where the image's corner lands, and a and d scale its width and height. An image of
    // 36 by 36 under matrix(0.5,0,0,0.5,600,3) is drawn at 600,3, 18 by 18.
    const Rect drawn{{e, f}, {a * images[id].width, d * images[id].height}};
    // (to the rounding of the six digits the transform is written with)
    const Rect slack{{item->origin.x - 0.01, item->origin.y - 0.01},
                     {item->size.width + 0.02, item->size.height + 0.02}};
    EXPECT_TRUE(inside(drawn, slack)) << transform;
    // Lying inside the item is not enough, as an image drawn too small would too; its size must be
    // the item's image size.
    EXPECT_NEAR(drawn.size.width, scene.statusItem->imageSize.width, 0.01);
    EXPECT_NEAR(drawn.size.height, scene.statusItem->imageSize.height, 0.01);
    ++found;
  }
  // One, because the loop above would also pass with no image found, and an image laid twice is
  // wrong too.
  EXPECT_EQ(found, 1);
}

// A picture brought up to date by painting what a change touched shows what one drawn whole
// shows; a change to one window touches little of the screen, and no change touches nothing.
TEST(PictureTest, WhatChangedIsRedrawnAsAWholeDrawingWouldShowIt) {
  struct Case {
    const char* name;
    const char* line;
    double mostDamaged;     // of the whole picture's area
    bool secondScreenKept;  // below its menu bar: nothing there changed
  };
  // The two screens together make a picture of 2464 by 900, or 2217600 square points: 0.5 allows
  // 1108800 of them and 0.01 allows 22176. The last column is exact in both directions: where it
  // is false, the second screen must have been touched, as when S, whose window is there, quits.
  const Case cases[] = {
      {"a click that closes a window", "click b.close", 0.75, true},
      {"a window to the front", "focus a", 0.75, true},
      {"a window minimized", "minimize c", 0.5, true},
      {"a save sheet", "click s.close", 0.5, false},
      {"the pointer moves", "click 1300,800", 0.01, true},
      {"the menu opens", "menu", 1, false},
      {"a row goes from the exceptions list", "view-click settings.remove row=1", 0.5, true},
      {"an application starts: an icon in the Dock", "app C", 0.05, true},
      {"an application ends: its dot goes", "quit S", 0.5, false},
      {"nothing changes", "expect running A", 0, true},
  };
  // Window s is alone on the second screen, and the others share the first, so a line about one of
  // those can be checked for leaving the second as it was.
  const std::string desk =
      "screen 1440x900\nscreen 1024x768\napp A bundle=com.example.A\napp S on-close=sheet\n"
      "window s S frame=1500,100,500,300\nwindow a A frame=100,100,600,400\n"
      "window b A frame=300,200,600,400\nwindow c A frame=200,420,500,300\n"
      "defaults set applicationRules data "
      "'[{\"match\":\"bundleID\",\"value\":\"com.example.A\"}]'\n"
      "permission accessibility on\nlaunch\nmenu choose menu.exceptions\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world(desk);
    // Drawn before the line is played: this is the state that the update must start from.
    Picture kept = Picture::draw(world.runnerScene());
    world.play(c.line);
    // Repaints in place and reports the rectangles it painted, which the area checks below
    // measure.
    const auto updated = kept.update(world.runnerScene());
    ASSERT_FALSE(updated.failure);
    // Antialiasing under a clip may differ by a level or two at an edge, never more.
    const Picture drawnWhole = Picture::draw(world.runnerScene());
    // Counts points over both screens, so a change that the update left out is found wherever it
    // is.
    int differing = 0;
    for (double y = 0; y < drawnWhole.size().height; ++y)
      for (double x = 0; x < drawnWhole.size().width; ++x) {
        const auto a = kept.pixel({x, y}), b = drawnWhole.pixel({x, y});
        differing += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 3;
      }
    EXPECT_EQ(differing, 0);
    // The area painted, where rectangles overlap counted once.
    cairo_region_t* region = cairo_region_create();
    for (const Rect& r : updated.damage) {
      const cairo_rectangle_int_t ri{static_cast<int>(r.origin.x), static_cast<int>(r.origin.y),
                                     static_cast<int>(r.size.width),
                                     static_cast<int>(r.size.height)};
      cairo_region_union_rectangle(region, &ri);
    }
    double damaged = 0;
    // The region is held as rectangles that do not overlap, so their areas can simply be added.
    for (int i = 0; i < cairo_region_num_rectangles(region); ++i) {
      cairo_rectangle_int_t ri;
      cairo_region_get_rectangle(region, i, &ri);
      damaged += static_cast<double>(ri.width) * ri.height;
    }
    cairo_region_destroy(region);
    const double whole = kept.size().width * kept.size().height;
    EXPECT_LE(damaged, c.mostDamaged * whole);
    // Damage must be empty where nothing changed and must not be empty elsewhere, so an update
    // that reports nothing cannot pass by being under the limit.
    EXPECT_EQ(updated.damage.empty(), c.mostDamaged == 0);
    // The menu bar's strip is cut off the top, so damage that stays within it does not count as
    // touching the second screen.
    const Rect second{{1440, kMenuBarHeight}, {1024, 768 - kMenuBarHeight}};
    bool touched = false;
    // The comparisons are strict: a rectangle that ends exactly at 1440 only borders on the second
    // screen and does not touch it.
    for (const Rect& r : updated.damage)
      touched = touched || (r.origin.x < second.origin.x + second.size.width &&
                            second.origin.x < r.origin.x + r.size.width &&
                            r.origin.y < second.origin.y + second.size.height &&
                            second.origin.y < r.origin.y + r.size.height);
    EXPECT_EQ(touched, !c.secondScreenKept);
  }
}

// Screens arranged far apart span more than a raster holds: the picture says so and draws
// nothing, where it would read memory that was never made.
TEST(PictureTest, AFarScreenIsAReasonNotACrash) {
  // The far screen ends at 40000 plus 800, so the picture would be 40800 wide, while a Cairo image
  // surface ends at 32767 pixels a side.
  World world("screen 1440x900\nscreen 800x600 at=40000,0\napp A\nwindow a A\n");
  Picture picture = world.picture();
  // Building the picture does not throw; a size of 0 is how the failure shows until someone asks
  // for the reason.
  EXPECT_EQ(picture.size().width, 0);
  const auto failure = picture.redraw(world.scene());
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->text.find("40800x900"), std::string::npos) << failure->text;
  // With nothing drawn there are no pixels to compare, so a picture in this state does not even
  // equal itself.
  EXPECT_FALSE(picture.samePixels(picture));
  const test::TempDir temp;
  const auto written = picture.writePng((temp.path() / "far.png").string());
  ASSERT_TRUE(written);
  EXPECT_NE(written->text.find("cannot draw"), std::string::npos);
  // Back within reach, it draws again.
  World near("screen 1440x900\nscreen 800x600 at=2000,0\n");
  // The same object recovers: a failed drawing leaves nothing that hinders the next. The nearer
  // screen ends at 2000 plus 800, hence 2800.
  EXPECT_FALSE(picture.redraw(near.scene()));
  EXPECT_EQ(picture.size().width, 2800);
}

// Sets up stored settings, not a running program: the tests add permissions and `launch` after it,
// as what the program finds at its start differs between them.
const char* const kProgramDesk =
    "screen 1440x900\n"
    "app A bundle=com.example.A\n"
    "window a A frame=100,100,600,400\n"
    "defaults set keyboardEnabled bool true\n"
    "defaults set applicationRules data "
    "'[{\"match\":\"bundleID\",\"value\":\"com.example.A\"},"
    "{\"match\":\"applicationName\",\"value\":\"Bob\"}]'\n"
    "installed com.example.A /Applications/A.app\n";

TEST(PictureTest, StatusMenuRowsShowTheirLook) {
  // Without Input Monitoring the keyboard row is on, but its title is grey.
  World world(std::string(kProgramDesk) + "permission accessibility on\nlaunch\n");
  const auto rows = world.desktop().appKit().statusMenuRows();
  Moment moment;
  // No line of the script opens the menu, so its rows are handed to the drawing through the
  // moment.
  moment.statusMenu = rows;
  const Picture picture = world.picture(moment);
  ASSERT_TRUE(picture.mark("status-item"));
  // Counted so that the test cannot pass with one of the two looks never seen.
  int greys = 0, plains = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A separator has no title to measure, but it keeps its number: the marks below count it too.
    if (rows[i].separator) continue;
    SCOPED_TRACE(rows[i].title);
    const auto row = picture.mark("menu-row:" + std::to_string(i));
    const auto text = picture.mark("menu-text:" + std::to_string(i));
    ASSERT_TRUE(row && text);
    EXPECT_TRUE(inside(*text, *row));
    // Under the status item, below the menu bar.
    EXPECT_GE(row->origin.y, kMenuBarHeight);
    // The two limits leave a gap from 90 to 150 that neither look may fall into, so a title that
    // is half dimmed fails either way.
    const int ink = darkest(picture, *text);
    // A row may be grey though it can still be chosen, as the keyboard row is here, so both flags
    // count.
    if (rows[i].grey || !rows[i].enabled) {
      ++greys;
      EXPECT_GT(ink, 150) << "a grey title is grey";
    } else {
      ++plains;
      EXPECT_LT(ink, 90) << "a plain title is black";
    }
  }
  EXPECT_GT(greys, 0);
  EXPECT_GT(plains, 0);
}

TEST(PictureTest, ListRowsHoldTheirTexts) {
  World world(std::string(kProgramDesk) +
              "permission accessibility on\nlaunch\nmenu choose menu.exceptions\n");
  auto& kit = world.desktop().appKit();
  std::vector<desktop::ListRowTexts> rows;
  for (const auto& pw : kit.programWindows()) {
    // A program window without content is passed over. The rows kept are those of the last window
    // that has some, and the check for two of them guards that choice.
    if (auto content = pw.handle ? kit.content(*pw.window) : std::nullopt)
      rows = desktop::listRows(*content);
  }
  ASSERT_EQ(rows.size(), 2u);
  const Picture picture = world.picture();
  // Holds the row above. Each row has to begin at or below the end of the one before, so neither
  // frames nor the texts inside them overlap.
  std::optional<Rect> previous;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    const auto frame = picture.mark("row:" + row.id);
    const auto text = picture.mark("row-text:" + row.id);
    ASSERT_TRUE(frame && text);
    EXPECT_TRUE(inside(*text, *frame));
    EXPECT_LT(darkest(picture, *text), 90);
    if (previous) {
      EXPECT_GE(frame->origin.y, previous->origin.y + previous->size.height);
    }
    previous = frame;
  }
}

TEST(PictureTest, AnAlertIsDrawnOverTheScreen) {
  World world(std::string(kProgramDesk) + "launch\n");
  Moment moment;
  moment.alert = AlertLook{"Cannot Add This App", "It has no bundle identifier.", {"OK"}};
  const Picture picture = world.picture(moment);
  const auto alert = picture.mark("alert");
  ASSERT_TRUE(alert);
  EXPECT_TRUE(inside(*alert, kMainScreen));
  // Its one button, the default, across the bottom (looked at beside its title).
  const Point button{alert->origin.x + 16 + 10, alert->origin.y + alert->size.height - 16 - 12};
  EXPECT_TRUE(looksLike(picture.pixel(button), colours::accent, 12));
}

TEST(PictureTest, TheExceptionsWindowKeepsItsControlsWithTheBuiltInList) {
  // No rules stored: the built-in list, longer than the window.
  World world(
      "screen 1440x900\npermission accessibility on\nlaunch\n"
      "menu choose menu.exceptions\n");
  const Picture picture = world.picture();
  std::optional<Rect> window;
  // The frame comes from the world, not from the picture, so the controls are measured against
  // where the window really is.
  for (const auto& pw : world.desktop().appKit().programWindows())
    if (pw.window) window = world.desktop().windows().windowFrame(pw.handle);
  ASSERT_TRUE(window);
  // The add button and the scroll bar must lie wholly within the window, so a long list may not
  // push them past its edge.
  for (const char* name : {"button:Add App…", "scroll-bar"}) {
    SCOPED_TRACE(name);
    const auto frame = picture.mark(name);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(inside(*frame, *window));
  }
}

TEST(PictureTest, OnlyTheKeyWindowOfTheFrontApplicationIsLit) {
  // The three frames do not overlap, so no button or title is covered and a colour can differ only
  // by the window's state. B starts last and is therefore in front.
  World world(
      "screen 1440x900\napp A\nwindow a A frame=100,100,600,400\n"
      "window a2 A frame=300,500,300,200\napp B\nwindow b B frame=800,100,500,400\n");
  const Picture picture = world.picture();
  const auto& d = world.desktop();
  struct Case {
    const char* name;
    std::optional<desktop::WindowHandle> window;
    Colour close, zoom;
  };
  // Pids are given out in the order the applications start: A has 501 and B has 502.
  const auto a = world.windowsOf(501);
  const auto b = world.windowsOf(502);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 1u);
  const Case cases[] = {
      {"the front application's key window", b[0], colours::closeRed, colours::zoomGreen},
      {"the other application's key window", a[0], colours::buttonOff, colours::buttonOff},
      {"the front application's other window", a[1], colours::buttonOff, colours::buttonOff},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(looksLike(
        picture.pixel(*d.windows().partPoint(*c.window, desktop::WindowArea::close)), c.close, 10));
    EXPECT_TRUE(looksLike(
        picture.pixel(*d.windows().partPoint(*c.window, desktop::WindowArea::zoom)), c.zoom, 10));
    // The title is the window's handle: black in the key window, dimmed elsewhere.
    const auto title = d.windows().partPoint(*c.window, desktop::WindowArea::title);
    // A box of 40 by 16 around the title's centre, large enough to catch the strokes of a short
    // title.
    const int ink = darkest(picture, {{title->x - 20, title->y - 8}, {40, 16}});
    // The expected close colour doubles as the sign of a lit window, so the table needs no further
    // column.
    if (c.close.r == colours::closeRed.r)
      EXPECT_LT(ink, 90);
    else
      EXPECT_GT(ink, 150);
  }
}

TEST(PictureTest, TheMenuBarNamesTheFrontApplicationAfterTheAppleMenu) {
  World world("screen 1440x900\napp Finder\nwindow f Finder frame=100,100,600,400\n");
  const Picture picture = world.picture();
  const auto apple = picture.mark("apple-menu");
  const auto name = picture.mark("menu-bar-app");
  ASSERT_TRUE(apple && name);
  EXPECT_LT(darkest(picture, *apple), 90);
  // The name may start right at the Apple menu's edge but not under it.
  EXPECT_GE(name->origin.x, apple->origin.x + apple->size.width);
  EXPECT_LT(darkest(picture, *name), 90);
  // With its bottom within the bar's height, the text does not run down over the windows.
  EXPECT_LE(name->origin.y + name->size.height, kMenuBarHeight);
}

TEST(PictureTest, ThePointerIsWhereTheLastMouseEventWas) {
  struct Case {
    const char* name;
    const char* lines;
    std::optional<Point> tip;
  };
  // A drag counts like a click: the pointer ends where the drag went, not where the button was
  // pressed.
  const Case cases[] = {
      {"no mouse event yet", "", std::nullopt},
      {"after a click", "click 700,600\n", Point{700, 600}},
      {"after a drag", "press 700,600\ndrag 900,650\n", Point{900, 650}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world(std::string("screen 1440x900\n") + c.lines);
    const Picture picture = world.picture();
    const auto mark = picture.mark("pointer");
    // Before the first mouse event there must be no pointer at all, not one at 0,0.
    ASSERT_EQ(mark.has_value(), c.tip.has_value());
    if (!c.tip) continue;
    // The mark's origin is the arrow's tip, the point that the event was at, and the arrow reaches
    // down and right from it.
    EXPECT_EQ(mark->origin.x, c.tip->x);
    EXPECT_EQ(mark->origin.y, c.tip->y);
    // Black inside the arrow, over the desktop picture.
    EXPECT_TRUE(looksLike(picture.pixel({c.tip->x + 2, c.tip->y + 8}), {0, 0, 0}, 30));
  }
}

TEST(PictureTest, SvgIsXmlAndOtherNamesAreRefused) {
  World world(std::string(kProgramDesk) +
              "strings zh-Hans\npermission accessibility on\nlaunch\nmenu choose menu.about\n");
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  Moment moment;
  moment.statusMenu = world.desktop().appKit().statusMenuRows();
  // The title holds the five characters that XML reserves: written unescaped, the < or the & would
  // make the file unreadable to the parser below.
  moment.alert = AlertLook{"<&\"'>", "", {"OK", "Cancel"}};
  const std::string svg = (dir / "world.svg").string();
  ASSERT_FALSE(writePicture(world.scene(moment), svg));
  // A parser is the judge here; the file is not compared with any expected text.
  xmlDocPtr doc = xmlReadFile(svg.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING);
  ASSERT_NE(doc, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(xmlDocGetRootElement(doc)->name), "svg");
  xmlFreeDoc(doc);

  const std::string png = (dir / "world.png").string();
  ASSERT_FALSE(writePicture(world.scene(), png));
  EXPECT_GT(fs::file_size(png), 1000u);
  // The ending of the name chooses the format, and one that is neither PNG nor SVG is an error. So
  // is a folder that does not exist: the writer does not make it.
  EXPECT_TRUE(writePicture(world.scene(), (dir / "world.jpg").string()));
  EXPECT_TRUE(writePicture(world.scene(), (dir / "no-such-folder" / "world.png").string()));
}

// A picture that cannot be written says why in the system's words and leaves no file, whole or
// partial, behind.
TEST(PictureTest, AFailedWriteSaysWhyAndLeavesNothing) {
  World world("screen 800x600\napp A\nwindow a A\n");
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  // A folder under the target's own name makes the write fail on its last step or its first, for
  // either format, without changing any permissions.
  fs::create_directories(dir / "folder.png");
  fs::create_directories(dir / "folder.svg");
  struct Case {
    const char* name;
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"a folder in the way (PNG)", "folder.png", "Is a directory"},
      {"a folder in the way (SVG)", "folder.svg", "Is a directory"},
      {"no such folder", "none/p.png", "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.file).string();
    const auto failure = writePicture(world.scene(), path);
    ASSERT_TRUE(failure);
    // The whole message is compared, with the path as it was given, so a reason from some later
    // call would be noticed.
    EXPECT_EQ(failure->text, "cannot write " + path + ": " + c.reason);
  }
  // The listing covers the folder, so a half-written file under another name would show as well,
  // and so would a folder `none` made on the way.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"folder.png", "folder.svg"}));
}

// A see-through window is drawn as a group laid over the rest; in an SVG picture that group is
// freed with the picture (LeakSanitizer shows a lost one).
TEST(PictureTest, SeeThroughWindowInSvg) {
  // Two windows with different alphas, so more than one group is made and has to be freed.
  World world("screen 800x600\napp A\nwindow a A alpha=0.5\nwindow b A alpha=0.25\n");
  const test::TempDir temp;
  const fs::path& dir = temp.path();
  const std::string svg = (dir / "world.svg").string();
  ASSERT_FALSE(writePicture(world.scene(), svg));
  // Shows only that a drawing was written and not an empty shell; what it looks like is not
  // checked here.
  EXPECT_GT(fs::file_size(svg), 1000u);
}

TEST(PictureTest, NoScreenStillMakesAPicture) {
  World world("app A\nwindow a A\n");
  const Picture picture = world.picture();
  // Unlike the screens that are too far apart, having none is no failure, so the size must not be
  // 0.
  EXPECT_GT(picture.size().width, 0);
}

// `vespane run --pictures DIR`: one picture after each menu, view, click and key line, named
// after the file and the line; a `picture` line writes inside the same folder.
TEST(PictureTest, RunnerWritesOneAfterEachAction) {
  const test::TempDir temp;
  const fs::path dir = temp / "pictures";  // the runner makes it
  scenario::RunOptions options;
  options.pictures = dir.string();
  // Asks for a picture after each action; without it, the `picture` line would be what writes
  // here.
  options.picturesEachAction = true;
  std::ostringstream out;
  options.out = &out;
  options.resources = VESPANE_BUNDLE_DIR;
  auto parsed = scenario::parseScenario("/somewhere/story.vsc",
                                        "screen 800x600\n"
                                        "app A\n"
                                        "window a A\n"
                                        "permission accessibility on\n"
                                        "launch\n"
                                        "menu\n"
                                        "expect status status.enabled\n"
                                        "picture shots/after-menu.svg\n"
                                        "click a.title\n"
                                        "key cmd+w\n"
                                        "wait 1\n");
  ASSERT_TRUE(std::holds_alternative<scenario::Scenario>(parsed));
  ASSERT_TRUE(scenario::playScenario(std::get<scenario::Scenario>(parsed), options)) << out.str();
  std::vector<std::string> files;
  // Recursive, because the `picture` line makes a folder of its own below the given one.
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dir).string());
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"shots/after-menu.svg", "story-006-menu.png",
                                             "story-009-click.png", "story-010-key.png"}));
}

// Each step of the demo shows something the one before did not.
TEST(PictureTest, NoTwoDemoPicturesAreTheSame) {
  const test::TempDir temp;
  const fs::path dir = temp / "pictures";  // the runner makes it
  std::ostringstream out;
  scenario::RunOptions options;
  options.out = &out;
  options.resources = VESPANE_BUNDLE_DIR;
  options.pictures = dir.string();
  // The demo writes its pictures without being asked for one after each action.
  ASSERT_TRUE(scenario::playDemo(options)) << out.str();
  std::vector<std::pair<std::string, std::string>> pictures;  // name, bytes
  for (const auto& entry : fs::directory_iterator(dir))
    pictures.emplace_back(entry.path().filename().string(),
                          host::FileContent::read(entry.path().string()).bytes.value_or(""));
  std::sort(pictures.begin(), pictures.end());
  // Fixes the number of steps; a demo that wrote one picture or none would pass the comparison
  // below.
  ASSERT_EQ(pictures.size(), 9u);
  // Each is compared with all that follow, 36 pairs for nine pictures, so a step that returns to
  // an earlier view is found, not only one that repeats its neighbour.
  for (std::size_t i = 0; i < pictures.size(); ++i)
    for (std::size_t j = i + 1; j < pictures.size(); ++j)
      EXPECT_NE(pictures[i].second, pictures[j].second)
          << pictures[i].first << " and " << pictures[j].first;
}

}  // namespace
}  // namespace vespane::picture
