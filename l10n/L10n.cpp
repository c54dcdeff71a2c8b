/*
 * Resolves user-visible texts through the main bundle and fills their placeholders. Listed texts
 * are served from slots in kept_, filled on first use even through const accessors, while the two
 * formats and unlisted keys are looked up afresh.
 */
#include "l10n/L10n.hpp"

#include <cctype>

#include "platform/Bundle.hpp"

namespace vespane {

namespace {

// Runs at compile time. With a duplicate, the string overload of text() would always stop at the
// first of the two entries.
constexpr bool keysAreUnique() {
  for (std::size_t i = 0; i < L10n::kTextCount; ++i) {
    for (std::size_t j = i + 1; j < L10n::kTextCount; ++j) {
      if (L10n::kKeys[i] == L10n::kKeys[j]) return false;
    }
  }
  return true;
}
static_assert(keysAreUnique(), "two texts share a key");

}  // namespace

L10n::L10n(std::shared_ptr<const Bundle> mainBundle) : bundle_(std::move(mainBundle)) {}

// The reference points into kept_, and a filled slot is never reassigned, so it stays valid as
// long as the catalogue does.
const std::string& L10n::text(Text which) const {
  auto& kept = kept_[static_cast<std::size_t>(which)];
  if (!kept) kept = lookUp(key(which));
  return *kept;
}

std::string L10n::lookUp(std::string_view key) const {
  // Without a bundle every lookup misses, and a missing text shows as its key.
  return bundle_ ? bundle_->localizedString(std::string(key)) : std::string(key);
}

std::string L10n::text(const std::string& key) const {
  for (std::size_t i = 0; i < kTextCount; ++i) {
    if (key == kKeys[i]) return text(static_cast<Text>(i));
  }
  return lookUp(key);
}

std::string L10n::addCurrentAppTitle(const std::string& name) const {
  return fillFormat(lookUp(kAddCurrentKey), {name});
}

std::string L10n::version(const std::string& version, const std::string& build) const {
  return fillFormat(lookUp(kVersionKey), {version, build});
}

std::string fillFormat(const std::string& format, const std::vector<std::string>& arguments) {
  std::string out;
  out.reserve(format.size());
  size_t next = 0;  // the argument the next "%@" takes
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (format[i + 1] == '@') {
      if (next < arguments.size()) out += arguments[next];
      // Advances even when the argument is absent. Numbered placeholders leave it alone, so "%2$@
      // %@" with {a, b} gives "b a".
      ++next;
      ++i;
      continue;
    }
    // "%N$@": digits, a dollar sign, an at sign.
    size_t digits = i + 1;
    size_t position = 0;
    // The bound keeps a long run of digits from overflowing: "%12345$@" stops at 1234, finds '5'
    // instead of '$', and is kept as written.
    while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits])) &&
           position < 1000) {
      position = position * 10 + static_cast<size_t>(format[digits] - '0');
      ++digits;
    }
    if (digits > i + 1 && digits + 1 < format.size() && format[digits] == '$' &&
        format[digits + 1] == '@') {
      if (position >= 1 && position <= arguments.size()) out += arguments[position - 1];
      // Lands on the '@'; the loop's own increment then steps past it.
      i = digits + 1;
      continue;
    }
    out += '%';
  }
  return out;
}

}  // namespace vespane
