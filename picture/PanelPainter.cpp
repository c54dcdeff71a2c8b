/*
 * Draws a card of fixed width from top to bottom: a message, a list of bundle names and a Cancel
 * button. The card's height must be known before paintModalCard can place it, so the parts are
 * measured first, and a running y then walks down the frame that comes back. Rows and button are
 * marked with the rectangles they were drawn in, so clicks and pixels agree.
 */
#include "picture/PanelPainter.hpp"

#include "picture/AlertPainter.hpp"

#include <algorithm>
#include <string>

namespace vespane::picture {

namespace {

constexpr double kWidth = 420;
constexpr double kInset = 16;
constexpr double kRowHeight = 24;
constexpr std::size_t kMostRows = 12;  // more would run off a small screen
constexpr double kButtonHeight = 24;
constexpr double kButtonWidth = 90;
constexpr Font kMessageFont{13, true};
constexpr Font kRowFont{13, false};
constexpr Font kButtonFont{13, false};

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name. The
// ending is compared in lower case: "/Applications/Tool.APP" shows as "Tool". A name that is just
// ".app" is kept, since cutting it would leave an empty row.
std::string shownName(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  if (name.size() > 4) {
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".app") name.resize(name.size() - 4);
  }
  return name;
}

}  // namespace

Rect paintOpenPanel(Canvas& canvas, const PanelLook& panel, Rect over, double top) {
  const double inner = kWidth - 2 * kInset;
  const Size message = canvas.measure(panel.message, kMessageFont, inner);
  const std::size_t rows = std::min(panel.items.size(), kMostRows);
  // An empty folder still shows its list, with one line saying so.
  const double listHeight = std::max<std::size_t>(rows, 1) * kRowHeight + 8;
  // These terms must match the steps y takes below, or Cancel leaves its place above the bottom
  // inset. A message 16 high over three rows gives a list of 80 and a card of 16 + 16 + 12 + 80 +
  // 16 + 24 + 16 = 180.
  const double height = kInset + message.height + 12 + listHeight + 16 + kButtonHeight + kInset;
  const Rect frame = paintModalCard(canvas, over, top, {kWidth, height}, Mark::Kind::openPanel);

  const double left = frame.origin.x + kInset;
  double y = frame.origin.y + kInset;
  canvas.text(panel.message, kMessageFont, {left, y}, colours::label, inner);
  y += message.height + 12;

  const Rect list{{left, y}, {inner, listHeight}};
  canvas.fillRounded(list, 6, colours::contentBackground);
  canvas.strokeRounded(list, 6, {0, 0, 0, 0.15}, 0.5);
  double rowTop = y + 4;
  if (rows == 0) {
    const Size t = canvas.measure("No applications", kRowFont);
    canvas.text("No applications", kRowFont,
                {left + (inner - t.width) / 2, rowTop + (kRowHeight - t.height) / 2},
                colours::secondaryLabel);
  }
  for (std::size_t i = 0; i < rows; ++i) {
    const Rect row{{left + 4, rowTop}, {inner - 8, kRowHeight}};
    if (i % 2 == 1) canvas.fillRect(row, {0, 0, 0, 0.03});
    const std::string name = shownName(panel.items[i]);
    const Size t = canvas.measure(name, kRowFont);
    // The clip cuts a long name at the row's edge; the text is given no width to wrap at.
    canvas.save();
    canvas.clip(row);
    canvas.text(name, kRowFont, {row.origin.x + 8, rowTop + (kRowHeight - t.height) / 2},
                colours::label);
    canvas.restore();
    canvas.mark({.kind = Mark::Kind::panelItem, .frame = row, .index = static_cast<int>(i)});
    rowTop += kRowHeight;
  }
  y += listHeight + 16;

  const Rect cancel{{frame.origin.x + kWidth - kInset - kButtonWidth, y},
                    {kButtonWidth, kButtonHeight}};
  canvas.fillRounded(cancel, 6, {1, 1, 1});
  canvas.strokeRounded(cancel, 6, {0, 0, 0, 0.15}, 0.5);
  const Size t = canvas.measure("Cancel", kButtonFont);
  canvas.text("Cancel", kButtonFont,
              {cancel.origin.x + (cancel.size.width - t.width) / 2,
               cancel.origin.y + (cancel.size.height - t.height) / 2},
              colours::label);
  canvas.mark({.kind = Mark::Kind::panelCancel, .frame = cancel});
  return frame;
}

}  // namespace vespane::picture
