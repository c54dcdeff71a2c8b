/*
 * Fetches an attribute through copyValue, narrows it to the wanted type and hands back a copy, so
 * a typed reader's result outlives the fetched value. elementList is the one test for lists of
 * elements, shared by elementsAttribute and the keyboard check. standardWindowCount builds on
 * stringAttribute, window by window.
 */
#include "monitor/CloseMonitor.hpp"
#include "platform/Accessibility.hpp"

// Typed reads of one Accessibility attribute. Any failure status, a missing value or a value of
// another type reads as absent; no timeout is set here and no default is supplied, so each
// caller decides what absence means.

namespace vespane {

namespace {

std::optional<Value> copyValue(Accessibility& ax, const std::string& name,
                               const AXElement& element) {
  AXResult<Value> result = ax.copyAttributeValue(element, name);
  // A success that carries no value needs no test here: the empty optional is passed on as it is.
  if (result.status != AXError::success) return std::nullopt;
  return std::move(result.value);
}

}  // namespace

std::optional<AXElement> CloseMonitor::elementAttribute(const std::string& name,
                                                        const AXElement& element) {
  std::optional<Value> value = copyValue(*system_.accessibility, name, element);
  if (!value) return std::nullopt;
  const AXElement* e = value->asElement();
  if (!e || e->isNull()) return std::nullopt;
  return *e;
}

std::optional<std::string> CloseMonitor::stringAttribute(const std::string& name,
                                                         const AXElement& element) {
  std::optional<Value> value = copyValue(*system_.accessibility, name, element);
  if (!value) return std::nullopt;
  const std::string* s = value->asString();
  if (!s) return std::nullopt;
  return *s;
}

// The result points into `value`, which must outlive it. An empty array passes and gives a
// non-null pointer to no items, so "no windows" stays distinct from null, "unreadable".
const Array* CloseMonitor::elementList(const Value& value) {
  const Array* items = value.asArray();
  if (!items) return nullptr;
  for (const Value& item : *items) {
    const AXElement* e = item.asElement();
    if (!e || e->isNull()) return nullptr;
  }
  return items;
}

std::optional<std::vector<AXElement>> CloseMonitor::elementsAttribute(const std::string& name,
                                                                      const AXElement& element) {
  std::optional<Value> value = copyValue(*system_.accessibility, name, element);
  if (!value) return std::nullopt;
  const Array* items = elementList(*value);
  if (!items) return std::nullopt;
  std::vector<AXElement> elements;
  elements.reserve(items->size());
  // The unchecked dereference relies on elementList having found a non-null element in each item.
  for (const Value& item : *items) elements.push_back(*item.asElement());
  return elements;
}

// A present false differs from absent, so test the optional before its content.
std::optional<bool> CloseMonitor::boolAttribute(const std::string& name, const AXElement& element) {
  std::optional<Value> value = copyValue(*system_.accessibility, name, element);
  if (!value) return std::nullopt;
  const bool* b = value->asBool();
  if (!b) return std::nullopt;
  return *b;
}

std::int64_t CloseMonitor::standardWindowCount(const std::vector<AXElement>& windows) {
  std::int64_t standard = 0;
  for (const AXElement& window : windows) {
    // An absent subrole compares unequal: one standard window, one dialog and one unreadable
    // window give 1.
    if (stringAttribute(kAXSubrole, window) == kAXStandardWindow) ++standard;
  }
  return standard;
}

}  // namespace vespane
