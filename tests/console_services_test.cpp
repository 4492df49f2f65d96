// Console services on the screen buffer: cursor output, templates, colours,
// keys and the mouse counts, and the text utilities.
#include <gtest/gtest.h>

#include "document/text_utilities.h"
#include "tests/fixtures/golden_screen.h"
#include "viewer/console_services.h"
#include "viewer/memory_terminal.h"

namespace vuex {
namespace {

struct Console : ::testing::Test {
  MemoryTerminal terminal;
  ConsoleServices console{terminal};
  std::string row(int r) const {
    std::string text;
    for (int c = 1; c <= 80; ++c) text.push_back(static_cast<char>(console.cellChar(r, c)));
    return text;
  }
};

TEST(AttributeOf, CombinesForegroundBackgroundAndBlink) {
  struct Case {
    int fg, bg, attribute;
  } cases[] = {{15, 1, 0x1F}, {14, 3, 0x3E}, {0, 7, 0x70}, {31, 0, 0x8F}, {15, 0, 0x0F}, {15, 7, 0x7F}, {7, 15, 0xF7}};
  for (const Case& c : cases) EXPECT_EQ(attributeOf(c.fg, c.bg), c.attribute) << c.fg << "/" << c.bg;
}

TEST_F(Console, PrintTextWrapsAtColumn80AndWaitsAtTheEnd) {
  console.setColors(15, 1);
  console.moveCursor(1, 75);
  console.printText("ABCDEFGH", false);
  testing::expectScreen(console, "printed_across_column_80");
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorCol(), 3);

  // A text that ends in column 80 leaves the cursor there; a line break then advances one row.
  console.moveCursor(5, 1);
  console.printText(std::string(80, 'x'), false);
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorCol(), 80);
  console.printText("", true);
  EXPECT_EQ(console.cursorRow(), 6);
  EXPECT_EQ(console.cursorCol(), 1);
}

TEST_F(Console, PrintTextScrollsWhenLeavingTheLastRow) {
  console.moveCursor(1, 1);
  console.printText("first", true);
  console.moveCursor(25, 1);
  console.printText("bottom", true);  // the screen moves up one row
  testing::expectScreen(console, "scrolled_up_one_row");
  EXPECT_EQ(console.cursorRow(), 25);

  // A full last row without a line break does not scroll (the status line).
  console.moveCursor(25, 1);
  console.printText(std::string(80, 's'), false);
  testing::expectScreen(console, "full_last_row_without_scrolling");
}

TEST_F(Console, CursorOutputUsesOnlyTheLowBackgroundBits) {
  console.setColors(15, 9);
  console.clearScreen();
  console.setColors(31, 1);
  console.printText("b", false);
  testing::expectScreen(console, "low_background_bits");
}

TEST_F(Console, TemplateFieldsPadCutAndOverflow) {
  struct Case {
    std::string templ;
    std::vector<TemplateItem> items;
    std::string expected;
  } cases[] = {
      {"[\\  \\]", {std::string("ab")}, "[ab  ]"},
      {"[\\  \\]", {std::string("abcdefg")}, "[abcd]"},
      {"<###>", {7LL}, "<  7>"},
      {"<###>", {-12LL}, "<-12>"},
      {"<###>", {12345LL}, "<%12345>"},
      {"<##>:<##>", {-100LL, 3LL}, "<%-100>:< 3>"},
      {"Line #####:#####", {1LL, 16000LL}, "Line     1:16000"},
      {"a\\b", {}, "a\\b"},
  };
  for (const Case& c : cases) {
    console.clearScreen();
    console.printTemplate(c.templ, c.items, false);
    EXPECT_EQ(row(1).substr(0, c.expected.size()), c.expected) << c.templ;
  }
}

TEST_F(Console, ClearToEndOfLineUsesTheCursorCellsAttribute) {
  console.writeText("0123456789", 3, 1, 0x1F);
  console.setAttributes(3, 4, 3, 4, 0x70);
  console.moveCursor(3, 4);
  console.clearToEndOfLine();
  testing::expectScreen(console, "cleared_to_the_end_of_the_line");
  EXPECT_EQ(console.cursorCol(), 4);
}

TEST_F(Console, WriteTextIgnoresTheCursorAndStopsAtTheScreensEnd) {
  console.moveCursor(2, 2);
  console.writeText("xyz", 25, 79, 0x0F);
  testing::expectScreen(console, "written_at_the_screens_end");
  EXPECT_EQ(console.cursorRow(), 2);
}

// A reset left until the count is needed asks the terminal then, not at the
// reset (the start asks only once the screen is taken), and with a mouse
// starts the pointer at the cell given; an eager reset and its answer agree.
TEST_F(Console, AResetWhenNeededAsksTheTerminalAtTheFirstNeed) {
  struct Case {
    bool mouse;
    int buttons;
  };
  for (Case c : {Case{true, 2}, Case{false, 0}}) {
    SCOPED_TRACE(c.mouse ? "mouse" : "no mouse");
    terminal.setMouse(!c.mouse);  // what the terminal would have said at the reset
    console.mouseResetWhenNeeded(1, 6);
    terminal.setMouse(c.mouse);
    EXPECT_EQ(console.mouseButtons(), c.buttons);
    auto [row, col] = console.mousePosition();
    console.mouseReset();
    EXPECT_EQ(console.mouseButtons(), c.buttons) << "an eager reset gives the same count";
    if (c.mouse) {
      EXPECT_EQ(std::make_pair(row, col), std::make_pair(1, 6));
    } else {
      EXPECT_EQ(std::make_pair(row, col), console.mousePosition())
          << "no mouse: the pointer stays where a reset puts it";
    }
  }
}

