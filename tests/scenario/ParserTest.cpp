/*
 * Feeds scenario text to the parser and checks what comes back: typed commands, or an error with a
 * line number and a message. parseScenario takes a whole text and gives either a Scenario or one
 * ParseError, parseLines goes on past bad lines and gathers their errors, and Parser::parseLine
 * takes a single line with a number chosen by the caller. A Parser remembers the handles and
 * screens of earlier lines, so the order of lines matters and the tables below use a new one for
 * each row. SCOPED_TRACE names the row in a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "language/Lexer.hpp"
#include "scenario/Parser.hpp"

namespace vespane::scenario {
namespace {

// Reads a text that is meant to be valid. ADD_FAILURE marks the test as failed but does not leave
// it, so after an error the caller goes on with an empty Scenario and must assert the number of
// commands before it indexes them.
Scenario parsed(const std::string& text) {
  auto result = parseScenario("t.vsc", text);
  if (auto error = std::get_if<ParseError>(&result)) ADD_FAILURE() << error->text();
  return std::holds_alternative<Scenario>(result) ? std::get<Scenario>(result) : Scenario{};
}

TEST(ParserTest, ErrorsNameTheirLine) {
  struct Case {
    const char* name;
    const char* text;
    int line;
    const char* message;  // a part of the message
  };
  // The range rows stand just past a limit. 4294967296 is 2^32, one more than 32 bits can hold;
  // 8193 and 319 are one point outside the 320 to 8192 that a screen may measure; 0.0000004 s is
  // 0.4 of a microsecond. The neighbours that are still accepted are in NearMissesAreAccepted and
  // in the last row of ReportsEveryLineWrongInItself.
  const Case cases[] = {
      {"unknown verb", "screen 800x600\n\nfrobnicate n1\n", 3, "unknown verb 'frobnicate'"},
      {"unknown two-word verb", "# c\nexpect lgo \"x\"\n", 2, "unknown verb 'expect lgo'"},
      {"unknown option", "app Notes\napp Mail colour=red\n", 2, "unknown option 'colour'"},
      {"option of another verb", "app Notes\nwindow n1 Notes pid=5\n", 2, "unknown option 'pid'"},
      {"bad number", "app Notes\nwindow n1 Notes\nwait 1.5s\n", 3, "bad number '1.5s'"},
      {"bad number in option", "app Notes pid=12a\n", 1, "bad number '12a'"},
      {"unknown handle", "app Notes\nwindow n1 Notes\nclick n2.close\n", 3, "unknown handle 'n2'"},
      {"handle used before it is made", "focus n1\napp Notes\nwindow n1 Notes\n", 1,
       "unknown handle 'n1'"},
      {"window of an unknown app", "window n1 Notes\n", 1, "unknown handle 'Notes'"},
      {"app where a window is wanted", "app Notes\nclose Notes\n", 2,
       "'Notes' is an application, not a window"},
      {"unterminated quote", "app Notes\n\nexpect log \"quit requested\n", 3, "unterminated quote"},
      {"unterminated single quote", "defaults set k data '[1,2]\n", 1, "unterminated quote"},
      {"unknown escape", "expect log \"a\\qb\"\n", 1, "unknown escape"},
      {"value out of range", "app Notes\nwindow n1 Notes alpha=1.5\n", 2, "out of range"},
      {"pid zero", "launch pid=0\n", 1, "out of range"},
      {"window number above 32 bits", "app A\nwindow w A number=4294967296\n", 2, "out of range"},
      {"missing argument", "app Notes\nwindow n1\n", 2, "missing argument"},
      {"extra argument", "wait 1 2\n", 1, "unexpected argument '2'"},
      {"word not in its list", "permission accessibility yes\n", 1, "expected on|off"},
      {"required option", "app A\nwindow w A\nmove w\n", 3, "needs space="},
      {"handle made twice", "app A\napp A\n", 2, "already made"},
      {"reserved handle", "app vespane\n", 1, "reserved"},
      {"a window of the program", "window w vespane\n", 1, "'vespane' is the program"},
      {"the program's behaviour", "app-set vespane ax=dead\n", 1, "'vespane' is the program"},
      {"bad key combination", "key cmd+hyper+w\n", 1, "unknown modifier 'hyper'"},
      {"conflicting row marks", "expect menu-row menu.enable on off\n", 1, "cannot both"},
      {"unknown window part", "app A\nwindow w A\nclick w.knob\n", 3, "unknown window part"},
      {"screen that is not attached", "screen 800x600\napp A\nwindow w A fullscreen screen=1\n", 3,
       "out of range"},
      {"full screen without a screen", "app A\nwindow w A fullscreen\n", 2, "needs a screen"},
      {"bool default", "defaults set enabled bool maybe\n", 1, "true or false"},
      {"bad rule JSON", "expect defaults applicationRules rules '[{'\n", 1, "not valid JSON"},
      {"rule without kind", "expect rule com.example.Notes\n", 1, "bundleID:ID"},
      {"main-info without value", "main-info CFBundleVersion string\n", 1, "needs a value"},
      {"a bundle above the sandbox", "bundle ../../somewhere/X.app\n", 1, "'..'"},
      {"a bundle that climbs out", "bundle /Applications/../../../tmp/X.app id=x\n", 1, "'..'"},
      {"a panel answer that climbs out", "panel-answer /Applications/..\n", 1, "'..'"},
      {"an installed path that climbs out", "installed com.x /a/../b.app\n", 1, "'..'"},
      {"a screen larger than any display", "screen 30000x30000\n", 1, "no display has that size"},
      {"a screen one point too wide", "screen 8193x600\n", 1, "no display has that size"},
      {"a screen one point too short", "screen 800x319\n", 1, "no display has that size"},
      {"a time below a microsecond", "wait 0.0000004\n", 1, "below a microsecond"},
      {"a handle of other letters", "app \xC3\xA9\n", 1, "(ASCII letters, digits, _ and -)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The name has a folder in it, so the check of the prefix below also shows that the path
    // reaches the message whole.
    auto result = parseScenario("dir/s.vsc", c.text);
    auto error = std::get_if<ParseError>(&result);
    // The pointer is null when the text was read without error. ASSERT leaves the whole test here,
    // since the lines below dereference it; the rows after this one are then not run.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->line, c.line);
    EXPECT_NE(error->message.find(c.message), std::string::npos) << error->message;
    EXPECT_TRUE(error->text().starts_with("dir/s.vsc:" + std::to_string(c.line) + ": "))
        << error->text();
  }
}

// A file's every bad line is reported, and only those: what a bad line names as new still counts
// as made. A UTF-8 byte-order mark before the first line is not part of it.
TEST(ParserTest, ReportsEveryLineWrongInItself) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<int> lines;  // the lines reported
    std::size_t commands;    // the lines read
  };
  const Case cases[] = {
      {"no error", "screen 800x600\napp A\n", {}, 2},
      {"two errors apart", "frobnicate\nscreen 800x600\nwait 1s\napp A\n", {1, 3}, 2},
      {"an app whose line failed", "app A colour=red\nwindow w A\nclose w\n", {1}, 2},
      {"a window whose line failed", "app A\nwindow w A alpha=2\nclose w\nclose v\n", {2, 4}, 2},
      {"a screen whose line failed",
       "screen 100x100\napp A\nwindow w A fullscreen screen=0\n",
       {1},
       2},
      {"a byte-order mark", "\xEF\xBB\xBFscreen 800x600\n", {}, 1},
      {"only at the start", "screen 800x600\n\xEF\xBB\xBFscreen 800x600\n", {2}, 1},
      {"the largest and smallest screens", "screen 8192x8192\nscreen 320x320\n", {}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A parser kept from the row before would still know its handles, and a second `app A` would
    // be refused as already made.
    Parser parser("s.vsc");
    std::vector<Command> commands;
    std::vector<int> lines;
    // parseLines appends the lines it could read to `commands` and returns the errors, so the good
    // lines around a bad one are kept.
    for (const auto& error : parseLines(parser, c.text, commands)) lines.push_back(error.line);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(commands.size(), c.commands);
  }
  // At the keyboard a line that failed makes nothing: it can be typed again, mended.
  Parser typed("typed");
  // Called directly, parseLine keeps nothing of a failed line, unlike parseLines above: A is still
  // free, and the second try is not refused as a handle made twice.
  EXPECT_TRUE(typed.parseLine("app A colour=red", 1).error);
  EXPECT_FALSE(typed.parseLine("app A", 2).error);
}

// A line is text or it is refused whole, where the first byte that is not stands: a value cut at a
// NUL or holding bytes no reader takes back would be stored as it never was typed.
TEST(ParserTest, ALineThatIsNotTextIsRefusedNamingItsColumn) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    // A std::string and not a char pointer, because two rows hold a NUL in the middle. Their
    // literals carry the s suffix, which keeps the full length; a pointer would end the line at
    // the NUL and the row would test a shorter one.
    std::string line;
    const char* message;  // empty: read
  };
  // Columns start at 1 and name the first byte of the bad sequence, so in the row cut short it is
  // the 0xE4 right after the five characters of `app A`, column 6. In the row that counts
  // characters, `expect log "` takes columns 1 to 12, the two Chinese characters take 13 and 14
  // although each is three bytes long, and the stray byte stands at 15.
  const Case cases[] = {
      {"a Latin-1 byte", "defaults set k string \"caf\xE9\"",
       "column 27: not UTF-8 text (the byte 0xE9)"},
      {"a lone surrogate", "defaults set k string \"a\xED\xA0\x80\"", "column 25: not UTF-8"},
      {"an overlong form", "app A\xC0\xAF", "column 6: not UTF-8"},
      {"a sequence cut short", "app A\xE4\xB8", "column 6: not UTF-8"},
      {"columns count characters", "expect log \"\xE4\xB8\xAD\xE6\x96\x87\xFF\"",
       "column 15: not UTF-8 text (the byte 0xFF)"},
      {"a NUL", "defaults set \"k\0x\" string v"s, "column 16: a NUL byte"},
      {"a NUL in a comment", "app A # \0"s, "column 9: a NUL byte"},
      {"UTF-8 of every length",
       "defaults set k string \"caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80\"", ""},
      {"a control byte that is text", "expect log \"a\x01\"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Parser parser("s.vsc");
    const auto line = parser.parseLine(c.line, 4);
    // An empty message marks a line that must be read. It has no error to look into, so the row
    // ends here.
    if (*c.message == 0) {
      EXPECT_FALSE(line.error) << line.error->text();
      continue;
    }
    ASSERT_TRUE(line.error);
    EXPECT_EQ(line.error->text().find("s.vsc:4: "), 0u) << line.error->text();
    EXPECT_NE(line.error->message.find(c.message), std::string::npos) << line.error->message;
  }
}

TEST(ParserTest, ReadsTypedArgumentsOptionsAndFlags) {
  // One text with a line for each kind of value, so that the indexes below follow the order of its
  // lines. The C++ escapes come off first: `\\\"` in this source is `\"` in the scenario.
  auto s = parsed(
      "# a comment line\n"
      "   \n"
      "screen 1440x900 at=-1440,0   # trailing comment\n"
      "app Notes bundle=com.example.Notes name=\"Mes notes\" quit-delay=0.15\n"
      "window n1 Notes frame=10,20,300,200 fullscreen screen=0 number=4294967295\n"
      "key capslock+cmd+w repeat\n"
      "click n1.close\n"
      "expect log \"say \\\"hi\\\"\\\\ \\n#not a comment\"\n"
      "defaults set applicationRules data '[{\"match\":\"bundleID\",\"value\":\"a\\b\"}]'\n"
      "expect menu-row menu.enable on disabled\n"
      "expect list\n");
  ASSERT_EQ(s.commands.size(), 9u);
  const auto& screen = s.commands[0];
  EXPECT_EQ(screen.line, 3);
  // std::get throws when the variant holds another type, so these checks cover the type an
  // argument was read as and not only its value.
  EXPECT_EQ(std::get<Size>(screen.args[0]), (Size{1440, 900}));
  EXPECT_EQ(std::get<Point>(*screen.option("at")), (Point{-1440, 0}));

  const auto& app = s.commands[1];
  EXPECT_EQ(*app.optionText("name"), "Mes notes");
  // A duration is held in whole microseconds, so 0.15 s is 150000 and can be compared exactly.
  EXPECT_EQ(std::get<Duration>(*app.option("quit-delay")).micros, 150000);

  const auto& window = s.commands[2];
  EXPECT_EQ(window.text(1), "Notes");
  EXPECT_EQ(std::get<Rect>(*window.option("frame")), (Rect{{10, 20}, {300, 200}}));
  // 4294967295 is 2^32 - 1, the largest window number accepted. It does not fit a signed 32-bit
  // integer, which is why the value is read back as 64 bits.
  EXPECT_EQ(std::get<std::int64_t>(*window.option("number")), 4294967295);
  EXPECT_TRUE(window.has("fullscreen"));

  EXPECT_EQ(s.commands[3].text(0), "capslock+cmd+w");
  EXPECT_TRUE(s.commands[3].has("repeat"));
  // The target of a click is split at the dot into the window's handle and the part of it.
  const auto& part = std::get<WindowPart>(s.commands[4].args[0]);
  EXPECT_EQ(part.window, "n1");
  EXPECT_EQ(part.part, "close");
  EXPECT_EQ(s.commands[5].verb, "expect log");
  // In double quotes `\"`, `\\` and `\n` become a quote, a backslash and a newline, and the `#` is
  // plain text because the quote is still open.
  EXPECT_EQ(s.commands[5].text(0), "say \"hi\"\\ \n#not a comment");
  // In single quotes nothing is an escape: the backslash of `a\b` stays, and the double quotes of
  // the JSON can be written as they are.
  EXPECT_EQ(s.commands[6].text(2), "[{\"match\":\"bundleID\",\"value\":\"a\\b\"}]");
  EXPECT_TRUE(s.commands[7].has("on") && s.commands[7].has("disabled"));
  EXPECT_EQ(s.commands[7].text(0), "menu.enable");
  // `expect list` takes any number of titles, and none at all is a valid line.
  EXPECT_TRUE(s.commands[8].args.empty());
}

// There is nothing to assert here: parsed() adds the failure itself and its result is dropped. It
// can report only one error for the whole text, so a second bad line may come to light only after
// the first is mended.
TEST(ParserTest, NearMissesAreAccepted) {
  // Each line sits next to an error of the table above and must read cleanly.
  parsed(
      "app A pid=2147483647 bundle=none name=none\n"
      "window w A number=0 alpha=0 layer=-3\n"
      "window-field w kCGWindowNumber missing\n"
      "click exceptions.close\n"  // the program's windows have reserved handles
      "expect windows vespane 1\n"
      "expect front none\n"
      "expect opened-url https://example.com/?a=b\n"  // '=' inside a text is not an option
      "key cmd++\n"
      "main-info CFBundleVersion none\n"
      "main-info CFBundleVersion int 42\n"
      "expect log \"\"\n"
      "wait 0\n"
      "wait 0.000001\n"
      "bundle /Applications/X..app\n"  // dots that are not a component of their own
      "panel-answer /Applications/..X.app\n"
      "bundle /Applications/Blank.app id=\"\"\n"  // an empty identifier
      "expect rule applicationName:\n"
      "expect rule bundleID:\n");
}

// A misspelt verb, handle or word is answered with the one nearest, within two edits.
TEST(ParserTest, AMisspeltNameGetsTheNearestWithinTwoEdits) {
  // Stands before each row's line so that there are handles to suggest: the applications Notes and
  // Mail and the window n1.
  const std::string desk = "screen 800x600\napp Notes\napp Mail\nwindow n1 Notes\n";
  struct Case {
    const char* name;
    std::string line;
    const char* suggested;  // empty: no suggestion
  };
  // `scren` lacks one letter of `screen`, and `n2` is one letter away from `n1`. `of` is one edit
  // from both `on` and `off`, and a tie gives no suggestion instead of a guess. `close Notes` gets
  // none either, because the handle exists and is merely of the wrong kind.
  const Case cases[] = {
      {"a verb", "scren 800x600", "did you mean 'screen'?"},
      {"a second word", "expect termnated Notes", "did you mean 'expect terminated'?"},
      {"a shell word", "exti", "did you mean 'exit'?"},
      {"a window handle", "focus n2", "did you mean 'n1'?"},
      {"an application handle", "quit Note", "did you mean 'Notes'?"},
      {"a reserved window", "close exeptions", "did you mean 'exceptions'?"},
      {"a word", "permission accessibility onn", "did you mean 'on'?"},
      {"three edits away", "frobnicate", ""},
      {"two as near", "permission accessibility of", ""},
      {"a handle of the other kind", "close Notes", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = parseScenario("t.vsc", desk + c.line + "\n");
    auto error = std::get_if<ParseError>(&result);
    ASSERT_NE(error, nullptr);
    if (*c.suggested)
      EXPECT_NE(error->message.find(c.suggested), std::string::npos) << error->message;
    else
      EXPECT_EQ(error->message.find("did you mean"), std::string::npos) << error->message;
  }
}

// Also covers a line that uses an unknown handle: `focus w` fails and the parser reads on as if it
// had not been typed.
TEST(ParserTest, AFailedLineChangesNothing) {
  Parser parser("shell");
  EXPECT_TRUE(parser.parseLine("app A colour=red", 1).error);
  EXPECT_TRUE(parser.parseLine("focus w", 2).error);
  auto again = parser.parseLine("app A", 3);  // the first line did not make A
  EXPECT_FALSE(again.error) << again.error->text();
  // A line with nothing but a comment holds no command, so a caller has to test for one before
  // playing it.
  EXPECT_FALSE(parser.parseLine("  # only a comment", 4).command);
}

// Calls the lexer directly, below the grammar, so the words need not form a valid scenario line.
TEST(ParserTest, QuotesMustEndTheirToken) {
  const auto bad = language::lex("a \"b\"c");
  ASSERT_TRUE(bad.error);
  EXPECT_EQ(bad.error->text, "a quoted text must be followed by a blank");
  auto ok = language::lex("x=\"a b\" 'c d' e#f");
  ASSERT_EQ(ok.error, std::nullopt);
  // The blanks inside quotes do not split a token: `x="a b"` is one token with the key x and the
  // text `a b`, `'c d'` is the second and `e#f` the third.
  ASSERT_EQ(ok.tokens.size(), 3u);
  EXPECT_EQ(*ok.tokens[0].key, "x");
  EXPECT_EQ(ok.tokens[0].text, "a b");
  EXPECT_EQ(ok.tokens[2].text, "e#f");  // only a '#' after a blank starts a comment
}

}  // namespace
}  // namespace vespane::scenario
