#include "l10n/L10n.hpp"

#include <cctype>

#include "platform/Bundle.hpp"

namespace vespane {

namespace {

// Indexed by L10n::Member, in its order.
constexpr const char* kKeys[] = {
    "app.name",
    "status.accessibilityRequired",
    "status.paused",
    "status.enabled",
    "status.listenerFailed",
    "menu.enable",
    "menu.keyboard",
    "menu.keyboardFailed",
    "menu.keyboardPermissionRequired",
    "menu.grantInputMonitoring",
    "menu.login",
    "app.current",
    "menu.exceptions",
    "menu.grantAccessibility",
    "menu.about",
    "menu.quit",
    "window.exceptions",
    "about.title",
    "error.loginSettings",
    "accessibility.title",
    "accessibility.message",
    "accessibility.openSystemSettings",
    "common.cancel",
    "menu.edit",
    "menu.undo",
    "menu.redo",
    "menu.cut",
    "menu.copy",
    "menu.paste",
    "menu.selectAll",
    "settings.title",
    "settings.description",
    "settings.remove",
    "settings.addApp",
    "settings.footer",
    "settings.cannotAddApp",
    "common.okay",
    "settings.chooseAppMessage",
    "about.checkForUpdates",
    "about.automaticUpdates",
    "about.description1",
    "about.description2",
    "about.description3",
    "about.credits",
    "about.repository",
};

}  // namespace

L10n::L10n(std::shared_ptr<const Bundle> mainBundle) : bundle_(std::move(mainBundle)) {
  static_assert(std::size(kKeys) == kMemberCount, "one key per member");
}

const std::string& L10n::get(Member member) const {
  auto& kept = kept_[member];
  if (!kept) kept = lookUp(kKeys[member]);
  return *kept;
}

std::string L10n::lookUp(const std::string& key) const {
  // Without a bundle every lookup misses, and a missing text shows as its key.
  return bundle_ ? bundle_->localizedString(key) : key;
}

std::string L10n::text(const std::string& key) const {
  for (int member = 0; member < kMemberCount; ++member) {
    if (key == kKeys[member]) return get(static_cast<Member>(member));
  }
  return lookUp(key);
}

std::string L10n::addCurrentAppTitle(const std::string& name) const {
  return fillFormat(lookUp("menu.addCurrent"), {name});
}

std::string L10n::version(const std::string& version, const std::string& build) const {
  return fillFormat(lookUp("about.version"), {version, build});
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
      ++next;
      ++i;
      continue;
    }
    // "%N$@": digits, a dollar sign, an at sign.
    size_t digits = i + 1;
    size_t position = 0;
    while (digits < format.size() && std::isdigit(static_cast<unsigned char>(format[digits])) &&
           position < 1000) {
      position = position * 10 + static_cast<size_t>(format[digits] - '0');
      ++digits;
    }
    if (digits > i + 1 && digits + 1 < format.size() && format[digits] == '$' &&
        format[digits + 1] == '@') {
      if (position >= 1 && position <= arguments.size()) out += arguments[position - 1];
      i = digits + 1;
      continue;
    }
    out += '%';
  }
  return out;
}

}  // namespace vespane
