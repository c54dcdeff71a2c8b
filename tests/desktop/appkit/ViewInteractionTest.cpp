/*
 * Tests the helpers that read a view tree and act on it without a screen: printing it, collecting
 * its texts and list rows, clicking buttons and flipping checkboxes. Sample plays the program's
 * part: body() builds a tree from the current fields, and the actions in that tree write to its
 * log. A tree is a snapshot, so fields must be set before body() is called, and the Sample must
 * outlive the tree, whose actions point back to it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/appkit/ViewInteraction.hpp"
#include "platform/View.hpp"

namespace vespane {
namespace {

// A list with a remove button per row, an add button, a checkbox, and an alert while `error`
// is set; every action is logged.
struct Sample {
  std::vector<std::string> names{"Alpha", "Beta"};
  bool flag = false;
  std::optional<std::string> error;
  std::vector<std::string> log;

  ViewNode body() {
    std::vector<ViewNode> rows;
    for (const auto& name : names) {
      // The Remove action holds its own copy of the name, so it does not depend on the `names`
      // entry it was built from.
      rows.push_back(
          Row("id:" + name, HStack(VerticalAlignment::center, std::nullopt,
                                   {VStack(HorizontalAlignment::leading, 3,
                                           {Text(name), Text("detail " + name)
                                                            .font(TextStyle::caption)
                                                            .foreground(TextColor::secondary)}),
                                    Spacer(), BorderlessButton("Remove", [this, name] {
                                      log.push_back("remove " + name);
                                    })})));
    }
    // Stays empty without an error, and the tree then has no alert to block its controls.
    std::optional<ViewAlert> alert;
    if (error) {
      // The alert has two actions, the button's own and the dismissal, and they log separately so
      // that a test can check their order. Dismissing clears `error`, so the next body() has no
      // alert. The `true` marks OK as the cancel button, printed as "[OK cancel]".
      alert =
          ViewAlert{"Cannot add", *error, {{"OK", true, [this] { log.push_back("ok"); }}}, [this] {
                      log.push_back("dismiss");
                      error.reset();
                    }};
    }
    return VStack(
               HorizontalAlignment::leading, 14,
               {Text("Title").font(TextStyle::title2).bold(),
                List(std::move(rows)).frameMinHeight(300),
                Checkbox("Automatic", flag, [this](bool on) { log.push_back(on ? "on" : "off"); }),
                Button("Add", [this] { log.push_back("add"); })})
        .padded(20)
        .frame(560, 440)
        .alerting(std::move(alert));
  }
};

// Children are indented two spaces deeper than their parent, and the alert comes last, as a child
// of the view it is attached to. Looks that were not given are left out: the HStack has no spacing
// and prints none.
TEST(ViewInteractionTest, RendersOneElementPerLineWithItsLook) {
  Sample sample;
  sample.names = {"Alpha"};
  sample.error = "no id";
  EXPECT_EQ(desktop::renderView(sample.body()),
            "VStack leading spacing=14 padding=20 frame=560x440\n"
            "  Text \"Title\" title2 bold\n"
            "  List minHeight=300\n"
            "    Row id:Alpha\n"
            "      HStack\n"
            "        VStack leading spacing=3\n"
            "          Text \"Alpha\"\n"
            "          Text \"detail Alpha\" caption secondary\n"
            "        Spacer\n"
            "        BorderlessButton \"Remove\"\n"
            "  Checkbox \"Automatic\" [off]\n"
            "  Button \"Add\"\n"
            "  Alert \"Cannot add\" \"no id\" [OK cancel]\n");
}

// Texts come in tree order and include the labels of buttons and checkboxes, while the Spacer adds
// nothing. A row's `lines` hold only its Text nodes, so "Remove" is in the first list but not in
// the second.
TEST(ViewInteractionTest, ReadsTextsAndListRows) {
  Sample sample;
  auto tree = sample.body();
  EXPECT_EQ(desktop::visibleTexts(tree),
            (std::vector<std::string>{"Title", "Alpha", "detail Alpha", "Remove", "Beta",
                                      "detail Beta", "Remove", "Automatic", "Add"}));
  auto rows = desktop::listRows(tree);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, "id:Beta");
  EXPECT_EQ(rows[1].lines, (std::vector<std::string>{"Beta", "detail Beta"}));  // no button label
}

// Rows count from 1, so with two rows both 0 and 3 give noSuchRow. A row that exists but lacks the
// button gives notFound instead. While an alert is up, its own button works and the content behind
// it answers blocked.
TEST(ViewInteractionTest, ClicksControlsByTitle) {
  struct Case {
    const char* name;
    std::optional<std::string> error;  // an alert is shown
    bool checkbox;
    std::string title;
    std::optional<int> row;
    desktop::ClickResult result;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"button", std::nullopt, false, "Add", std::nullopt, desktop::ClickResult::clicked, {"add"}},
      {"first match without a row",
       std::nullopt,
       false,
       "Remove",
       std::nullopt,
       desktop::ClickResult::clicked,
       {"remove Alpha"}},
      {"button in row 2",
       std::nullopt,
       false,
       "Remove",
       2,
       desktop::ClickResult::clicked,
       {"remove Beta"}},
      {"row past the end", std::nullopt, false, "Remove", 3, desktop::ClickResult::noSuchRow, {}},
      {"row 0", std::nullopt, false, "Remove", 0, desktop::ClickResult::noSuchRow, {}},
      {"not in that row", std::nullopt, false, "Add", 1, desktop::ClickResult::notFound, {}},
      {"text is not a button",
       std::nullopt,
       false,
       "Title",
       std::nullopt,
       desktop::ClickResult::notFound,
       {}},
      {"checkbox is not a button",
       std::nullopt,
       false,
       "Automatic",
       std::nullopt,
       desktop::ClickResult::notFound,
       {}},
      {"checkbox flips",
       std::nullopt,
       true,
       "Automatic",
       std::nullopt,
       desktop::ClickResult::clicked,
       {"on"}},
      {"alert button, then dismiss",
       "no id",
       false,
       "OK",
       std::nullopt,
       desktop::ClickResult::clicked,
       {"ok", "dismiss"}},
      {"content behind an alert",
       "no id",
       false,
       "Add",
       std::nullopt,
       desktop::ClickResult::blocked,
       {}},
      {"checkbox behind an alert",
       "no id",
       true,
       "Automatic",
       std::nullopt,
       desktop::ClickResult::blocked,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new Sample for each case, so its log holds only what this one click did.
    Sample sample;
    sample.error = c.error;
    auto tree = sample.body();
    // Only buttons can be narrowed to a row; the checkbox is looked up by title alone. Its action
    // receives the flipped value, so a flag of false logs "on".
    auto result = c.checkbox ? desktop::toggleCheckbox(tree, c.title)
                             : desktop::clickButton(tree, c.title, c.row);
    EXPECT_EQ(result, c.result);
    // Compared in full and in order: "ok" must come before "dismiss", and a click that fails must
    // run no action at all.
    EXPECT_EQ(sample.log, c.log);
  }
}

}  // namespace
}  // namespace vespane
