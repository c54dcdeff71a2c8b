#pragma once

// The words a parameter may take, each with the value it stands for. The grammar lists a
// parameter's words from its table and the plays read the value from the same table, so a word
// cannot be accepted by the reader and then mean something else, or nothing, when played.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/AppParams.hpp"
#include "desktop/SimTap.hpp"
#include "desktop/SystemAnswers.hpp"
#include "desktop/WindowParams.hpp"
#include "platform/EventTaps.hpp"
#include "platform/Failure.hpp"
#include "platform/LoginItem.hpp"
#include "scenario/Command.hpp"

namespace vespane::scenario {

template <typename T>
struct Word {
  std::string_view word;
  T value;
};

template <typename T, std::size_t N>
using Words = std::array<Word<T>, N>;

// The words as a usage line shows them, `a|b|c`.
template <const auto& table>
std::string_view wordList() {
  static const std::string list = [] {
    std::string out;
    for (const auto& w : table) out.append(out.empty() ? "" : "|").append(w.word);
    return out;
  }();
  return list;
}

// The value `word` stands for; none for a word the table does not hold.
template <typename T, std::size_t N>
std::optional<T> wordValue(const Words<T, N>& table, std::string_view word) {
  for (const auto& w : table)
    if (w.word == word) return w.value;
  return std::nullopt;
}

// The failure of a play handed a word its table does not hold (the reader lets none through).
inline Failure notAWord(const Command& c, std::size_t i) {
  return Failure{"'" + c.text(i) + "' is not a word " + c.verb + " takes"};
}

inline constexpr Words<desktop::QuitAnswer, 3> kQuitAnswers = {{
    {"accept", desktop::QuitAnswer::accept},
    {"stay", desktop::QuitAnswer::stay},
    {"refuse", desktop::QuitAnswer::refuse},
}};

inline constexpr Words<desktop::OnClose, 6> kOnClose = {{
    {"close", desktop::OnClose::close},
    {"dialog", desktop::OnClose::dialog},
    {"sheet", desktop::OnClose::sheet},
    {"reopen", desktop::OnClose::reopen},
    {"keep", desktop::OnClose::keep},
    {"quit-when-last", desktop::OnClose::quitWhenLast},
}};

inline constexpr Words<desktop::Reopen, 2> kReopen = {{
    {"none", desktop::Reopen::none},
    {"window", desktop::Reopen::window},
}};

// Whether the application's Accessibility is dead.
inline constexpr Words<bool, 2> kAxAnswers = {{{"ok", false}, {"dead", true}}};

// Whether the application's menus hold a Close item for Command-W.
inline constexpr Words<bool, 2> kCloseKeys = {{{"yes", true}, {"no", false}}};

inline constexpr Words<desktop::WindowKind, 4> kWindowKinds = {{
    {"standard", desktop::WindowKind::standard},
    {"dialog", desktop::WindowKind::dialog},
    {"floating", desktop::WindowKind::floating},
    {"system-dialog", desktop::WindowKind::systemDialog},
}};

inline constexpr Words<desktop::WindowParams::FullScreenAttr, 2> kFullScreenAttrs = {{
    {"none", desktop::WindowParams::FullScreenAttr::none},
    {"bad", desktop::WindowParams::FullScreenAttr::bad},
}};

inline constexpr Words<desktop::FieldFault, 3> kFieldFaults = {{
    {"missing", desktop::FieldFault::missing},
    {"bad", desktop::FieldFault::badType},
    {"real", desktop::FieldFault::real},
}};

inline constexpr Words<desktop::Grant, 3> kGrants = {{
    {"on", desktop::Grant::on},
    {"off", desktop::Grant::off},
    {"ask", desktop::Grant::ask},
}};

inline constexpr Words<desktop::TapKind, 2> kTapKinds = {{
    {"mouse", desktop::TapKind::mouse},
    {"keyboard", desktop::TapKind::keyboard},
}};

// Whether creating the tap fails.
inline constexpr Words<bool, 2> kTapCreateAnswers = {{{"fail", true}, {"ok", false}}};

inline constexpr Words<EventType, 2> kTapDisableReasons = {{
    {"timeout", kCGEventTapDisabledByTimeout},
    {"user-input", kCGEventTapDisabledByUserInput},
}};

inline constexpr Words<LoginItem::Status, 4> kLoginStatuses = {{
    {"enabled", LoginItem::Status::enabled},
    {"not-registered", LoginItem::Status::notRegistered},
    {"requires-approval", LoginItem::Status::requiresApproval},
    {"not-found", LoginItem::Status::notFound},
}};

inline constexpr Words<desktop::RelaunchOutcome, 3> kRelaunchOutcomes = {{
    {"new", desktop::RelaunchOutcome::newProcess},
    {"same", desktop::RelaunchOutcome::sameProcess},
    {"error", desktop::RelaunchOutcome::error},
}};

// An outcome, or none: the relaunch waits for `relaunch finish`.
inline constexpr Words<std::optional<desktop::RelaunchOutcome>, 4> kRelaunchAnswers = {{
    {"new", desktop::RelaunchOutcome::newProcess},
    {"same", desktop::RelaunchOutcome::sameProcess},
    {"error", desktop::RelaunchOutcome::error},
    {"hold", std::nullopt},
}};

}  // namespace vespane::scenario
