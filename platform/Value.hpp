#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/AXElement.hpp"
#include "platform/Dictionary.hpp"

namespace vespane {

class Value;
using Data = std::vector<std::uint8_t>;
using Array = std::vector<Value>;
using Dictionary = FlatDictionary<Value>;

// A CFDate: seconds since the reference date, 2001-01-01T00:00:00Z (a CFAbsoluteTime).
struct Date {
  double sinceReferenceDate = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

// One dynamic value, as a CFTypeRef or a property-list node: none, bool, integer, real,
// string, data, array, dictionary, Accessibility element or date. Values are immutable; arrays and
// dictionaries are shared between copies.
class Value {
 public:
  enum class Kind { none, boolean, integer, real, string, data, array, dictionary, element, date };

  Value() = default;
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(std::int64_t i) : v_(i) {}
  Value(std::uint32_t i) : v_(static_cast<std::int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Data d) : v_(std::move(d)) {}
  Value(Array a) : v_(std::make_shared<const Array>(std::move(a))) {}
  Value(Dictionary d) : v_(std::make_shared<const Dictionary>(std::move(d))) {}
  Value(AXElement e) : v_(std::move(e)) {}
  Value(Date d) : v_(d) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNone() const { return kind() == Kind::none; }

  // Each accessor yields the value only when it holds exactly that kind.
  const bool* asBool() const { return std::get_if<bool>(&v_); }
  const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&v_); }
  const double* asReal() const { return std::get_if<double>(&v_); }
  const std::string* asString() const { return std::get_if<std::string>(&v_); }
  const Data* asData() const { return std::get_if<Data>(&v_); }
  const AXElement* asElement() const { return std::get_if<AXElement>(&v_); }
  const Date* asDate() const { return std::get_if<Date>(&v_); }
  const Array* asArray() const {
    auto p = std::get_if<std::shared_ptr<const Array>>(&v_);
    return p ? p->get() : nullptr;
  }
  const Dictionary* asDictionary() const {
    auto p = std::get_if<std::shared_ptr<const Dictionary>>(&v_);
    return p ? p->get() : nullptr;
  }

  // A number of either kind, as a double (CFNumber read as double).
  std::optional<double> asNumber() const {
    if (auto i = asInteger()) return static_cast<double>(*i);
    if (auto d = asReal()) return *d;
    return std::nullopt;
  }

  // The member `key` of a dictionary; null when this is not a dictionary or lacks the key.
  const Value* find(std::string_view key) const {
    auto d = asDictionary();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
  }

  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Data,
               std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>, AXElement, Date>
      v_;
};

inline bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::array:
      return *a.asArray() == *b.asArray();
    case Value::Kind::dictionary:
      return *a.asDictionary() == *b.asDictionary();
    default:
      return a.v_ == b.v_;
  }
}

}  // namespace vespane
