#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/Happening.hpp"
#include "desktop/WindowChrome.hpp"
#include "desktop/WindowParams.hpp"
#include "platform/Geometry.hpp"

namespace vespane::desktop {

// The Accessibility subtree of one window, laid out on the window's frame. Node 0 is the window
// element; every other node names its parent by index. Node identities are stable for the life
// of the window, so an element reference keeps meaning the same button.
struct ElementNode {
  enum class Part {
    window,
    closeGroup,
    closeButton,
    closeInner,
    minimize,
    zoom,
    title,
    toolbar,
    contentGroup,
    content,
    sheet
  };
  Part part = Part::window;
  std::string role;
  std::optional<std::string> subrole;
  int parent = -1;  // -1: the application element
  int depth = 0;    // levels below the window
  Rect frame;
  bool gone = false;  // a sheet that was dismissed: its identity is never reused
};

class ElementTree {
 public:
  ElementTree() = default;
  ElementTree(const Rect& frame, const WindowParams& params);

  const std::vector<ElementNode>& nodes() const { return nodes_; }
  const ElementNode& node(std::size_t index) const { return nodes_[index]; }
  std::optional<std::size_t> closeButton() const { return closeButton_; }
  // The deepest node whose frame holds `p`; the window itself when no part does (p is assumed
  // to be inside the window).
  std::size_t deepestAt(Point p) const;
  // A sheet appears as a new child of the window; it goes, and its element with it.
  void showSheet(const Rect& frame);
  void hideSheet();
  // Whether `index` is the close button or an element inside it.
  bool isInCloseButton(std::size_t index) const;
  // The title-bar button under `p` (the close button with whatever lies inside it, minimize,
  // zoom), or none.
  std::optional<ElementNode::Part> buttonAt(Point p) const;
  // Whether `p` lies in the title bar outside its buttons, where a press takes the window.
  bool isOnTitleBar(Point p) const;
  // The parts laid out again on a new frame (a window dragged or zoomed); every node keeps its
  // identity, and a sheet that is up hangs below the title bar again.
  void layOut(const Rect& frame, const WindowParams& params, std::optional<Rect> sheet);
  // The point a person aims at for a part (the innermost element of the content).
  Point partPoint(WindowArea area) const;

 private:
  int add(ElementNode::Part part, std::string role, std::optional<std::string> subrole, int parent,
          Rect frame);

  std::vector<ElementNode> nodes_;
  std::optional<std::size_t> closeButton_;
  std::optional<std::size_t> sheet_;
  Rect frame_;
};

// Element identities: one per window node, one per application, one for the system-wide
// element. Node numbers carry the window handle so a reference to a closed window's button
// never names a later window's.
inline constexpr std::uint64_t kSystemWideNode = 0;
inline constexpr std::uint64_t kApplicationNode = 1;
inline constexpr int kNodeBits = 16;
inline constexpr std::uint64_t windowNode(WindowHandle w, std::size_t index) {
  return (w << kNodeBits) | index;
}

// The "AXSubrole" of a window of that kind.
const char* subroleOfKind(WindowKind kind);

}  // namespace vespane::desktop
