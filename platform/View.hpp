#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Bundle.hpp"

namespace vespane {

// A small declarative vocabulary in the manner of SwiftUI. A view's body() returns a plain tree
// of nodes, built afresh on every call from the view's model and state, so whoever shows it
// always sees the current content. Actions are closures over the view that built them; a tree
// must not outlive its view.

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };
enum class TextStyle { body, title2, headline, callout, caption };
enum class FontWeight { regular, bold };
enum class TextColor { primary, secondary };
enum class ControlSize { regular, small };

struct ViewNode;

// An alert attached to a node (.alert(title, isPresented:)): present in the tree exactly while it
// is shown. While shown, only its buttons can be clicked.
struct ViewAlert {
  struct Button {
    std::string title;
    bool isCancel = false;
    std::function<void()> action;
  };
  std::string title;
  std::string message;
  std::vector<Button> buttons;
  // Runs after a button's action, and when the alert goes away in any other way.
  std::function<void()> onDismiss;
};

struct ViewNode {
  enum class Kind {
    vstack,
    hstack,
    text,
    button,
    borderlessButton,
    checkbox,
    list,
    row,  // one row of a list, with its identity
    divider,
    spacer,
    link,
    image,
  };

  Kind kind = Kind::vstack;
  std::string text;  // text; the label of a button, checkbox or link
  std::string url;   // link
  std::string id;    // row identity
  HorizontalAlignment horizontalAlignment = HorizontalAlignment::center;
  VerticalAlignment verticalAlignment = VerticalAlignment::center;
  std::optional<double> spacing;
  TextStyle style = TextStyle::body;
  FontWeight weight = FontWeight::regular;
  TextColor color = TextColor::primary;
  ControlSize controlSize = ControlSize::regular;
  bool isOn = false;                    // checkbox
  std::function<void()> action;         // button
  std::function<void(bool)> onToggle;   // checkbox: receives the new value
  std::optional<Image> image;           // image: none draws nothing
  int imageScaling = 0;                 // NSImageScaling of an image view
  std::optional<double> padding;        // the same inset on every side
  std::optional<double> width, height;  // a fixed frame
  std::optional<double> minHeight;      // list
  bool fillsWidth = false;              // .frame(maxWidth: .infinity)
  // Shared, not held in place: nearly every node has none, and a node is copied and moved
  // often enough (a list of thousands of rows) that its size counts.
  std::shared_ptr<const ViewAlert> alert;
  std::vector<ViewNode> children;

  // Modifiers, for chaining on a freshly built node.
  ViewNode font(TextStyle s) && {
    style = s;
    return std::move(*this);
  }
  ViewNode bold() && {
    weight = FontWeight::bold;
    return std::move(*this);
  }
  ViewNode foreground(TextColor c) && {
    color = c;
    return std::move(*this);
  }
  ViewNode controlSized(ControlSize s) && {
    controlSize = s;
    return std::move(*this);
  }
  ViewNode padded(double inset) && {
    padding = inset;
    return std::move(*this);
  }
  ViewNode frame(double w, double h) && {
    width = w;
    height = h;
    return std::move(*this);
  }
  ViewNode frameMinHeight(double h) && {
    minHeight = h;
    return std::move(*this);
  }
  ViewNode fillWidth() && {
    fillsWidth = true;
    return std::move(*this);
  }
  ViewNode alerting(std::optional<ViewAlert> a) && {
    if (a) alert = std::make_shared<const ViewAlert>(std::move(*a));
    return std::move(*this);
  }
};

// The children of a stack or a list, moved in. A braced list copies every subtree (its
// elements are const), which for a list of thousands of rows is most of the cost of a body.
template <typename... Nodes>
std::vector<ViewNode> Children(Nodes&&... nodes) {
  std::vector<ViewNode> children;
  children.reserve(sizeof...(nodes));
  (children.push_back(std::forward<Nodes>(nodes)), ...);
  return children;
}

// The building blocks. Spacing absent means the system's default.
ViewNode VStack(HorizontalAlignment alignment, std::optional<double> spacing,
                std::vector<ViewNode> children);
ViewNode HStack(VerticalAlignment alignment, std::optional<double> spacing,
                std::vector<ViewNode> children);
ViewNode Text(std::string text);
ViewNode Button(std::string title, std::function<void()> action);
ViewNode BorderlessButton(std::string title, std::function<void()> action);
ViewNode Checkbox(std::string title, bool isOn, std::function<void(bool)> onToggle);
// A scrolling list; each child is a Row.
ViewNode List(std::vector<ViewNode> rows);
ViewNode Row(std::string id, ViewNode content);
ViewNode Divider();
ViewNode Spacer();
ViewNode Link(std::string label, std::string url);
ViewNode ImageView(std::optional<Image> image, double width, double height);

// A declarative view (a SwiftUI View): what a window hosts.
class View {
 public:
  virtual ~View() = default;
  virtual ViewNode body() = 0;
  // The alert the view presents now (what its .alert(isPresented:) is bound to), or null. The
  // host asks after every turn of its run loop, as AppKit watches the binding rather than
  // rendering the body; this default builds the body and looks, and a view whose body is costly
  // (a list of thousands of rows) answers from its state. Both must give the same alert.
  virtual std::shared_ptr<const ViewAlert> presentedAlert();
};

}  // namespace vespane
