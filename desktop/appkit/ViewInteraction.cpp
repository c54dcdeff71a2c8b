/*
 * Reads and clicks a ViewNode tree that the caller supplies and that is never modified here. The
 * reading functions turn it into text or lists, while the clicking ones look for a node by title
 * and run the closure it carries. Searches go depth first, parents before children, so the first
 * match is the same one a reader meets first in the drawing. A shown alert takes over: content
 * controls are blocked until it is gone. Closures are copied out before they run, since running
 * one may replace the tree.
 */
#include "desktop/appkit/ViewInteraction.hpp"

#include <algorithm>
#include <sstream>

#include "formats/QuotedText.hpp"

namespace vespane::desktop {

namespace {

const char* kindName(ViewNode::Kind kind) {
  switch (kind) {
    case ViewNode::Kind::vstack:
      return "VStack";
    case ViewNode::Kind::hstack:
      return "HStack";
    case ViewNode::Kind::text:
      return "Text";
    case ViewNode::Kind::button:
      return "Button";
    case ViewNode::Kind::borderlessButton:
      return "BorderlessButton";
    case ViewNode::Kind::checkbox:
      return "Checkbox";
    case ViewNode::Kind::list:
      return "List";
    case ViewNode::Kind::row:
      return "Row";
    case ViewNode::Kind::divider:
      return "Divider";
    case ViewNode::Kind::spacer:
      return "Spacer";
    case ViewNode::Kind::link:
      return "Link";
    case ViewNode::Kind::image:
      return "Image";
  }
  // Reached only by a value outside the cases above.
  return "?";
}

const char* styleName(TextStyle s) {
  switch (s) {
    case TextStyle::body:
      return "body";
    case TextStyle::title2:
      return "title2";
    case TextStyle::headline:
      return "headline";
    case TextStyle::callout:
      return "callout";
    case TextStyle::caption:
      return "caption";
  }
  return "?";
}

// Uses the stream's default format, with at most six significant digits and no trailing zeros:
// 12.0 gives "12" and 0.5 gives "0.5".
std::string number(double d) {
  std::ostringstream out;
  out << d;
  return out.str();
}

bool isLabelled(ViewNode::Kind k) {
  return k == ViewNode::Kind::text || k == ViewNode::Kind::button ||
         k == ViewNode::Kind::borderlessButton || k == ViewNode::Kind::checkbox ||
         k == ViewNode::Kind::link;
}

bool isButton(ViewNode::Kind k) {
  return k == ViewNode::Kind::button || k == ViewNode::Kind::borderlessButton;
}

using NameOf = std::function<std::string(const std::string&)>;

// An empty function or an empty answer adds nothing. If nameOf gives "save", the note is "
// (save)", with its leading space.
std::string nameNote(const NameOf& nameOf, const std::string& title) {
  std::string name = nameOf ? nameOf(title) : std::string();
  return name.empty() ? name : " (" + name + ")";
}

// Appends one line for the node, then its children one level deeper, then its alert at the
// children's depth. Depth 2 indents by four spaces. Attributes at their usual value, such as body
// style, are left out to keep the drawing short.
void renderInto(const ViewNode& n, int depth, const NameOf& nameOf, std::string& out) {
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  line += kindName(n.kind);
  if (n.kind == ViewNode::Kind::row) line += " " + n.id;
  if (isLabelled(n.kind)) {
    line += ' ';
    line += formats::shownQuoted(n.text);
    if (isButton(n.kind) || n.kind == ViewNode::Kind::checkbox) line += nameNote(nameOf, n.text);
  }
  if (n.kind == ViewNode::Kind::link) line += " -> " + n.url;
  if (n.kind == ViewNode::Kind::checkbox) line += n.isOn ? " [on]" : " [off]";
  if (n.kind == ViewNode::Kind::image) line += n.image ? " " + n.image->name : " (none)";
  if (n.kind == ViewNode::Kind::vstack) {
    if (n.horizontalAlignment == HorizontalAlignment::leading) line += " leading";
    if (n.horizontalAlignment == HorizontalAlignment::trailing) line += " trailing";
  }
  if (n.kind == ViewNode::Kind::hstack) {
    if (n.verticalAlignment == VerticalAlignment::top) line += " top";
    if (n.verticalAlignment == VerticalAlignment::bottom) line += " bottom";
  }
  if (n.spacing) line += " spacing=" + number(*n.spacing);
  if (n.style != TextStyle::body) line += std::string(" ") + styleName(n.style);
  if (n.weight == FontWeight::bold) line += " bold";
  if (n.color == TextColor::secondary) line += " secondary";
  if (n.controlSize == ControlSize::small) line += " small";
  if (n.padding) line += " padding=" + number(*n.padding);
  // Drawn only when both dimensions are set.
  if (n.width && n.height) line += " frame=" + number(*n.width) + "x" + number(*n.height);
  if (n.minHeight) line += " minHeight=" + number(*n.minHeight);
  if (n.fillsWidth) line += " fillWidth";
  out += line + "\n";
  for (const auto& c : n.children) renderInto(c, depth + 1, nameOf, out);
  if (n.alert) {
    std::string a(static_cast<std::size_t>(depth + 1) * 2, ' ');
    a += "Alert " + formats::shownQuoted(n.alert->title) + " " +
         formats::shownQuoted(n.alert->message);
    // A cancel button titled Stop, without a name note, is drawn as [Stop cancel].
    for (const auto& b : n.alert->buttons)
      a += " [" + b.title + nameNote(nameOf, b.title) + (b.isCancel ? " cancel]" : "]");
    out += a + "\n";
  }
}

// Tests the node itself before its children and stops at the first match. The result points into
// the tree, so it must not be used after the tree changes; null means no match.
template <typename F>
const ViewNode* findNode(const ViewNode& n, const F& match) {
  if (match(n)) return &n;
  for (const auto& c : n.children)
    if (auto found = findNode(c, match)) return found;
  return nullptr;
}

void collectTexts(const ViewNode& n, bool skipButtons, std::vector<std::string>& out) {
  // With `skipButtons` only plain texts remain: the labels of checkboxes and links are dropped as
  // well as those of buttons.
  if (isLabelled(n.kind) && !(skipButtons && n.kind != ViewNode::Kind::text)) out.push_back(n.text);
  for (const auto& c : n.children) collectTexts(c, skipButtons, out);
}

}  // namespace

// An alert may hang on any node; when several do, the first in search order counts as shown.
const ViewAlert* shownAlert(const ViewNode& root) {
  auto n = findNode(root, [](const ViewNode& x) { return x.alert != nullptr; });
  return n ? n->alert.get() : nullptr;
}

std::string renderView(const ViewNode& root, const NameOf& nameOf) {
  std::string out;
  renderInto(root, 0, nameOf, out);
  return out;
}

std::vector<std::string> clickableTitles(const ViewNode& root, bool checkboxes) {
  std::vector<std::string> out;
  // Repeated titles are dropped because a click by title alone reaches only the first one. The
  // linear search keeps the drawing order.
  auto add = [&](const std::string& title) {
    if (std::find(out.begin(), out.end(), title) == out.end()) out.push_back(title);
  };
  // Returns before the content is walked, matching clickButton, which refuses content buttons
  // while an alert is shown.
  if (auto alert = shownAlert(root)) {
    for (const auto& b : alert->buttons) add(b.title);
    return out;
  }
  std::function<void(const ViewNode&)> walk = [&](const ViewNode& n) {
    if (checkboxes ? n.kind == ViewNode::Kind::checkbox : isButton(n.kind)) add(n.text);
    for (const auto& c : n.children) walk(c);
  };
  walk(root);
  return out;
}

std::vector<std::string> visibleTexts(const ViewNode& root) {
  std::vector<std::string> out;
  collectTexts(root, false, out);
  // The alert's texts come last, wherever in the tree it hangs. Repeated texts are kept, unlike in
  // clickableTitles.
  if (auto a = shownAlert(root)) {
    out.push_back(a->title);
    out.push_back(a->message);
    for (const auto& b : a->buttons) out.push_back(b.title);
  }
  return out;
}

std::vector<ListRowTexts> listRows(const ViewNode& root) {
  std::vector<ListRowTexts> out;
  auto list = findNode(root, [](const ViewNode& n) { return n.kind == ViewNode::Kind::list; });
  if (!list) return out;
  // Each direct child of the list counts as a row, so a position here plus one is the `row` that
  // clickButton takes.
  for (const auto& row : list->children) {
    ListRowTexts r{row.id, {}};
    collectTexts(row, true, r.lines);
    out.push_back(std::move(r));
  }
  return out;
}

ClickResult clickButton(const ViewNode& root, const std::string& title, std::optional<int> row) {
  // While an alert is shown `row` is ignored, and a title that none of its buttons has gives
  // blocked, not notFound.
  if (auto alert = shownAlert(root)) {
    for (const auto& b : alert->buttons) {
      if (b.title != title) continue;
      // Copies: the actions may change the view that owns the tree's closures.
      auto action = b.action;
      auto dismiss = alert->onDismiss;
      // The action runs before the dismissal, and neither `alert` nor `b` is touched after it,
      // since both may be gone by then.
      if (action) action();
      if (dismiss) dismiss();
      return ClickResult::clicked;
    }
    return ClickResult::blocked;
  }
  const ViewNode* scope = &root;
  if (row) {
    auto list = findNode(root, [](const ViewNode& n) { return n.kind == ViewNode::Kind::list; });
    // Rows count from 1: in a list of three, row 3 is children[2], while 0 and 4 give noSuchRow.
    // So does a tree without a list.
    if (!list || *row < 1 || static_cast<std::size_t>(*row) > list->children.size())
      return ClickResult::noSuchRow;
    scope = &list->children[static_cast<std::size_t>(*row) - 1];
  }
  auto button =
      findNode(*scope, [&](const ViewNode& n) { return isButton(n.kind) && n.text == title; });
  if (!button) return ClickResult::notFound;
  auto action = button->action;
  // A button without an action still counts as clicked.
  if (action) action();
  return ClickResult::clicked;
}

ClickResult toggleCheckbox(const ViewNode& root, const std::string& title) {
  if (shownAlert(root)) return ClickResult::blocked;
  auto box = findNode(root, [&](const ViewNode& n) {
    return n.kind == ViewNode::Kind::checkbox && n.text == title;
  });
  if (!box) return ClickResult::notFound;
  auto toggle = box->onToggle;
  // Worked out before the call, which may replace the tree. The node itself keeps its old value;
  // the new state shows only in a tree built after the closure has taken it in.
  bool next = !box->isOn;
  if (toggle) toggle(next);
  return ClickResult::clicked;
}

ClickResult openLink(const ViewNode& root, const std::string& title, Workspace& workspace) {
  if (shownAlert(root)) return ClickResult::blocked;
  auto link = findNode(
      root, [&](const ViewNode& n) { return n.kind == ViewNode::Kind::link && n.text == title; });
  if (!link) return ClickResult::notFound;
  // The result says only that the link was found and passed on, not whether anything opened.
  workspace.openURL(link->url);
  return ClickResult::clicked;
}

}  // namespace vespane::desktop
