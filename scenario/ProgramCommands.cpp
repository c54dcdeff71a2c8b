// The program's commands: permissions, taps, defaults, its bundle, and launching it.

#include "language/DateText.hpp"
#include "language/Numbers.hpp"
#include "language/ValueType.hpp"
#include "language/Words.hpp"
#include "platform/LoginItem.hpp"
#include "platform/UserDefaults.hpp"
#include "scenario/OptionWords.hpp"
#include "scenario/Plays.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

using namespace language;

namespace {

// The value a checked line stores: its reader has let only a stored type's word through, and
// only text that reads as that type.
Value typedValue(const std::string& typeWord, const std::string& text) {
  // An unknown type word is treated as text, so the switch always has a case to take. The
  // fallbacks in the cases below serve the same end: for a checked line they are not reached.
  switch (wordValue(kValueTypes, typeWord).value_or(ValueType::string)) {
    case ValueType::boolean:
      // Just the exact word `true` gives true; any other text gives false.
      return Value(text == "true");
    case ValueType::integer:
      return Value(readInteger(text).value_or(0));
    case ValueType::real:
      return Value(readNumber(text).value_or(0));
    case ValueType::date:
      return Value(readDate(text).value_or(Date{}));
    case ValueType::strings: {
      // The texts are moved out of the list that was read, in their order; an empty list gives an
      // empty array, not an empty value.
      Array items;
      for (auto& item : readTexts(text)) items.emplace_back(std::move(item));
      return Value(std::move(items));
    }
    case ValueType::data:
    case ValueType::rules:
      // Both types keep the bytes of the text as they stand, with no decoding.
      return Value(Data(text.begin(), text.end()));
    case ValueType::string:
      break;
  }
  return Value(text);
}

}  // namespace

// Needs a first word that `kOnOff` holds: the result of the lookup is used directly, with no
// failure path such as `playInputMonitoring` has.
Outcome playAccessibility(Session& s, const Command& c) {
  s.desktop->setAccessibilityTrusted(*wordValue(kOnOff, c.text(0)));
  return {};
}

Outcome playSecureInput(Session& s, const Command& c) {
  s.desktop->setSecureInput(*wordValue(kOnOff, c.text(0)));
  return {};
}

Outcome playInputMonitoring(Session& s, const Command& c) {
  const auto grant = wordValue(kGrants, c.text(0));
  if (!grant) return notAWord(c, 0);
  s.desktop->setInputMonitoring(*grant);
  return {};
}

Outcome playTapCreate(Session& s, const Command& c) {
  const auto kind = wordValue(kTapKinds, c.text(0));
  const auto fails = wordValue(kTapCreateAnswers, c.text(1));
  // Names the first word that was not found: position 0 if the kind is unknown, even when the
  // answer is unknown too, and position 1 if only the answer is. The test asks whether a word was
  // found, not what it stands for.
  if (!kind || !fails) return notAWord(c, kind ? 1 : 0);
  s.desktop->setTapCreateFails(*kind, *fails);
  return {};
}

Outcome playTapDisable(Session& s, const Command& c) {
  const auto kind = wordValue(kTapKinds, c.text(0));
  const auto reason = wordValue(kTapDisableReasons, c.text(1));
  if (!kind || !reason) return notAWord(c, kind ? 1 : 0);
  s.desktop->disableTap(*kind, *reason);
  return {};
}

Outcome playTapTimeout(Session& s, const Command& c) {
  s.desktop->setTapTimeout(c.time(0));
  return {};
}

Outcome playDefaultsSet(Session& s, const Command& c) {
  s.defaults->set(c.text(0), typedValue(c.text(1), c.text(2)));
  return {};
}

Outcome playDefaultsDelete(Session& s, const Command& c) {
  s.defaults->remove(c.text(0));
  return {};
}

// The word `none` selects no table; any other word is taken as the language. The options are
// changed in every case, but without `now`, or with no program running, no existing bundle is
// replaced.
Outcome playStrings(Session& s, const Command& c) {
  using T = host::ProgramBundleOptions::Table;
  s.bundleOptions.table = c.text(0) == "none" ? T::none : T::language;
  s.bundleOptions.language = c.text(0) == "none" ? "" : c.text(0);
  // As when the person changes the system language: the running program's bundle answers from
  // the new table at once; what the program already looked up, it keeps.
  if (c.has("now") && s.program() && s.programBundle)
    s.programBundle->replace(s.makeProgramBundle());
  return {};
}

Outcome playString(Session& s, const Command& c) {
  // A later line with the same key replaces the earlier text.
  s.bundleOptions.extraStrings[c.text(0)] = c.text(1);
  return {};
}

Outcome playMainInfo(Session& s, const Command& c) {
  // The lookup can give a word without a type, and that word stores an empty value under the key.
  // The third word is read only when there is a type, so a line without one need not have it.
  s.bundleOptions.info[c.text(0)] = wordValue(kInfoValueTypes, c.text(1)).value_or(std::nullopt)
                                        ? typedValue(c.text(1), c.text(2))
                                        : Value();
  return {};
}

Outcome playIcon(Session& s, const Command& c) {
  // Any word other than `default` turns the icon off.
  s.bundleOptions.icon = c.text(0) == "default";
  return {};
}

Outcome playUpdaterAutomatic(Session& s, const Command& c) {
  s.kit->setAutomaticUpdates(*wordValue(kOnOff, c.text(0)));
  return {};
}

Outcome playLoginItem(Session& s, const Command& c) {
  // Stays empty when the option is absent, which the kit can tell apart from a failure whose text
  // is empty.
  std::optional<std::string> fail;
  if (auto text = c.optionText("fail")) fail = *text;
  const auto status = wordValue(kLoginStatuses, c.text(0));
  if (!status) return notAWord(c, 0);
  s.kit->setLoginItem(*status, fail);
  return {};
}

Outcome playRelaunch(Session& s, const Command& c) {
  const auto answer = wordValue(kRelaunchAnswers, c.text(0));
  if (!answer) return notAWord(c, 0);
  // There are two layers here: the outer optional says that the word was found, the inner one
  // whether it carries an outcome. A word without an outcome means that the request is to be held.
  if (*answer) {
    s.desktop->setRelaunchOutcome(**answer);
  } else {
    s.desktop->holdNextRelaunch();
  }
  return {};
}

Outcome playRelaunchFinish(Session& s, const Command& c) {
  const auto outcome = wordValue(kRelaunchOutcomes, c.text(0));
  if (!outcome) return notAWord(c, 0);
  if (!s.desktop->finishRelaunch(*outcome)) return Failure{"no relaunch request is outstanding"};
  return {};
}

Outcome playLaunch(Session& s, const Command& c) {
  // The resources are checked before the running program, so when both conditions hold the missing
  // resources are what is reported.
  if (s.resources.empty()) return Failure{"the program's resources (Vespane.app) were not found"};
  if (s.desktop->programRunning()) return Failure{"cannot launch the program: it is running"};
  std::int32_t pid = 100;
  // The option replaces the default of 100. It must hold a 64-bit integer, since `std::get` throws
  // for any other alternative.
  if (auto a = c.option("pid")) pid = static_cast<std::int32_t>(std::get<std::int64_t>(*a));
  if (auto failure = s.launchProgram(pid))
    return Failure{"cannot launch the program: " + failure->text};
  return {};
}

}  // namespace vespane::scenario
