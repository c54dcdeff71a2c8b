/*
 * Lays out a window's accessibility elements as a flat vector and answers which of them lies under
 * a point. The constructor adds the window as node 0 and then its parts, so a parent's index is
 * lower than its children's. Hit testing compares frames and depths, and the button and title-bar
 * questions build on it. Sheets are appended after the parts and marked gone when dismissed, which
 * leaves existing indices valid.
 */
#include "desktop/ElementTree.hpp"

#include <algorithm>

namespace vespane::desktop {

namespace {

// Deeper nesting than this is no window a person meets; the cap keeps node numbers in range.
constexpr int kMaxDepth = 1000;

}  // namespace

const char* subroleOfKind(WindowKind kind) {
  switch (kind) {
    case WindowKind::standard:
      return "AXStandardWindow";
    case WindowKind::dialog:
      return "AXDialog";
    case WindowKind::floating:
      return "AXFloatingWindow";
    case WindowKind::systemDialog:
      return "AXSystemDialog";
  }
  // Reached by a value that matches no case, which then counts as a standard window.
  return "AXStandardWindow";
}

ElementTree::ElementTree(const Rect& frame, const WindowParams& params) : frame_(frame) {
  const WindowChrome chrome{frame};

  // The window's own subrole is answered by the Accessibility service from the params (it may be
  // missing or of a wrong type); the node keeps the kind's subrole for reference.
  add(ElementNode::Part::window, "AXWindow", subroleOfKind(params.kind), -1, frame);

  if (params.hasCloseButton) {
    const Rect button = chrome.button(WindowArea::close);
    int parent = 0;
    // closeDepth is the button's own depth: 3 gives groups at depths 1 and 2 and the button at 3,
    // while 0 is raised to 1 and puts the button directly under the window. The groups share the
    // button's frame, so depth alone tells them apart in deepestAt.
    const int depth = std::clamp(params.closeDepth, 1, kMaxDepth);
    for (int level = 1; level < depth; ++level)
      parent = add(ElementNode::Part::closeGroup, "AXGroup", std::nullopt, parent, button);
    const int closeIndex =
        add(ElementNode::Part::closeButton, "AXButton", "AXCloseButton", parent, button);
    closeButton_ = static_cast<std::size_t>(closeIndex);
    if (params.closeInner)
      add(ElementNode::Part::closeInner, "AXImage", std::nullopt, closeIndex,
          Rect{{button.origin.x + 3, button.origin.y + 3}, {8, 8}});
  }
  add(ElementNode::Part::minimize, "AXButton", "AXMinimizeButton", 0,
      chrome.button(WindowArea::minimize));
  add(ElementNode::Part::zoom, "AXButton", "AXZoomButton", 0, chrome.button(WindowArea::zoom));
  add(ElementNode::Part::title, "AXStaticText", std::nullopt, 0, chrome.titleSpan());
  add(ElementNode::Part::toolbar, "AXToolbar", std::nullopt, 0, chrome.toolbar());

  const Rect content = chrome.content();
  int parent = 0;
  const int depth = std::clamp(params.contentDepth, 1, kMaxDepth);
  for (int level = 1; level < depth; ++level)
    parent = add(ElementNode::Part::contentGroup, "AXGroup", std::nullopt, parent, content);
  add(ElementNode::Part::content, "AXTextArea", std::nullopt, parent, content);
}

int ElementTree::add(ElementNode::Part part, std::string role, std::optional<std::string> subrole,
                     int parent, Rect frame) {
  // The parent must already be in nodes_, since its depth is read here; -1 is for the window
  // itself.
  const int depth = parent < 0 ? 0 : nodes_[static_cast<std::size_t>(parent)].depth + 1;
  nodes_.push_back(ElementNode{part, std::move(role), std::move(subrole), parent, depth, frame});
  return static_cast<int>(nodes_.size() - 1);
}

// Each showing gets a new node, and at most one sheet is up at a time.
void ElementTree::showSheet(const Rect& frame) {
  hideSheet();
  sheet_ =
      static_cast<std::size_t>(add(ElementNode::Part::sheet, "AXSheet", std::nullopt, 0, frame));
}

void ElementTree::hideSheet() {
  // The node is marked and not erased, because erasing would shift the indices that parents,
  // closeButton_ and outside references rely on.
  if (sheet_) nodes_[*sheet_].gone = true;
  sheet_.reset();
}

std::size_t ElementTree::deepestAt(Point p) const {
  // A sheet lies over the content it covers.
  if (sheet_ && nodes_[*sheet_].frame.contains(p)) return *sheet_;
  std::size_t best = 0;
  for (std::size_t i = 1; i < nodes_.size(); ++i) {
    if (nodes_[i].gone) continue;
    // The comparison is strict, so among nodes of equal depth the one added first wins.
    if (nodes_[i].frame.contains(p) && nodes_[i].depth > nodes_[best].depth) best = i;
  }
  return best;
}

bool ElementTree::isInCloseButton(std::size_t index) const {
  if (!closeButton_) return false;
  // Climbs from the node to the window, whose parent of -1 ends the loop. The groups around the
  // close button lie above it on that path, so they do not count as inside it.
  for (int i = static_cast<int>(index); i >= 0; i = nodes_[static_cast<std::size_t>(i)].parent) {
    if (static_cast<std::size_t>(i) == *closeButton_) return true;
  }
  return false;
}

std::optional<ElementNode::Part> ElementTree::buttonAt(Point p) const {
  // A sheet over a button is found first, so a covered button is not reported.
  const std::size_t at = deepestAt(p);
  if (isInCloseButton(at)) return ElementNode::Part::closeButton;
  const ElementNode::Part part = nodes_[at].part;
  if (part == ElementNode::Part::minimize || part == ElementNode::Part::zoom) return part;
  return std::nullopt;
}

bool ElementTree::isOnTitleBar(Point p) const {
  return WindowChrome{frame_}.titleBar().contains(p) && !buttonAt(p);
}

void ElementTree::layOut(const Rect& frame, const WindowParams& params, std::optional<Rect> sheet) {
  // The parts come first and in the same order for the same params; sheets follow them.
  const ElementTree fresh(frame, params);
  // Frames are copied by index, so params must give the same close button and depths as at
  // construction. The sheets' nodes lie past the end of the fresh tree and are not touched here.
  for (std::size_t i = 0; i < fresh.nodes_.size() && i < nodes_.size(); ++i)
    nodes_[i].frame = fresh.nodes_[i].frame;
  if (sheet_ && sheet) nodes_[*sheet_].frame = *sheet;
  frame_ = frame;
}

Point ElementTree::partPoint(WindowArea area) const {
  return WindowChrome{frame_}.aim(area);
}

}  // namespace vespane::desktop
