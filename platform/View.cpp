/*
 * Builds the nodes of a view tree and finds the alert in one. Each builder starts from a node that
 * has its kind set and the other fields at their defaults, fills in what that kind uses and
 * returns it by value, so modifiers can be chained on the result. Strings, actions and children
 * are moved in, which spares copying whole subtrees.
 */
#include "platform/View.hpp"

namespace vespane {

namespace {

ViewNode node(ViewNode::Kind kind) {
  ViewNode n;
  n.kind = kind;
  return n;
}

// Searches depth first, a node before its children, so the first alert in that order wins. The
// result points into the given tree and is valid only while that lives.
const ViewNode* withAlert(const ViewNode& node) {
  if (node.alert) return &node;
  for (const ViewNode& child : node.children)
    if (const ViewNode* found = withAlert(child)) return found;
  return nullptr;
}

}  // namespace

std::shared_ptr<const ViewAlert> View::presentedAlert() {
  // Held in a local because withAlert points into it; the returned shared pointer keeps the alert
  // alive after the tree is gone.
  const ViewNode root = body();
  const ViewNode* node = withAlert(root);
  return node ? node->alert : nullptr;
}

ViewNode VStack(HorizontalAlignment alignment, std::optional<double> spacing,
                std::vector<ViewNode> children) {
  auto n = node(ViewNode::Kind::vstack);
  n.horizontalAlignment = alignment;
  n.spacing = spacing;
  n.children = std::move(children);
  return n;
}

ViewNode HStack(VerticalAlignment alignment, std::optional<double> spacing,
                std::vector<ViewNode> children) {
  auto n = node(ViewNode::Kind::hstack);
  n.verticalAlignment = alignment;
  n.spacing = spacing;
  n.children = std::move(children);
  return n;
}

ViewNode Text(std::string text) {
  auto n = node(ViewNode::Kind::text);
  n.text = std::move(text);
  return n;
}

ViewNode Button(std::string title, std::function<void()> action) {
  auto n = node(ViewNode::Kind::button);
  n.text = std::move(title);
  n.action = std::move(action);
  return n;
}

ViewNode BorderlessButton(std::string title, std::function<void()> action) {
  auto n = Button(std::move(title), std::move(action));
  // The fields are those of a plain button; only the kind differs.
  n.kind = ViewNode::Kind::borderlessButton;
  return n;
}

ViewNode Checkbox(std::string title, bool isOn, std::function<void(bool)> onToggle) {
  auto n = node(ViewNode::Kind::checkbox);
  n.text = std::move(title);
  n.isOn = isOn;
  n.onToggle = std::move(onToggle);
  return n;
}

ViewNode List(std::vector<ViewNode> rows) {
  auto n = node(ViewNode::Kind::list);
  n.children = std::move(rows);
  return n;
}

ViewNode Row(std::string id, ViewNode content) {
  auto n = node(ViewNode::Kind::row);
  n.id = std::move(id);
  n.children.push_back(std::move(content));
  return n;
}

ViewNode Divider() {
  return node(ViewNode::Kind::divider);
}
ViewNode Spacer() {
  return node(ViewNode::Kind::spacer);
}

ViewNode Link(std::string label, std::string url) {
  auto n = node(ViewNode::Kind::link);
  n.text = std::move(label);
  n.url = std::move(url);
  return n;
}

ViewNode ImageView(std::optional<Image> image, double width, double height) {
  auto n = node(ViewNode::Kind::image);
  n.image = std::move(image);
  // The frame is set even when there is no image, so the node keeps its size.
  n.width = width;
  n.height = height;
  return n;
}

}  // namespace vespane
