// The program's commands: permissions, taps, defaults, its bundle, and launching it.

#include <stdexcept>

#include "platform/LoginItem.hpp"
#include "platform/UserDefaults.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

namespace {

Value typedValue(const std::string& type, const std::string& text) {
  if (type == "bool") return Value(text == "true");
  if (type == "int") return Value(static_cast<std::int64_t>(std::stoll(text)));
  if (type == "data") return Value(Data(text.begin(), text.end()));
  return Value(text);
}

LoginItem::Status loginStatus(const std::string& word) {
  using S = LoginItem::Status;
  if (word == "enabled") return S::enabled;
  if (word == "requires-approval") return S::requiresApproval;
  if (word == "not-found") return S::notFound;
  return S::notRegistered;
}

desktop::TapKind tapKind(const std::string& word) {
  return word == "mouse" ? desktop::TapKind::mouse : desktop::TapKind::keyboard;
}

}  // namespace

std::optional<std::string> playProgram(Session& s, const Command& c) {
  auto& d = *s.desktop;
  const std::string& v = c.verb;
  if (v == "permission accessibility") {
    d.setAccessibilityTrusted(c.text(0) == "on");
  } else if (v == "permission input-monitoring") {
    using G = desktop::Desktop::Grant;
    d.setInputMonitoring(c.text(0) == "on" ? G::on : c.text(0) == "ask" ? G::ask : G::off);
  } else if (v == "tap-create") {
    d.setTapCreateFails(tapKind(c.text(0)), c.text(1) == "fail");
  } else if (v == "tap-disable") {
    d.disableTap(tapKind(c.text(0)), c.text(1) == "timeout" ? kCGEventTapDisabledByTimeout
                                                            : kCGEventTapDisabledByUserInput);
  } else if (v == "tap-timeout") {
    d.setTapTimeout(c.time(0));
  } else if (v == "defaults set") {
    s.defaults->set(c.text(0), typedValue(c.text(1), c.text(2)));
  } else if (v == "defaults delete") {
    s.defaults->remove(c.text(0));
  } else if (v == "strings") {
    using T = host::ProgramBundleOptions::Table;
    s.bundleOptions.table = c.text(0) == "none" ? T::none : T::language;
    s.bundleOptions.language = c.text(0) == "none" ? "" : c.text(0);
  } else if (v == "string") {
    s.bundleOptions.extraStrings[c.text(0)] = c.text(1);
  } else if (v == "main-info") {
    s.bundleOptions.info[c.text(0)] =
        c.text(1) == "none" ? Value() : typedValue(c.text(1), c.text(2));
  } else if (v == "icon") {
    s.bundleOptions.icon = c.text(0) == "default";
  } else if (v == "updater automatic") {
    s.kit->setAutomaticUpdates(c.text(0) == "on");
  } else if (v == "login-item") {
    std::optional<std::string> fail;
    if (auto text = c.optionText("fail")) fail = *text;
    s.kit->setLoginItem(loginStatus(c.text(0)), fail);
  } else if (v == "relaunch") {
    using R = desktop::RelaunchOutcome;
    d.setRelaunchOutcome(c.text(0) == "same"    ? R::sameProcess
                         : c.text(0) == "error" ? R::error
                                                : R::newProcess);
  } else if (v == "launch") {
    if (s.resources.empty())
      return std::string("the program's resources (Vespane.app) were not found");
    std::int32_t pid = 100;
    if (auto a = c.option("pid")) pid = static_cast<std::int32_t>(std::get<std::int64_t>(*a));
    try {
      s.launchProgram(pid);
    } catch (const std::logic_error& e) {
      return std::string("cannot launch the program: ") + e.what();
    }
  } else {
    return std::nullopt;
  }
  return std::string();
}

}  // namespace vespane::scenario
