/*
 * Answers Accessibility requests from the world's processes, windows and element trees. A query
 * counts the call, checks the permission, resolves the element to a live target, waits for the
 * owner to answer, and only then reads or acts. Elements carry identities rather than pointers, so
 * each query looks its target up again, and a target that has gone gives an error. The system-wide
 * element and getPid skip the wait, because no application has to answer.
 */
#include "desktop/AccessibilityService.hpp"

#include <cmath>

#include "desktop/World.hpp"

namespace vespane::desktop {

namespace {

// In seconds. Setting the system-wide timeout to 0 restores this value, so it has to match the
// initial value of defaultTimeout_ in the header.
constexpr float kStandardTimeout = 6.0f;

// A value of another type than the attribute's own, as a misbehaving application answers.
Value wrongTypeFor(const std::optional<Value>& real) {
  // A string turns into a number and anything else into a string. An attribute with no value gets
  // the string too, so its error becomes a success of an unexpected type.
  if (real && real->asString()) return Value(7);
  return Value("unexpected");
}

}  // namespace

bool AccessibilityService::isProcessTrusted() {
  return world_.answers().trusted;
}

bool AccessibilityService::isProcessTrustedWithOptions(const Dictionary& options) {
  auto it = options.find("AXTrustedCheckOptionPrompt");
  // A missing option, or one that is not a boolean, counts as no prompt.
  const bool prompt = it != options.end() && it->second.asBool() && *it->second.asBool();
  if (prompt && !world_.answers().trusted) {
    // The prompt is only recorded. The permission stays as it was, so the call still returns false
    // afterwards.
    const SimProcess* self = world_.processes().process(self_);
    world_.journal().record(Happening{
        .kind = Happening::Kind::accessibilityPrompt, .app = self_, .pid = self ? self->pid() : 0});
  }
  return world_.answers().trusted;
}

AXElement AccessibilityService::createSystemWide() {
  return AXElement(AXElement::Id{0, kSystemWideNode});
}

AXElement AccessibilityService::createApplication(std::int32_t pid) {
  // The pid is not checked here. One without a process yields an element whose queries report
  // invalidUIElement from resolve.
  return AXElement(AXElement::Id{pid, kApplicationNode});
}

AXError AccessibilityService::setMessagingTimeout(const AXElement& element, float seconds) {
  // NaN needs its own test: every ordered comparison with it is false, so the check for a negative
  // value would let it through.
  if (element.isNull() || std::isnan(seconds) || seconds < 0) return AXError::illegalArgument;
  const AXElement::Id id = element.id();
  if (id.pid == 0 && id.node == kSystemWideNode) {
    // On the system-wide element the timeout becomes the process-wide default.
    defaultTimeout_ = seconds == 0 ? kStandardTimeout : seconds;
    return AXError::success;
  }
  // Zero removes the element's own timeout instead of storing it, since a stored 0 would make
  // every owner with some latency fail.
  element.setOwnTimeout(seconds == 0 ? std::nullopt : std::optional<float>(seconds));
  return AXError::success;
}

// The default is read at each query, so changing it also affects existing elements that have no
// timeout of their own.
Micros AccessibilityService::timeoutFor(const AXElement& element) const {
  return fromSeconds(static_cast<double>(element.ownTimeout().value_or(defaultTimeout_)));
}

// Simulated time passes on both paths. With a timeout of 6 s, a latency of 2 s costs 2 s and
// succeeds, while one of 8 s costs 6 s and fails. A latency equal to the timeout still succeeds.
bool AccessibilityService::reaches(const SimProcess& owner, const AXElement& element) {
  const Micros timeout = timeoutFor(element);
  if (owner.params.axDead || owner.params.axLatency > timeout) {
    world_.scheduler().consume(timeout);
    return false;
  }
  world_.scheduler().consume(owner.params.axLatency);
  return true;
}

std::optional<AccessibilityService::Target> AccessibilityService::resolve(const AXElement& element,
                                                                          AXError& error) {
  // The error for every failure below except a null element. It means nothing when a target is
  // returned.
  error = AXError::invalidUIElement;
  if (element.isNull()) {
    error = AXError::illegalArgument;
    return std::nullopt;
  }
  const AXElement::Id id = element.id();
  // This target has no process and no window, so callers must sort out the systemWide kind before
  // they use either pointer.
  if (id.pid == 0 && id.node == kSystemWideNode) return Target{};
  if (id.node == kApplicationNode) {
    const SimProcess* p = world_.processes().processWithPid(id.pid);
    if (!p) return std::nullopt;
    return Target{Target::Kind::application, p, nullptr, 0};
  }
  // The window's handle sits above the low kNodeBits bits and the node's index within them: an
  // identity made of window 3 and node 2 shifts back to 3 and masks to 2.
  const SimWindow* w = world_.windows().window(id.node >> kNodeBits);
  const std::size_t index = id.node & ((std::uint64_t{1} << kNodeBits) - 1);
  // The order matters: the window must exist before its parameters are read, and the index must be
  // in range before node(index) is called.
  if (!w || !world_.windows().isShown(*w) || !w->params.hasAX || index >= w->tree.nodes().size() ||
      w->tree.node(index).gone)
    return std::nullopt;
  const SimProcess* p = world_.processes().process(w->app);
  // The identity names both a pid and a window, and they must still belong together.
  if (!p || p->pid() != id.pid) return std::nullopt;
  return Target{Target::Kind::node, p, w, index};
}

AXElement AccessibilityService::elementOf(const SimWindow& w, std::size_t node) const {
  // A window whose process is gone gives pid 0. Resolving that element fails, because the owner is
  // looked up again.
  const SimProcess* p = world_.processes().process(w.app);
  return AXElement(AXElement::Id{p ? p->pid() : 0, windowNode(w.handle, node)});
}

std::optional<Value> AccessibilityService::windowAttribute(const SimWindow& w, std::size_t index,
                                                           const std::string& attribute,
                                                           AXError& error) {
  // A plain nullopt below therefore means unsupported. Only partElement changes the error, to
  // noValue.
  error = AXError::attributeUnsupported;
  const ElementNode& node = w.tree.node(index);
  const SimProcess* p = world_.processes().process(w.app);
  // The tree is searched by parent index, so children come in index order. If nodes 1, 2 and 3
  // have the parents 0, 0 and 1, node 0 lists 1 and 2, and node 1 lists 3.
  const auto children = [&] {
    Array list;
    for (std::size_t i = 0; i < w.tree.nodes().size(); ++i) {
      const ElementNode& child = w.tree.node(i);
      if (child.parent == static_cast<int>(index) && !child.gone)
        list.emplace_back(elementOf(w, i));
    }
    return Value(std::move(list));
  };
  if (attribute == "AXRole") return Value(node.role);
  if (attribute == "AXChildren") return children();
  if (attribute == "AXWindow" || attribute == "AXTopLevelUIElement") return Value(elementOf(w, 0));
  // Node 0 is the window itself. Every other node leaves within this block, so a button asked for
  // AXTitle reports unsupported instead of giving the window's title.
  if (index != 0) {
    // Nodes other than 0 need a parent index of 0 or more, as the cast would turn a negative one
    // into a huge index.
    if (attribute == "AXParent") return Value(elementOf(w, static_cast<std::size_t>(node.parent)));
    if (attribute == "AXSubrole" && node.subrole) return Value(*node.subrole);
    if (attribute == "AXEnabled" && node.role == "AXButton")
      return Value(world_.windows().isButtonEnabled(w, node.part));
    return std::nullopt;
  }
  if (attribute == "AXSubrole") {
    // The mode none leaves the error at unsupported, while bad succeeds with a number where a
    // reader expects a string.
    switch (w.params.subroleMode) {
      case WindowParams::Subrole::byKind:
        return Value(subroleOfKind(w.params.kind));
      case WindowParams::Subrole::text:
        return Value(w.params.subrole);
      case WindowParams::Subrole::none:
        return std::nullopt;
      case WindowParams::Subrole::bad:
        return Value(0);
    }
  }
  if (attribute == "AXFullScreen") {
    // Here bad answers with the number 1 instead of a boolean, which tests whether the reader
    // checks the type.
    switch (w.params.fullScreenAttr) {
      case WindowParams::FullScreenAttr::normal:
        return Value(w.params.fullscreen);
      case WindowParams::FullScreenAttr::none:
        return std::nullopt;
      case WindowParams::FullScreenAttr::bad:
        return Value(1);
    }
  }
  if (attribute == "AXParent" && p)
    return Value(AXElement(AXElement::Id{p->pid(), kApplicationNode}));
  if (attribute == "AXTitle") return Value(w.params.title);
  // An AXValue of a CGPoint or CGSize, given in the form of their dictionary representations.
  if (attribute == "AXPosition")
    return Value(Dictionary{{"X", Value(w.frame.origin.x)}, {"Y", Value(w.frame.origin.y)}});
  if (attribute == "AXSize")
    return Value(
        Dictionary{{"Width", Value(w.frame.size.width)}, {"Height", Value(w.frame.size.height)}});
  if (attribute == "AXMinimized") return Value(w.minimized);
  // Focus is kept per application, so a window can report true while its application is not the
  // front-most.
  if (attribute == "AXFocused" || attribute == "AXMain") return Value(p && p->focused == w.handle);
  // Separates a part that this window lacks (noValue) from an attribute that is not known at all
  // (unsupported).
  const auto partElement = [&](ElementNode::Part part) -> std::optional<Value> {
    for (std::size_t i = 0; i < w.tree.nodes().size(); ++i) {
      if (w.tree.node(i).part == part) return Value(elementOf(w, i));
    }
    error = AXError::noValue;
    return std::nullopt;
  };
  if (attribute == "AXCloseButton") return partElement(ElementNode::Part::closeButton);
  if (attribute == "AXMinimizeButton") return partElement(ElementNode::Part::minimize);
  if (attribute == "AXZoomButton") return partElement(ElementNode::Part::zoom);
  if (attribute == "AXToolbar") return partElement(ElementNode::Part::toolbar);
  return std::nullopt;
}

std::optional<Value> AccessibilityService::applicationAttribute(const SimProcess& p,
                                                                const std::string& attribute,
                                                                AXError& error) {
  error = AXError::attributeUnsupported;
  if (attribute == "AXRole") return Value("AXApplication");
  if (attribute == "AXTitle") {
    if (p.params.name) return Value(*p.params.name);
    error = AXError::noValue;
    return std::nullopt;
  }
  if (attribute == "AXFrontmost") return Value(world_.processes().frontmost() == p.handle);
  if (attribute == "AXHidden") return Value(p.hidden);
  if (attribute == "AXWindows" || attribute == "AXChildren") {
    // As on macOS: the windows on the Spaces the screens show and the minimized ones, never
    // those on other Spaces.
    Array list;
    for (const SimWindow* w : world_.windows().windowsFrontToBack()) {
      // Windows without Accessibility are left out, since resolve would reject their elements. The
      // list keeps the front-to-back order.
      if (w->app != p.handle || !w->params.hasAX) continue;
      if (world_.windows().isOnCurrentSpace(*w) || w->minimized)
        list.emplace_back(elementOf(*w, 0));
    }
    return Value(std::move(list));
  }
  if (attribute == "AXFocusedWindow" || attribute == "AXMainWindow") {
    // The focused window may be gone or not shown. Either case reports noValue, as does a window
    // without Accessibility.
    const SimWindow* w = world_.windows().window(p.focused);
    if (w && world_.windows().isShown(*w) && w->params.hasAX) return Value(elementOf(*w, 0));
    error = AXError::noValue;
    return std::nullopt;
  }
  return std::nullopt;
}

AXResult<Value> AccessibilityService::copyAttributeValue(const AXElement& element,
                                                         const std::string& attribute) {
  // Counted before the permission check, so refused calls are in the total as well.
  world_.countAccessibilityCall();
  if (!world_.answers().trusted) return {AXError::apiDisabled, std::nullopt};
  AXError error;
  auto target = resolve(element, error);
  if (!target) return {error, std::nullopt};
  // Answered before reaches and the fault lookup, so it costs no latency and arranged faults do
  // not apply. Unknown attributes give noValue here, not unsupported.
  if (target->kind == Target::Kind::systemWide) {
    if (attribute == "AXRole") return {AXError::success, Value("AXSystemWide")};
    if (attribute == "AXFocusedApplication" && world_.processes().frontmost()) {
      if (const SimProcess* p = world_.processes().process(*world_.processes().frontmost()))
        return {AXError::success, Value(createApplication(p->pid()))};
    }
    return {AXError::noValue, std::nullopt};
  }
  const SimProcess& owner = *target->process;
  if (!reaches(owner, element)) return {AXError::cannotComplete, std::nullopt};

  // Read before the fault is looked up, because a wrong-type answer depends on the type of the
  // real one.
  std::optional<Value> value =
      target->kind == Target::Kind::application
          ? applicationAttribute(owner, attribute, error)
          : windowAttribute(*target->window, target->node, attribute, error);

  // A fault overrides the real answer, even for an unsupported attribute. It is taken only after
  // the owner was reached, so a query that times out leaves it untouched.
  if (auto fault = world_.processes().takeAXFault(owner.handle, attribute)) {
    if (fault->error) return {*fault->error, std::nullopt};
    return {AXError::success, wrongTypeFor(value)};
  }
  if (!value) return {error, std::nullopt};
  return {AXError::success, std::move(value)};
}

AXResult<AXElement> AccessibilityService::copyElementAtPosition(const AXElement& application,
                                                                float x, float y) {
  world_.countAccessibilityCall();
  if (!world_.answers().trusted) return {AXError::apiDisabled, std::nullopt};
  AXError error;
  auto target = resolve(application, error);
  if (!target) return {error, std::nullopt};
  // Only the system-wide element or an application can be the scope of a search.
  if (target->kind == Target::Kind::node) return {AXError::illegalArgument, std::nullopt};

  const Point p{static_cast<double>(x), static_cast<double>(y)};
  const SimWindow* hit = nullptr;
  // The first match from the front wins. With an application as scope, other applications' windows
  // are skipped, so its window is found even where another one covers it.
  for (const SimWindow* w : world_.windows().windowsFrontToBack()) {
    if (!world_.windows().isOnScreen(*w) || !w->frame.contains(p)) continue;
    if (target->kind == Target::Kind::application && w->app != target->process->handle) continue;
    hit = w;
    break;
  }
  if (!hit) return {AXError::noValue, std::nullopt};
  // The application under the point answers.
  const SimProcess* owner = world_.processes().process(hit->app);
  // The latency is that of the window's owner, but the timeout comes from the element passed in.
  if (!owner || !reaches(*owner, application)) return {AXError::cannotComplete, std::nullopt};
  // A window without Accessibility still hides those behind it: the search ends with noValue and
  // does not go on to the next window.
  if (!hit->params.hasAX) return {AXError::noValue, std::nullopt};
  return {AXError::success, elementOf(*hit, hit->tree.deepestAt(p))};
}

// Needs no answer from the application, so it works at once even for one with axDead set.
AXResult<std::int32_t> AccessibilityService::getPid(const AXElement& element) {
  world_.countAccessibilityCall();
  if (!world_.answers().trusted) return {AXError::apiDisabled, std::nullopt};
  AXError error;
  auto target = resolve(element, error);
  if (!target) return {error, std::nullopt};
  if (target->kind == Target::Kind::systemWide) return {AXError::illegalArgument, std::nullopt};
  return {AXError::success, target->process->pid()};
}

AXError AccessibilityService::performAction(const AXElement& element, const std::string& action) {
  world_.countAccessibilityCall();
  if (!world_.answers().trusted) return AXError::apiDisabled;
  AXError error;
  auto target = resolve(element, error);
  if (!target) return error;
  if (target->kind != Target::Kind::node) return AXError::actionUnsupported;
  if (!reaches(*target->process, element)) return AXError::cannotComplete;
  // Copied before acting, so that nothing below reads the target's pointers after the windows have
  // changed.
  const WindowHandle w = target->window->handle;
  const ElementNode::Part part = target->window->tree.node(target->node).part;
  // On any part other than the window, AXRaise falls through to the next check and is unsupported.
  if (action == "AXRaise" && part == ElementNode::Part::window) {
    world_.windows().bringToFront(w);
    return AXError::success;
  }
  if (action != "AXPress") return AXError::actionUnsupported;
  switch (part) {
    case ElementNode::Part::closeButton:
      // Success means that the press was delivered. What becomes of the window is up to the
      // application, which may show a dialog or keep it open.
      world_.windows().requestClose(w, Happening::CloseSource::axPress);
      return AXError::success;
    // A disabled button does nothing when pressed.
    case ElementNode::Part::minimize:
      world_.windows().setMinimized(w, true);
      return AXError::success;
    case ElementNode::Part::zoom:
      world_.windows().zoom(w);
      return AXError::success;
    default:
      return AXError::actionUnsupported;
  }
}

}  // namespace vespane::desktop