TEST_F(Console, AMoveOrResetAfterAResetWhenNeededWins) {
  terminal.setMouse(true);
  console.mouseResetWhenNeeded(1, 6);
  console.mouseMoveTo(10, 20);
  EXPECT_EQ(console.mousePosition(), std::make_pair(10, 20));
  console.mouseResetWhenNeeded(1, 6);
  terminal.setMouse(false);
  EXPECT_EQ(console.mouseReset(), 0);
  EXPECT_EQ(console.mouseButtons(), 0) << "the eager reset's answer, not the deferred one's";
}

TEST_F(Console, MouseCountsAreConsumedAndPositionsConvert) {
  console.mouseReset();
  console.mouseMoveTo(1, 6);
  EXPECT_EQ(console.mousePosition(), std::make_pair(1, 6));
  terminal.clickAt(0, 3, 7, 1);
  terminal.clickAt(0, 4, 9, 2);
  terminal.clickAt(0, 5, 10, 1);
  EXPECT_EQ(console.mousePresses(), std::make_pair(2, 1));
  EXPECT_EQ(console.mousePresses(), std::make_pair(0, 0));
  EXPECT_EQ(console.mousePosition(), std::make_pair(5, 10));
  // A confined pointer cannot leave the limits.
  console.mouseLimit(8 * 30 - 4, 8 * 25 - 4, 8 * 69 - 4, 8 * 25 - 4);
  EXPECT_EQ(console.mousePosition(), std::make_pair(25, 30));
}

TEST_F(Console, KeysTypedLaterAreNotSeenByAPoll) {
  terminal.key('a');
  EXPECT_EQ(console.readKey(), "");
  console.waitForInput(-1);
  EXPECT_EQ(console.readKey(), "a");
  terminal.typeAhead(-72);
  EXPECT_EQ(console.readKey(), std::string("\0H", 2));
}

TEST_F(Console, ScreenRowsFollowTheTerminalsHeight) {
  MemoryTerminal tall(50);
  ConsoleServices big(tall);
  EXPECT_TRUE(big.vgaPresent());
  EXPECT_TRUE(big.egaPresent());
  MemoryTerminal medium(43);
  ConsoleServices mid(medium);
  EXPECT_FALSE(mid.vgaPresent());
  EXPECT_TRUE(mid.egaPresent());
  EXPECT_FALSE(console.egaPresent());
  GlyphBitmap bits{};
  big.loadGlyph(221, bits);
  big.setScreenRows(50);
  EXPECT_EQ(big.screenRows(), 50);
  EXPECT_TRUE(big.screen().glyphOverrides.empty());
}

TEST_F(Console, PlainOutputBeforeTheFullScreen) {
  console.printText("Using C:\\VUEX.INI...", true);
  console.printText("abc", false);
  EXPECT_EQ(terminal.plainOutput, "Using C:\\VUEX.INI...\nabc");
  console.enterFullScreen();
  console.printText("not plain", true);
  EXPECT_EQ(terminal.plainOutput, "Using C:\\VUEX.INI...\nabc");
}

TEST(TextUtilities, DeleteAndInsertKeepTheLength) {
  struct Case {
    std::string text;
    bool insert;
    int position;
    std::string expected;
  } cases[] = {{"abcde", false, 1, "bcde "}, {"abcde", false, 5, "abcd "}, {"abcde", false, 0, "abcde"},
               {"abcde", false, 6, "abcde"}, {"abcde", true, 1, " abcd"},  {"abcde", true, 5, "abcd "},
               {"abcde", true, 0, "abcde"},  {"abcde", true, 9, "abcde"}};
  for (Case c : cases) {
    std::string text = c.text;
    c.insert ? insertBlankAt(text, c.position) : deleteCharAt(text, c.position);
    EXPECT_EQ(text, c.expected) << c.insert << c.position;
  }
  EXPECT_EQ(reverseText("abc"), "cba");
}

TEST(TextUtilities, UpperCaseFoldsLettersAndCodePageLetters) {
  EXPECT_EQ(upperCase("the Zebra 123"), "THE ZEBRA 123");
  EXPECT_EQ(upperCase("\x98\xA6\xA7"), "YAO");
  EXPECT_EQ(upperCaseByte(0x82), 0x90);
  EXPECT_EQ(upperCaseByte(0x90), 0x90);  // already upper
  EXPECT_EQ(upperCaseByte(0xE4), 0xE5);
  EXPECT_EQ(upperCaseByte(0xE1), 0xE1);  // not a letter pair
  int below128 = 0;
  for (int b = 128; b < 256; ++b)
    if (upperCaseByte(static_cast<uint8_t>(b)) < 128) ++below128;
  EXPECT_EQ(below128, 3);
}

TEST(NumberReading, LeadingDecimalNumbersRoundHalfToEven) {
  struct Case {
    const char* text;
    bool skipBlanks;
    long long rounded;
  } cases[] = {{"12", false, 12},  {"2.5", false, 2},    {"3.5", false, 4},  {"7X", false, 7},
               {"X", false, 0},    {"-5", false, -5},    {"0.4", false, 0},  {"1e2", false, 100},
               {"1e", false, 1},   {"+.5", false, 0},    {".", false, 0},    {" 5", false, 0},
               {" 5", true, 5},    {"1 2", true, 12},    {"4.5e0", false, 4}, {"99999", false, 99999},
               {"-2.5", false, -2}, {"1E400", false, 9000000000000000000LL},
               {"-1e400", false, -9000000000000000000LL}};
  for (const Case& c : cases)
    EXPECT_EQ(roundHalfEven(leadingNumber(c.text, c.skipBlanks)), c.rounded) << c.text;
}

}  // namespace
}  // namespace vuex
