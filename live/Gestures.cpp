#include "live/Gestures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/Desktop.hpp"
#include "formats/QuotedText.hpp"
#include "language/KeyCombo.hpp"
#include "language/LineWriter.hpp"
#include "picture/DesktopPainter.hpp"
#include "picture/HitMap.hpp"
#include "platform/EventTaps.hpp"

namespace vespane::live {

using language::LineWriter;

namespace {

// The button whose click runs the open panel: the person picks before it is played.
constexpr const char* kOpensPanel = "settings.addApp";

// Further than this from where it went down, the button is dragging, not clicking.
constexpr double kDragSlop = 3;

}  // namespace

void Gestures::press(Point p) {
  runner_.pointTo(p);
  down_ = p;
  dragging_ = false;
  lastDrag_.reset();
  // The Dock lies in front of the windows: what goes down there drags none of them.
  using Kind = picture::HitTarget::Kind;
  const Kind hit = picture::HitMap::of(scene()).at(p).kind;
  onDock_ = hit == Kind::dockIcon || hit == Kind::dockTile || hit == Kind::dockOther;
}

void Gestures::motion(Point p) {
  if (!down_) return;
  runner_.pointTo(p);
  if (!dragging_) {
    if (std::hypot(p.x - down_->x, p.y - down_->y) < kDragSlop) return;
    dragging_ = true;
    // A drag after all: the press goes down where it began, late but in order.
    if (!onDock_) play_(LineWriter("press").point(*down_).line());
  }
  if (onDock_) return;  // an icon dragged about: nothing of it reaches a window
  const std::string line = LineWriter("drag").point(p).line();
  if (lastDrag_ && LineWriter("drag").point(*lastDrag_).line() == line) return;
  lastDrag_ = p;
  play_(line);
}

void Gestures::release(Point p) {
  if (!down_) return;
  runner_.pointTo(p);
  const Point from = *down_;
  down_.reset();
  if (dragging_) {
    dragging_ = false;
    if (!onDock_) play_(LineWriter("release").point(p).line());
    return;
  }
  clickAt(from);
  // Where the button came up, whatever the line played aimed at.
  runner_.pointTo(p);
}

void Gestures::inProgramWindow(std::uint32_t window) {
  const std::string name = runner_.programWindowName(window);
  if (!name.empty() && runner_.keyProgramWindowName() != name)
    play_(LineWriter("key-window").word(name).line());
}

bool Gestures::rest(Point p) {
  const auto revealing = [this](std::optional<Point> at) {
    if (!at) return false;
    for (const auto& w : runner_.desktop().windows().windowsOnScreen())
      if (w.fullscreen && picture::revealsTitleBar(w.frame, *at)) return true;
    return false;
  };
  const bool before = revealing(resting_);
  resting_ = p;
  return revealing(resting_) != before;
}

picture::Scene Gestures::scene() {
  picture::Scene scene = runner_.scene();
  scene.resting = resting_;
  for (auto& look : scene.windows)
    if (auto found = scrolled_.find(static_cast<std::uint32_t>(look.window.handle));
        found != scrolled_.end())
      look.listScroll = found->second;
  return scene;
}

bool Gestures::scroll(Point p, double dy) {
  runner_.pointTo(p);
  const auto list = picture::HitMap::of(scene()).listAt(p);
  if (!list) return false;
  double& offset = scrolled_[list->window];
  // From where it is drawn: a list that got shorter shows its end, and moves from there.
  const double end = std::max(0.0, list->content - list->frame.size.height);
  offset = std::clamp(std::min(offset, end) + dy, 0.0, end);
  return true;
}

void Gestures::answerPanel(const std::string& answer) {
  play_(LineWriter("panel-answer").word(answer).line());
  play_(LineWriter("view-click").word(kOpensPanel).line());
}

void Gestures::clickAt(Point p) {
  using Kind = picture::HitTarget::Kind;
  const picture::Scene scene = this->scene();
  const picture::HitTarget hit = picture::HitMap::of(scene).at(p);
  // A control by its catalogue key, else by its title as one quoted argument; none when the
  // title cannot be written in a scenario line.
  const auto key = [&](const std::string& title) -> std::optional<std::string> {
    const std::string k = runner_.keyOf(title);
    return k.empty() ? formats::quotedText(title) : k;
  };
  if (scene.moment.alert && scene.moment.alert->waits) {
    // The program is in its modal loop: only the alert's buttons answer a click.
    if (hit.kind != Kind::alertButton) return;
    const auto& buttons = scene.moment.alert->buttons;
    const auto found = std::find(buttons.begin(), buttons.end(), hit.title);
    const long button = buttons.empty() ? 1 : found - buttons.begin() + 1;
    if (buttons.empty() || found != buttons.end())
      play_(LineWriter("alert-answer").integer(button).line());
    return;
  }
  if (scene.moment.openPanel) {
    // The panel is modal: a click elsewhere does nothing.
    const auto& items = scene.moment.openPanel->items;
    if (hit.kind == Kind::panelItem && hit.index >= 0 &&
        static_cast<std::size_t>(hit.index) < items.size()) {
      // A path that no scenario line can hold is not offered as an answer.
      if (auto path = formats::quotedText(items[static_cast<std::size_t>(hit.index)]))
        answerPanel(*path);
    }
    if (hit.kind == Kind::panelCancel) answerPanel("cancel");
    return;
  }
  if (scene.moment.statusMenu) {
    // An open menu takes the click: a row is chosen, a disabled one does nothing, and a click
    // anywhere else closes the menu and reaches no application.
    const auto& rows = *scene.moment.statusMenu;
    if (hit.kind == Kind::menuRow) {
      const auto index = static_cast<std::size_t>(hit.index);
      const bool enabled = index < rows.size() && rows[index].enabled && !rows[index].separator;
      const std::string row = enabled ? runner_.menuRowKey(hit.index) : std::string();
      if (!row.empty()) play_(LineWriter("menu choose").word(row).line());
      return;
    }
    if (hit.kind != Kind::menuOther) runner_.dismissMoment();
    return;
  }
  switch (hit.kind) {
    case Kind::statusItem:
      play_(LineWriter("menu").line());
      return;
    case Kind::menuRow:
    case Kind::menuOther:
      return;  // a menu no longer shown
    case Kind::alertButton:
    case Kind::alertOther:
      // A modal alert has had its answer the moment it ran; a click puts it away.
      runner_.dismissMoment();
      return;
    case Kind::button:
      if (const auto control = key(hit.title)) {
        inProgramWindow(hit.window);
        if (*control == kOpensPanel) {
          runner_.showOpenPanel();
          return;
        }
        play_(LineWriter("view-click").word(*control).line());
      }
      return;
    case Kind::rowButton:
      if (const auto control = key(hit.title)) {
        inProgramWindow(hit.window);
        play_(LineWriter("view-click").word(*control).option("row", hit.index).line());
      }
      return;
    case Kind::checkbox:
      if (const auto control = key(hit.title)) {
        inProgramWindow(hit.window);
        play_(LineWriter("view-toggle").word(*control).line());
      }
      return;
    case Kind::sheetButton: {
      // The document's answer, as the scenario lines that do the same: Cancel puts the sheet
      // away; Save and Don't Save both end in the window closing.
      const std::string window = runner_.windowHandle(hit.window);
      if (window.empty()) break;
      play_(LineWriter(hit.title == "cancel" ? "dismiss-sheet" : "close").word(window).line());
      return;
    }
    case Kind::dockIcon: {
      // An application that has ended keeps its icon, but no line can start it again.
      const auto& icons = scene.dock.icons;
      const auto index = static_cast<std::size_t>(hit.index);
      const std::string app = index < icons.size() && icons[index].running
                                  ? runner_.appHandle(icons[index].app)
                                  : std::string();
      if (!app.empty()) play_(LineWriter("dock-click").word(app).line());
      return;
    }
    case Kind::dockTile: {
      const auto& tiles = scene.dock.tiles;
      const auto index = static_cast<std::size_t>(hit.index);
      const std::string window =
          index < tiles.size()
              ? runner_.windowHandle(static_cast<std::uint32_t>(tiles[index].window))
              : std::string();
      if (!window.empty()) play_(LineWriter("dock-click").word(window).line());
      return;
    }
    case Kind::dockOther:
      return;  // the Dock's plate: nothing there to click
    case Kind::panelItem:
    case Kind::panelCancel:
    case Kind::panelOther:  // a panel no longer shown
    case Kind::listRow:
    case Kind::world:
      break;
  }
  if (auto part = runner_.partAt(p)) {
    play_(LineWriter("click").word(*part).line());
    return;
  }
  play_(LineWriter("click").point(p).line());
}

void Gestures::key(std::uint64_t modifiers, const std::string& key) {
  if (key.empty()) return;
  const auto named = language::wordValue(language::kNamedKeys, key);
  const bool isReturn = named == language::kReturnKey, isEscape = named == language::kEscapeKey;
  const picture::Moment moment = runner_.scene().moment;
  // A modal alert has the keys: Return presses its first button, Escape its Cancel button
  // when it has one; the rest go nowhere.
  if (moment.alert && moment.alert->waits) {
    if (modifiers == 0 && isReturn) play_(LineWriter("alert-answer").integer(1).line());
    if (modifiers == 0 && isEscape && moment.alert->cancel)
      play_(LineWriter("alert-answer").word("escape").line());
    return;
  }
  // The open panel has the keys: Escape cancels it, the rest go nowhere.
  if (moment.openPanel) {
    if (modifiers == 0 && isEscape) answerPanel("cancel");
    return;
  }
  // So has an open menu: Escape closes it, and reaches no application.
  if (moment.statusMenu) {
    if (isEscape) runner_.dismissMoment();
    return;
  }
  play_(LineWriter("key").word(language::comboText(modifiers, key)).line());
}

}  // namespace vespane::live
