#pragma once

// The person's side of a view tree: reading what it shows and clicking its controls, as the
// simulated AppKit does for the shell, scenarios and tests. The program itself never calls these.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/View.hpp"
#include "platform/Workspace.hpp"

namespace vespane::desktop {

// An indented text drawing of a tree, one element per line, for transcripts and the shell. With
// `nameOf`, a button or checkbox (an alert's buttons too) shows after its title what nameOf
// gives for that title, when that is not empty: what a person types to click it.
std::string renderView(const ViewNode& root,
                       const std::function<std::string(const std::string&)>& nameOf = {});

// The titles of what a click by title can reach now, in drawing order, each once: a shown
// alert's buttons, else the content's buttons (or, with `checkboxes`, its checkboxes).
std::vector<std::string> clickableTitles(const ViewNode& root, bool checkboxes);

// Every text a person can read in the tree, in drawing order: texts, labels of buttons,
// checkboxes and links, and the shown alert's title, message and buttons.
std::vector<std::string> visibleTexts(const ViewNode& root);

// The alert the tree presents; null when none is shown.
const ViewAlert* shownAlert(const ViewNode& root);

// The rows of the first list: the identity and the texts of each row, in order (the buttons'
// labels left out).
struct ListRowTexts {
  std::string id;
  std::vector<std::string> lines;
};
std::vector<ListRowTexts> listRows(const ViewNode& root);

// What a click by title did.
enum class ClickResult {
  clicked,
  notFound,   // no such control (in that row)
  blocked,    // an alert is shown and the control is not one of its buttons
  noSuchRow,  // `row` is past the end of the list
  noWindow,   // there is no window to click in
};

// Clicks the button titled `title`: a shown alert's button (its action, then onDismiss), or,
// when no alert is shown, a button of the content; with `row` (from 1), the one inside the Nth
// row of the first list. The first match in drawing order wins.
ClickResult clickButton(const ViewNode& root, const std::string& title,
                        std::optional<int> row = std::nullopt);
// Clicks the checkbox titled `title`: its onToggle receives the flipped value.
ClickResult toggleCheckbox(const ViewNode& root, const std::string& title);
// Opens the link labelled `title` in the default browser through the workspace.
ClickResult openLink(const ViewNode& root, const std::string& title, Workspace& workspace);

}  // namespace vespane::desktop
