/*
 * Lays out a tree of view nodes and draws it on a canvas. Layout's measure tells how large a node
 * is for an offered size, and place then draws it in a frame; stacks and lists measure their
 * children again while drawing instead of keeping sizes, so both passes must follow the same
 * rules. Text style and colour travel down by value as an Environment. While a list is drawn,
 * clip_, row_ and rowInk_ tell the marking methods what is visible and which row they are in. An
 * alert found in the tree is painted last, over the content.
 */
#include "picture/ViewPainter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "picture/AlertPainter.hpp"

namespace vespane::picture {

namespace {

using Kind = ViewNode::Kind;

// An offer of this on one side means no limit there: text does not wrap, and a list grows to hold
// its rows.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
constexpr double kDefaultSpacing = 8;
constexpr double kCheckbox = 14;
constexpr double kCheckboxGap = 6;
constexpr double kRowInsetX = 10;
constexpr double kRowInsetY = 6;
constexpr double kListInset = 4;

// What a node inherits from its ancestors' modifiers (SwiftUI's environment).
struct Environment {
  TextStyle style = TextStyle::body;
  TextColor color = TextColor::primary;
};

// body and primary count as "not set", so a node below a headline parent cannot ask for body
// again: it stays headline.
Environment inherit(Environment env, const ViewNode& n) {
  if (n.style != TextStyle::body) env.style = n.style;
  if (n.color != TextColor::primary) env.color = n.color;
  return env;
}

// Weight is read from the node itself and is not inherited. It can only add bold: a headline stays
// bold whatever its weight says.
Font fontOf(const Environment& env, const ViewNode& n) {
  Font f;
  switch (env.style) {
    case TextStyle::body:
      f = {13, false};
      break;
    case TextStyle::title2:
      f = {17, false};
      break;
    case TextStyle::headline:
      f = {13, true};
      break;
    case TextStyle::callout:
      f = {12, false};
      break;
    case TextStyle::caption:
      f = {10, false};
      break;
  }
  if (n.weight == FontWeight::bold) f.bold = true;
  return f;
}

Colour colourOf(const Environment& env) {
  return env.color == TextColor::secondary ? colours::secondaryLabel : colours::label;
}

Font buttonFont(const ViewNode& n) {
  return n.controlSize == ControlSize::small ? Font{11, false} : Font{13, false};
}

// Only the node's own kind counts. A list inside an hstack does not make the hstack grow: in a
// vstack, an hstack with no height of its own is offered unbounded height, and the list takes the
// height of its rows.
bool growsVertically(const ViewNode& n) {
  return (n.kind == Kind::list || n.kind == Kind::spacer) && !n.height;
}

double finite(double v) {
  return std::isfinite(v) ? v : 0;
}

Rect inset(Rect r, double by) {
  return {{r.origin.x + by, r.origin.y + by},
          {std::max(0.0, r.size.width - 2 * by), std::max(0.0, r.size.height - 2 * by)}};
}

Rect unite(std::optional<Rect> a, Rect b) {
  if (!a) return b;
  const double x0 = std::min(a->origin.x, b.origin.x), y0 = std::min(a->origin.y, b.origin.y);
  const double x1 = std::max(a->origin.x + a->size.width, b.origin.x + b.size.width);
  const double y1 = std::max(a->origin.y + a->size.height, b.origin.y + b.size.height);
  return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Depth first, a parent before its children, and the first one found wins. The pointer goes into
// the tree, so it is good only as long as the tree lives.
const ViewAlert* presentedAlert(const ViewNode& n) {
  if (n.alert) return &*n.alert;
  for (const auto& child : n.children)
    if (const ViewAlert* a = presentedAlert(child)) return a;
  return nullptr;
}

class Layout {
 public:
  Layout(Canvas& canvas, const std::string& iconFile, double listScroll)
      : canvas_(canvas), iconFile_(iconFile), listScroll_(listScroll) {}

  // The size the node takes when offered `offer` (either side may be unbounded).
  Size measure(const ViewNode& n, Size offer, Environment env) {
    env = inherit(env, n);
    const double pad = n.padding.value_or(0);
    // Padding lies inside a fixed side: a width of 200 with padding 10 offers the content 180 and
    // still measures 200. Without a fixed width, content 60 wide measures 80.
    Size inner{n.width.value_or(offer.width) - 2 * pad, n.height.value_or(offer.height) - 2 * pad};
    inner = {std::max(0.0, inner.width), std::max(0.0, inner.height)};
    Size content = natural(n, inner, env);
    content = {content.width + 2 * pad, content.height + 2 * pad};
    Size size{n.width.value_or(content.width), n.height.value_or(content.height)};
    if (n.fillsWidth && std::isfinite(offer.width)) size.width = std::max(size.width, offer.width);
    return size;
  }

  // Draws the node in `frame`, the size measure() gave it.
  void place(const ViewNode& n, Rect frame, Environment env) {
    const Environment own = inherit(env, n);
    const double pad = n.padding.value_or(0);
    Rect box = frame;
    if (n.width || n.height) {
      // A fixed frame centres its content.
      Size offer{n.width.value_or(frame.size.width) - 2 * pad,
                 n.height.value_or(frame.size.height) - 2 * pad};
      // Measured afresh because the frame is the fixed size, not the content's. A text 60 wide in
      // a frame 200 wide starts 70 from the left; content larger than the frame is cut to it, so
      // the offset does not go negative.
      Size content = natural(n, {std::max(0.0, offer.width), std::max(0.0, offer.height)}, own);
      content = {std::min(frame.size.width, content.width + 2 * pad),
                 std::min(frame.size.height, content.height + 2 * pad)};
      // An image has no natural size, so centring would shrink it to its padding; it takes the
      // whole frame.
      if (n.kind == Kind::image) content = frame.size;
      box = {{frame.origin.x + (frame.size.width - content.width) / 2,
              frame.origin.y + (frame.size.height - content.height) / 2},
             content};
    }
    draw(n, inset(box, pad), own);
  }

 private:
  Size natural(const ViewNode& n, Size offer, const Environment& env) {
    switch (n.kind) {
      case Kind::text:
        return canvas_.measure(n.text, fontOf(env, n), wrap(offer.width));
      case Kind::button: {
        const Size t = canvas_.measure(n.text, buttonFont(n));
        const bool small = n.controlSize == ControlSize::small;
        // The label is centred when drawn, so this leaves 8 points on each side in a small button
        // and 12 in a regular one.
        return {t.width + (small ? 16 : 24), small ? 18.0 : 22.0};
      }
      case Kind::borderlessButton:
      case Kind::link:
        return canvas_.measure(n.text, fontOf(env, n));
      case Kind::checkbox: {
        const Size t = canvas_.measure(n.text, fontOf(env, n));
        return {kCheckbox + kCheckboxGap + t.width, std::max(kCheckbox, t.height)};
      }
      case Kind::divider:
        return {finite(offer.width), 1};
      case Kind::spacer:
      case Kind::image:
        return {0, 0};
      case Kind::list: {
        // Offered a height, a list takes it and scrolls what does not fit: the controls below
        // it stay in the window however many rows there are.
        if (std::isfinite(offer.height))
          return {finite(offer.width), std::max(offer.height, n.minHeight.value_or(0))};
        // Without a height limit a list is as tall as its rows plus the inset above and below:
        // three rows of 28 make 92.
        double rows = 2 * kListInset;
        for (const auto& row : n.children) rows += rowHeight(row, offer.width, env);
        return {finite(offer.width), std::max(rows, n.minHeight.value_or(0))};
      }
      case Kind::row:
        return n.children.empty() ? Size{} : measure(n.children.front(), offer, env);
      case Kind::vstack:
        return stack(n, offer, env, nullptr);
      case Kind::hstack:
        return stack(n, offer, env, nullptr);
    }
    return {};
  }

  static std::optional<double> wrap(double width) {
    return std::isfinite(width) ? std::optional<double>(width) : std::nullopt;
  }

  double rowHeight(const ViewNode& row, double width, const Environment& env) {
    // drawList measures the row's content at this same width; another width could wrap the text
    // differently and no longer fit the height reserved here. Content 16 high gives a row of 28,
    // and content 10 high gives the minimum of 24.
    const Size content = measure(row, {width - 2 * kRowInsetX, kUnbounded}, env);
    return std::max(24.0, content.height + 2 * kRowInsetY);
  }

  // Measures a stack's children (their sizes into `sizes` when given) and returns its size.
  Size stack(const ViewNode& n, Size offer, const Environment& env, std::vector<Size>* sizes) {
    // Children that do not flex are measured first, then the flexible ones split what is left. In
    // a vstack offered 300 with spacing 8, a text of 20, a list and a button of 22 use 2 * 8 + 42
    // = 58, so the list is offered 242.
    const bool vertical = n.kind == Kind::vstack;
    const double spacing = n.spacing.value_or(kDefaultSpacing);
    const std::size_t count = n.children.size();
    std::vector<Size> measured(count);
    std::vector<std::size_t> flexible;
    double used = count > 1 ? spacing * static_cast<double>(count - 1) : 0;
    double across = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const ViewNode& child = n.children[i];
      const bool flexes = vertical ? growsVertically(child) : child.kind == Kind::spacer;
      if (flexes) {
        flexible.push_back(i);
        continue;
      }
      // In an hstack a child is offered what the gaps and the earlier children leave, so order
      // matters: the first may take all of it and leave the next 0. A child of a vstack gets the
      // full width and no height limit.
      Size childOffer = vertical ? Size{offer.width, kUnbounded}
                                 : Size{std::max(0.0, offer.width - used), offer.height};
      measured[i] = measure(child, childOffer, env);
      used += vertical ? measured[i].height : measured[i].width;
      across = std::max(across, vertical ? measured[i].width : measured[i].height);
    }
    const double room = vertical ? offer.height : offer.width;
    // Unbounded room cannot be divided, so the share is 0: a list in such a vstack is offered a
    // height of 0 and falls back on its minHeight, not on its rows.
    const double share = flexible.empty() || !std::isfinite(room)
                             ? 0
                             : std::max(0.0, room - used) / static_cast<double>(flexible.size());
    for (std::size_t i : flexible) {
      const ViewNode& child = n.children[i];
      // A spacer's natural width is 0, so in an hstack the share is written in directly as its
      // width.
      measured[i] = vertical ? measure(child, {offer.width, share}, env)
                             : Size{share, measure(child, {share, offer.height}, env).height};
      used += vertical ? measured[i].height : measured[i].width;
      across = std::max(across, vertical ? measured[i].width : measured[i].height);
    }
    if (sizes) *sizes = measured;
    return vertical ? Size{across, used} : Size{used, across};
  }

  void draw(const ViewNode& n, Rect r, const Environment& env) {
    const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    switch (n.kind) {
      case Kind::text:
        inked(canvas_.text(n.text, fontOf(env, n), r.origin, colourOf(env), wrap(w)));
        break;
      case Kind::button: {
        canvas_.shadow(r, 5, 1, 0.12);
        canvas_.fillRounded(r, 5, {1, 1, 1});
        canvas_.strokeRounded(r, 5, {0, 0, 0, 0.18}, 0.5);
        const Font f = buttonFont(n);
        const Size t = canvas_.measure(n.text, f);
        inked(canvas_.text(n.text, f, {x + (w - t.width) / 2, y + (h - t.height) / 2},
                           colours::label));
        markControl(Mark::Kind::button, n.text, r);
        break;
      }
      case Kind::borderlessButton:
        inked(canvas_.text(n.text, fontOf(env, n), r.origin, colours::accent));
        markControl(Mark::Kind::button, n.text, r);
        break;
      case Kind::link:
        inked(canvas_.text(n.text, fontOf(env, n), r.origin, colours::link));
        break;
      case Kind::checkbox: {
        const Rect box{{x, y + (h - kCheckbox) / 2}, {kCheckbox, kCheckbox}};
        if (n.isOn) {
          canvas_.fillRounded(box, 3.5, colours::accent);
          const double bx = box.origin.x, by = box.origin.y;
          // Cap, join and line width are settings of the cairo context; without the save they
          // would carry over into later strokes.
          canvas_.save();
          cairo_t* cr = canvas_.cairo();
          cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
          cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
          cairo_set_source_rgb(cr, 1, 1, 1);
          cairo_set_line_width(cr, 1.8);
          cairo_move_to(cr, bx + 3.5, by + 7.5);
          cairo_line_to(cr, bx + 6, by + 10);
          cairo_line_to(cr, bx + 10.5, by + 4);
          cairo_stroke(cr);
          canvas_.restore();
        } else {
          canvas_.fillRounded(box, 3.5, {1, 1, 1});
          canvas_.strokeRounded(box, 3.5, {0, 0, 0, 0.3}, 0.5);
        }
        const Font f = fontOf(env, n);
        const Size t = canvas_.measure(n.text, f);
        inked(canvas_.text(n.text, f, {x + kCheckbox + kCheckboxGap, y + (h - t.height) / 2},
                           colourOf(env)));
        markControl(Mark::Kind::checkbox, n.text, r);
        break;
      }
      case Kind::divider:
        canvas_.line({x, y + 0.5}, {x + w, y + 0.5}, colours::separator);
        break;
      case Kind::spacer:
        break;
      case Kind::image:
        if (n.image) paintAppIcon(canvas_, r, iconFile_);
        break;
      case Kind::list:
        drawList(n, r, env);
        break;
      case Kind::row:
        if (!n.children.empty()) place(n.children.front(), r, env);
        break;
      case Kind::vstack:
      case Kind::hstack:
        drawStack(n, r, env);
        break;
    }
  }

  void drawStack(const ViewNode& n, Rect r, const Environment& env) {
    const bool vertical = n.kind == Kind::vstack;
    std::vector<Size> sizes;
    // Measured again at the size the stack really got, so that flexible children share the actual
    // room and not an earlier offer.
    stack(n, r.size, env, &sizes);
    const double spacing = n.spacing.value_or(kDefaultSpacing);
    double along = vertical ? r.origin.y : r.origin.x;
    for (std::size_t i = 0; i < n.children.size(); ++i) {
      const Size s = sizes[i];
      Rect child;
      if (vertical) {
        double x = r.origin.x;
        if (n.horizontalAlignment == HorizontalAlignment::center) x += (r.size.width - s.width) / 2;
        if (n.horizontalAlignment == HorizontalAlignment::trailing) x += r.size.width - s.width;
        child = {{x, along}, s};
        along += s.height + spacing;
      } else {
        double y = r.origin.y;
        if (n.verticalAlignment == VerticalAlignment::center) y += (r.size.height - s.height) / 2;
        if (n.verticalAlignment == VerticalAlignment::bottom) y += r.size.height - s.height;
        child = {{along, y}, s};
        along += s.width + spacing;
      }
      place(n.children[i], child, env);
    }
  }

  void drawList(const ViewNode& n, Rect r, const Environment& env) {
    canvas_.fillRounded(r, 6, colours::contentBackground);
    canvas_.strokeRounded(r, 6, {0, 0, 0, 0.12}, 0.5);
    canvas_.save();
    const Rect visible = inset(r, 1);
    canvas_.clip(visible);
    const std::optional<Rect> outerClip = clip_;
    clip_ = visible;
    // The heights are needed before the first row is drawn, since the scroll limit depends on
    // their total.
    std::vector<double> heights;
    heights.reserve(n.children.size());
    double total = 2 * kListInset;
    for (const auto& row : n.children)
      total += heights.emplace_back(rowHeight(row, r.size.width, env));
    // The inner max keeps the upper bound from going below 0, so a list that fits does not scroll.
    // With 500 of rows in a height of 200, a listScroll_ of 400 is held to 300.
    const double offset = std::clamp(listScroll_, 0.0, std::max(0.0, total - r.size.height));
    canvas_.mark({.kind = Mark::Kind::list, .frame = r, .extent = total});
    double y = r.origin.y + kListInset - offset;
    for (std::size_t i = 0; i < n.children.size(); ++i) {
      const ViewNode& row = n.children[i];
      const double h = heights[i];
      const Rect rowFrame{{r.origin.x + kListInset, y}, {r.size.width - 2 * kListInset, h}};
      // Stepped on before the skips below, so that a row out of view still takes up its height.
      y += h;
      // Rows out of the list's view are not laid out at all: nothing of them can be clicked.
      if (rowFrame.origin.y >= visible.origin.y + visible.size.height) continue;
      if (rowFrame.origin.y + h <= visible.origin.y) continue;
      if (i > 0)
        canvas_.line({rowFrame.origin.x + kRowInsetX, rowFrame.origin.y},
                     {rowFrame.origin.x + rowFrame.size.width - kRowInsetX, rowFrame.origin.y},
                     colours::separator, 0.5);
      const Size content = measure(row, {r.size.width - 2 * kRowInsetX, kUnbounded}, env);
      // Engaged but empty: inked starts collecting, and the inner value is still empty afterwards
      // if the row drew no text.
      rowInk_.emplace();
      row_ = static_cast<int>(i) + 1;
      place(row,
            {{r.origin.x + kRowInsetX, rowFrame.origin.y + (h - content.height) / 2},
             {r.size.width - 2 * kRowInsetX, content.height}},
            env);
      row_.reset();
      markClipped({.kind = Mark::Kind::row, .frame = rowFrame, .title = row.id});
      if (*rowInk_) markClipped({.kind = Mark::Kind::rowText, .frame = **rowInk_, .title = row.id});
      rowInk_.reset();
    }
    if (total > r.size.height) {
      // The overlay scroll bar a list shows while there is more than fits, as far down its
      // track as the list is scrolled.
      const double track = r.size.height - 8;
      // A height of 200 and a total of 500 give a track of 192 and a thumb of 76.8; scrolled 150
      // of 300, the thumb starts 4 + 57.6 below the list's top. At the full offset it ends where
      // the track ends, also when its length was raised to 20.
      const double length = std::max(20.0, track * r.size.height / total);
      const Rect thumb{{r.origin.x + r.size.width - 9,
                        r.origin.y + 4 + (track - length) * offset / (total - r.size.height)},
                       {6, length}};
      canvas_.fillRounded(thumb, 3, {0, 0, 0, 0.35});
      canvas_.mark({.kind = Mark::Kind::scrollBar, .frame = thumb});
    }
    clip_ = outerClip;
    canvas_.restore();
  }

  // A control's frame, for whoever tests clicks against what was drawn: inside a list row it
  // carries the row's number.
  void markControl(Mark::Kind kind, const std::string& title, Rect frame) {
    // Only a button carries the row's number; a checkbox in a row keeps its own kind and is given
    // no index.
    if (row_ && kind == Mark::Kind::button)
      markClipped({.kind = Mark::Kind::rowButton, .frame = frame, .index = *row_, .title = title});
    else
      markClipped({.kind = kind, .frame = frame, .title = title});
  }

  // A mark cut to the list's visible area: what is scrolled out of view cannot be clicked.
  void markClipped(Mark mark) {
    Rect& frame = mark.frame;
    if (clip_) {
      const double x0 = std::max(frame.origin.x, clip_->origin.x);
      const double y0 = std::max(frame.origin.y, clip_->origin.y);
      const double x1 =
          std::min(frame.origin.x + frame.size.width, clip_->origin.x + clip_->size.width);
      const double y1 =
          std::min(frame.origin.y + frame.size.height, clip_->origin.y + clip_->size.height);
      // A mark that only touches the edge is dropped too. With a visible part from 100 to 300, a
      // button from 290 to 312 is marked 10 high, and one starting at 300 not at all.
      if (x1 <= x0 || y1 <= y0) return;
      frame = {{x0, y0}, {x1 - x0, y1 - y0}};
    }
    canvas_.mark(std::move(mark));
  }

  // The ink of a text; inside a list row it counts towards the row's text.
  void inked(Rect ink) {
    // Ink without width is left out: uniting it would stretch the row's text to a place where
    // nothing is drawn.
    if (rowInk_ && ink.size.width > 0) *rowInk_ = unite(*rowInk_, ink);
  }

  Canvas& canvas_;
  const std::string& iconFile_;
  // The outer optional says whether a row is being drawn, the inner one whether ink has been seen
  // in it.
  std::optional<std::optional<Rect>> rowInk_;  // set while a row is drawn
  std::optional<int> row_;                     // the row being drawn, from 1
  std::optional<Rect> clip_;                   // the visible part of the list being drawn
  double listScroll_ = 0;
};

}  // namespace

void paintView(Canvas& canvas, const ViewNode& root, Rect area, const std::string& iconFile,
               double listScroll) {
  Layout layout(canvas, iconFile, listScroll);
  const Size size = layout.measure(root, area.size, {});
  canvas.save();
  canvas.clip(area);
  // The content sits at the top of the window, centred across it.
  const Rect frame{
      {area.origin.x + std::max(0.0, (area.size.width - size.width) / 2), area.origin.y},
      {std::min(size.width, area.size.width), std::min(size.height, area.size.height)}};
  layout.place(root, frame, {});
  // Painted after the content but before the clip is lifted, so the alert lies over the view and
  // stays inside its area. An alert without buttons passes an empty list on.
  if (const ViewAlert* alert = presentedAlert(root)) {
    AlertLook look{alert->title, alert->message, {}};
    for (const auto& b : alert->buttons) look.buttons.push_back(b.title);
    paintAlert(canvas, look, area, area.origin.y, iconFile);
  }
  canvas.restore();
}

}  // namespace vespane::picture
