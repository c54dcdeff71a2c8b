#pragma once

// The word tables whose values are the simulated world's: the grammar lists a parameter's words
// from its table, the plays read the value from the same table, and a writer finds the word again.

#include <optional>

#include "desktop/AppParams.hpp"
#include "desktop/SimTap.hpp"
#include "desktop/SystemAnswers.hpp"
#include "desktop/WindowParams.hpp"
#include "language/Words.hpp"
#include "platform/EventTaps.hpp"
#include "platform/Failure.hpp"
#include "platform/LoginItem.hpp"
#include "scenario/Command.hpp"

namespace vespane::scenario {

// The failure of a play handed a word its table does not hold (the reader lets none through).
inline Failure notAWord(const Command& c, std::size_t i) {
  return Failure{"'" + c.text(i) + "' is not a word " + c.verb + " takes"};
}

inline constexpr language::Words<desktop::QuitAnswer, 3> kQuitAnswers = {{
    {"accept", desktop::QuitAnswer::accept},
    {"stay", desktop::QuitAnswer::stay},
    {"refuse", desktop::QuitAnswer::refuse},
}};

inline constexpr language::Words<desktop::OnClose, 6> kOnClose = {{
    {"close", desktop::OnClose::close},
    {"dialog", desktop::OnClose::dialog},
    {"sheet", desktop::OnClose::sheet},
    {"reopen", desktop::OnClose::reopen},
    {"keep", desktop::OnClose::keep},
    {"quit-when-last", desktop::OnClose::quitWhenLast},
}};

inline constexpr language::Words<desktop::Reopen, 2> kReopen = {{
    {"none", desktop::Reopen::none},
    {"window", desktop::Reopen::window},
}};

// Whether the application's Accessibility is dead.
inline constexpr language::Words<bool, 2> kAxAnswers = {{{"ok", false}, {"dead", true}}};

// The parts a point may name, `W.close`.
inline constexpr language::Words<desktop::WindowArea, 6> kWindowParts = {{
    {"close", desktop::WindowArea::close},
    {"minimize", desktop::WindowArea::minimize},
    {"zoom", desktop::WindowArea::zoom},
    {"title", desktop::WindowArea::title},
    {"toolbar", desktop::WindowArea::toolbar},
    {"content", desktop::WindowArea::content},
}};

inline constexpr language::Words<desktop::WindowKind, 4> kWindowKinds = {{
    {"standard", desktop::WindowKind::standard},
    {"dialog", desktop::WindowKind::dialog},
    {"floating", desktop::WindowKind::floating},
    {"system-dialog", desktop::WindowKind::systemDialog},
}};

inline constexpr language::Words<desktop::WindowParams::FullScreenAttr, 2> kFullScreenAttrs = {{
    {"none", desktop::WindowParams::FullScreenAttr::none},
    {"bad", desktop::WindowParams::FullScreenAttr::bad},
}};

inline constexpr language::Words<desktop::FieldFault, 3> kFieldFaults = {{
    {"missing", desktop::FieldFault::missing},
    {"bad", desktop::FieldFault::badType},
    {"real", desktop::FieldFault::real},
}};

inline constexpr language::Words<desktop::Grant, 3> kGrants = {{
    {"on", desktop::Grant::on},
    {"off", desktop::Grant::off},
    {"ask", desktop::Grant::ask},
}};

inline constexpr language::Words<desktop::TapKind, 2> kTapKinds = {{
    {"mouse", desktop::TapKind::mouse},
    {"keyboard", desktop::TapKind::keyboard},
}};

// Whether creating the tap fails.
inline constexpr language::Words<bool, 2> kTapCreateAnswers = {{{"fail", true}, {"ok", false}}};

inline constexpr language::Words<EventType, 2> kTapDisableReasons = {{
    {"timeout", kCGEventTapDisabledByTimeout},
    {"user-input", kCGEventTapDisabledByUserInput},
}};

inline constexpr language::Words<LoginItem::Status, 4> kLoginStatuses = {{
    {"enabled", LoginItem::Status::enabled},
    {"not-registered", LoginItem::Status::notRegistered},
    {"requires-approval", LoginItem::Status::requiresApproval},
    {"not-found", LoginItem::Status::notFound},
}};

inline constexpr language::Words<desktop::RelaunchOutcome, 3> kRelaunchOutcomes = {{
    {"new", desktop::RelaunchOutcome::newProcess},
    {"same", desktop::RelaunchOutcome::sameProcess},
    {"error", desktop::RelaunchOutcome::error},
}};

// An outcome, or none: the relaunch waits for `relaunch finish`.
inline constexpr language::Words<std::optional<desktop::RelaunchOutcome>, 4> kRelaunchAnswers = {{
    {"new", desktop::RelaunchOutcome::newProcess},
    {"same", desktop::RelaunchOutcome::sameProcess},
    {"error", desktop::RelaunchOutcome::error},
    {"hold", std::nullopt},
}};

}  // namespace vespane::scenario
