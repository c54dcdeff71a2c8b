// Pictures of the simulated Mac: the ones `picture` lines ask for, and one after each line a
// person sees something change by (with the runner's pictures folder).

#include <filesystem>

#include "picture/Picture.hpp"
#include "scenario/Grammar.hpp"
#include "scenario/Plays.hpp"
#include "scenario/Session.hpp"

namespace vespane::scenario {

namespace {

// Lines after which the open menu and a shown alert stay in view: they change nothing a person
// sees.
bool keepsMoment(const Command& c) {
  return c.row && (c.row->keepsMoment || c.row->section == Section::expect);
}

bool picturedAfter(const Command& c) {
  return c.row && c.row->picturedAfter;
}

}  // namespace

void noteMoment(Session& s, const Command& c, std::size_t happeningsBefore) {
  if (keepsMoment(c)) return;
  s.moment = {};
  if (c.verb == "menu") s.moment.statusMenu = s.kit->statusMenuRows();
  // A modal alert is answered the moment it runs; the picture after its line shows the last.
  // One a person answered has gone; one a window presents is drawn in its window (it has no
  // answer yet).
  if (s.kit->personAnswers()) return;
  for (std::size_t i = happeningsBefore; i < s.desktop->journal().count(); ++i) {
    const desktop::Happening* h = s.desktop->journal().happening(i);
    if (!h || h->kind != desktop::Happening::Kind::alertShown || h->answer == 0) continue;
    s.moment.alert = picture::AlertLook{h->text, h->detail, h->items};
  }
}

Outcome Session::takePicture(const std::string& path, bool makeFolders) {
  // A mistyped folder is reported, not made.
  if (makeFolders) {
    std::error_code ec;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  }
  if (auto failure = picture::writePicture(scene(), path)) return Failure{std::move(failure->text)};
  return {};
}

picture::Scene Session::scene() {
  picture::Scene scene = picture::sceneOf(*desktop, moment, resources);
  scene.pointer = pointer;
  return scene;
}

Outcome picturesAfter(Session& s, const Command& c) {
  if (!s.options.picturesEachAction || s.options.pictures.empty() || !picturedAfter(c)) return {};
  char number[16];
  std::snprintf(number, sizeof number, "%03d", c.line);
  const std::string stem = std::filesystem::path(c.file).stem().string();
  const auto path =
      std::filesystem::path(s.options.pictures) / (stem + "-" + number + "-" + c.verb + ".png");
  return s.takePicture(path.string(), /*makeFolders=*/true);
}

Outcome playPicture(Session& s, const Command& c) {
  // A scenario's reader has refused absolute paths and `..`, so its pictures stay inside their
  // folder; the shell's reader lets a person name any path.
  const std::filesystem::path folder = !s.options.pictures.empty()
                                           ? std::filesystem::path(s.options.pictures)
                                           : std::filesystem::path(c.file).parent_path();
  const std::filesystem::path path = folder / c.text(0);
  // Folders are made on the way to a picture inside its folder (as `shots/a.png`), never to one
  // the shell's person names elsewhere.
  const std::filesystem::path named(c.text(0));
  const bool inside = named.is_relative() && named.lexically_normal().begin()->string() != "..";
  if (auto failure = s.takePicture(path.string(), inside)) return failure;
  std::error_code ec;
  const auto shown = std::filesystem::absolute(path, ec);
  s.transcript.line(s.desktop->now(), "picture written to " + (ec ? path : shown).string());
  return {};
}

}  // namespace vespane::scenario
