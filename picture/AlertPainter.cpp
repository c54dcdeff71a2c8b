/*
 * Paints a save sheet, an alert and the card and icon the alert is built from, and records marks
 * for them on the same canvas. The two dialogs are laid out differently: paintSheet fits its
 * contents into a frame it is given, while paintAlert measures its texts first, derives the card's
 * height from them and then draws downwards with a running y. Both draw their buttons through
 * paintButton, so the marked frame is the one painted.
 */
#include "picture/AlertPainter.hpp"

#include <algorithm>

namespace vespane::picture {

namespace {

constexpr double kWidth = 260;
constexpr double kInset = 16;
constexpr double kIcon = 64;
constexpr double kButtonHeight = 24;
constexpr double kButtonGap = 8;
constexpr Font kMessageFont{13, true};
constexpr Font kInformativeFont{11, false};
constexpr Font kButtonFont{13, false};

// The caller gives the mark's kind and title; its frame is filled in here. The mark's title may
// differ from the one shown, as on the sheet, where "Save" is marked "save".
void paintButton(Canvas& canvas, const std::string& title, Rect frame, bool isDefault, Mark mark) {
  if (isDefault) {
    canvas.fillRounded(frame, 6, colours::accent);
  } else {
    canvas.fillRounded(frame, 6, {1, 1, 1});
    canvas.strokeRounded(frame, 6, {0, 0, 0, 0.15}, 0.5);
  }
  const Size t = canvas.measure(title, kButtonFont);
  canvas.text(title, kButtonFont,
              {frame.origin.x + (frame.size.width - t.width) / 2,
               frame.origin.y + (frame.size.height - t.height) / 2},
              isDefault ? Colour{1, 1, 1} : colours::label);
  mark.frame = frame;
  canvas.mark(std::move(mark));
}

void paintButton(Canvas& canvas, const std::string& title, Rect frame, bool isDefault) {
  paintButton(canvas, title, frame, isDefault, {.kind = Mark::Kind::alertButton, .title = title});
}

}  // namespace

void paintSheet(Canvas& canvas, const std::string& document, Rect frame) {
  canvas.save();
  // The clip starts at the sheet's top edge, so no shadow falls above it. With a spread of 12 the
  // largest ring reaches 12 points out at the sides and 16 below, within the 20 and 30 left here.
  canvas.clip(
      {{frame.origin.x - 20, frame.origin.y}, {frame.size.width + 40, frame.size.height + 30}});
  canvas.shadow(frame, 10, 12, 0.3);
  canvas.restore();
  canvas.fillRounded(frame, 10, {0.95, 0.95, 0.95});
  canvas.strokeRounded(frame, 10, {0, 0, 0, 0.15}, 0.5);
  canvas.mark({.kind = Mark::Kind::sheet, .frame = frame});
  canvas.save();
  canvas.clip(frame);
  const double left = frame.origin.x + 20, width = std::max(0.0, frame.size.width - 40);
  double y = frame.origin.y + 18;
  const std::string question =
      "Do you want to save the changes made to the document \u201C" + document + "\u201D?";
  // The text call returns the box of the drawn ink, so a question that wraps onto more lines
  // pushes the next text down.
  y += canvas.text(question, kMessageFont, {left, y}, colours::label, width).size.height + 6;
  canvas.text("Your changes will be lost if you don\u2019t save them.", kInformativeFont, {left, y},
              colours::secondaryLabel, width);
  const double bottom = frame.origin.y + frame.size.height - 16 - kButtonHeight;
  const double buttonWidth = 86;
  // The right edge of the next button, moving left. In a frame 400 wide at x 0, Save spans 294 to
  // 380, Cancel 200 to 286 and Don't Save 20 to 116; below a width of 316 the last two would
  // overlap.
  double right = frame.origin.x + frame.size.width - 20;
  paintButton(canvas, "Save", {{right - buttonWidth, bottom}, {buttonWidth, kButtonHeight}}, true,
              {.kind = Mark::Kind::sheetButton, .title = "save"});
  right -= buttonWidth + kButtonGap;
  paintButton(canvas, "Cancel", {{right - buttonWidth, bottom}, {buttonWidth, kButtonHeight}},
              false, {.kind = Mark::Kind::sheetButton, .title = "cancel"});
  paintButton(canvas, "Don\u2019t Save", {{left, bottom}, {buttonWidth + 10, kButtonHeight}}, false,
              {.kind = Mark::Kind::sheetButton, .title = "dontSave"});
  canvas.restore();
}

Rect paintModalCard(Canvas& canvas, Rect over, double top, Size size, Mark::Kind mark) {
  const Rect card{{over.origin.x + (over.size.width - size.width) / 2, top}, size};
  // The shadow must come before the fill: it reaches in under the rounded corners.
  canvas.shadow(card, 12, 14, 0.25);
  canvas.fillRounded(card, 12, {0.93, 0.93, 0.93, 0.98});
  canvas.strokeRounded(card, 12, {0, 0, 0, 0.12}, 0.5);
  canvas.mark({.kind = mark, .frame = card});
  return card;
}

void paintAppIcon(Canvas& canvas, Rect into, const std::string& glyphFile) {
  canvas.fillRoundedGradient(into, into.size.width * 0.225, {0.36, 0.62, 1.0}, {0.12, 0.36, 0.86});
  const double glyph = into.size.width * 0.6;
  const Rect g{{into.origin.x + (into.size.width - glyph) / 2,
                into.origin.y + (into.size.height - glyph) / 2},
               {glyph, glyph}};
  // An empty path or an unreadable file makes this false, and an outline stands in for the glyph.
  if (!canvas.image(glyphFile, g, Colour{1, 1, 1})) {
    canvas.strokeRounded(g, glyph * 0.2, {1, 1, 1, 0.9}, std::max(1.0, glyph / 16));
  }
}

Rect paintAlert(Canvas& canvas, const AlertLook& alert, Rect over, double top,
                const std::string& iconFile) {
  std::vector<std::string> buttons = alert.buttons;
  // This also keeps buttonRows at 1 or more; it is unsigned, so buttonRows - 1 would wrap round at
  // zero.
  if (buttons.empty()) buttons.push_back("OK");
  const double textWidth = kWidth - 2 * kInset;
  const Size message = canvas.measure(alert.message, kMessageFont, textWidth);
  // Pango gives even an empty text the height of a line, so an empty one is not measured.
  const Size informative = alert.informative.empty()
                               ? Size{}
                               : canvas.measure(alert.informative, kInformativeFont, textWidth);
  // Two buttons sit side by side when both titles fit in half the width; else each takes a row.
  bool sideBySide = buttons.size() == 2;
  // Each half is (228 - 8) / 2 = 110 points, so a title up to 94 wide fits with its 16 of padding.
  for (const auto& b : buttons)
    if (canvas.measure(b, kButtonFont).width + 16 > (textWidth - kButtonGap) / 2)
      sideBySide = false;
  const std::size_t buttonRows = sideBySide ? 1 : buttons.size();
  // These terms must match the steps of y below. A message 16 high with one button and no
  // informative text gives 16 + 64 + 12 + 16 + 18 + 24 + 16 = 166.
  const double height = kInset + kIcon + 12 + message.height +
                        (alert.informative.empty() ? 0 : 6 + informative.height) + 18 +
                        buttonRows * kButtonHeight + (buttonRows - 1) * kButtonGap + kInset;

  const Rect panel = paintModalCard(canvas, over, top, {kWidth, height}, Mark::Kind::alert);

  const double left = panel.origin.x + kInset;
  double y = panel.origin.y + kInset;
  paintAppIcon(canvas, {{panel.origin.x + (kWidth - kIcon) / 2, y}, {kIcon, kIcon}}, iconFile);
  y += kIcon + 12;
  canvas.text(alert.message, kMessageFont, {left, y}, colours::label, textWidth, Align::center);
  y += message.height;
  if (!alert.informative.empty()) {
    y += 6;
    canvas.text(alert.informative, kInformativeFont, {left, y}, colours::label, textWidth,
                Align::center);
    y += informative.height;
  }
  y += 18;
  if (sideBySide) {
    const double w = (textWidth - kButtonGap) / 2;
    // AppKit puts the default (first) button on the right of a pair.
    paintButton(canvas, buttons[1], {{left, y}, {w, kButtonHeight}}, false);
    paintButton(canvas, buttons[0], {{left + w + kButtonGap, y}, {w, kButtonHeight}}, true);
  } else {
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      paintButton(canvas, buttons[i], {{left, y}, {textWidth, kButtonHeight}}, i == 0);
      y += kButtonHeight + kButtonGap;
    }
  }
  return panel;
}

}  // namespace vespane::picture
