// Text search: case folding, window walks forward and backward, placing of
// hits, the not-found and no-search-text messages, and the direction mark.
#include "output/text_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/program.h"
#include "document/text_utilities.h"
#include "tests/fixtures/case_name.h"
#include "viewer/memory_terminal.h"

namespace vuex {
namespace {

namespace fs = std::filesystem;

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device seed;
    dir_ = fs::temp_directory_path() / ("vuex_search_" + std::to_string(seed()) + std::to_string(seed()));
    fs::create_directories(dir_);
    console.enterFullScreen();
    program.view.pageStep = 20;
    program.view.topLine = 1;
    program.view.leftColumn = 1;
  }
  void TearDown() override {
    program.document.source.close();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Writes prefix, the lines each ended by CR LF, and suffix; fills the line index.
  void load(const std::vector<std::string>& lines, const std::string& prefix = "HEADER",
            const std::string& suffix = "\x1a") {
    std::string bytes = prefix;
    program.document.textBase = static_cast<int32_t>(prefix.size());
    program.lineIndex[0] = program.document.textBase - 1;
    for (size_t k = 0; k < lines.size(); ++k) {
      bytes += lines[k] + "\r\n";
      program.lineIndex[static_cast<int>(k) + 1] = static_cast<int32_t>(bytes.size()) - 1;
    }
    bytes += suffix;
    program.document.lineCount = static_cast<int>(lines.size());
    fs::path path = dir_ / "DOC.BIN";
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_TRUE(program.document.source.open(path.string()));
  }

  // Text position of a column of a line (1 = first text byte).
  int32_t positionOf(int line, int column) const {
    return program.lineIndex[line - 1] + column - program.document.textBase + 1;
  }
  // Text position of the carriage return that ends the last line.
  int32_t lastPosition() const {
    return program.lineIndex[program.document.lineCount] - program.document.textBase;
  }

  void find(const std::string& typed, int32_t start) { findText(upperCase(typed), start); }
  // The search as the viewer calls it.
  void findText(const std::string& text, int32_t start) {
    vuex::findText(console, program.view, program.document, program.lineIndex, program.colors, text, start, true);
  }
  void findNext(const std::string& typed) { find(typed, program.view.foundPosition + 1); }
  void findPrior(const std::string& typed) { find(typed, -(program.view.foundPosition + 1)); }

  auto viewFields() const {
    const ViewState& v = program.view;
    return std::make_tuple(v.topLine, v.leftColumn, v.foundLine, v.foundColumn, v.foundPosition, v.searchText);
  }
  std::string rowText(const ScreenBuffer& screen, int row) const {
    std::string text;
    for (int col = 1; col <= kScreenColumns; ++col) text += static_cast<char>(screen.at(row, col).ch);
    return text;
  }
  bool rowHasAttribute(const ScreenBuffer& screen, int row, int attribute) const {
    for (int col = 1; col <= kScreenColumns; ++col)
      if (screen.at(row, col).attr != attribute) return false;
    return true;
  }
  static std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

  MemoryTerminal terminal{50, false};
  ConsoleServices console{terminal};
  FileServices files;
  Program program{console, files};

 private:
  fs::path dir_;
};

// ---- case folding ----

struct FoldCase {
  std::string line;
  std::string typed;
  int column;  // 0: not found
};

class CaseFolding : public SearchTest, public ::testing::WithParamInterface<FoldCase> {};

TEST_P(CaseFolding, FindsLettersOfEitherCaseAndTheThreeLowCodePageBytes) {
  const FoldCase& c = GetParam();
  load({"----", c.line, "----"});
  find(c.typed, 1);
  if (c.column == 0) {
    EXPECT_EQ(terminal.beeps, 1);
    EXPECT_EQ(program.view.foundLine, 0);
  } else {
    EXPECT_EQ(terminal.beeps, 0);
    EXPECT_EQ(program.view.foundLine, 2);
    EXPECT_EQ(program.view.foundColumn, c.column);
    EXPECT_EQ(program.view.foundPosition, positionOf(2, c.column));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseFolding,
    ::testing::Values(FoldCase{"one tHe two", "the", 5}, FoldCase{"THE end", "the", 1},
                      FoldCase{"at thE", "THE", 4}, FoldCase{"so The", "tHE", 4}, FoldCase{"x\x98z", "y", 2},
                      FoldCase{"x\xA6z", "a", 2}, FoldCase{"x\xA7z", "o", 2}, FoldCase{"x\xA6\x98z", "ay", 2},
                      FoldCase{"x\x82z", "e", 0}, FoldCase{"x\x90z", "e", 0}, FoldCase{"x\x9Az", "u", 0}),
    [](const ::testing::TestParamInfo<FoldCase>& info) {
      using namespace ::vuex::testing_names;
      return join({"find", word(info.param.typed), "in", word(info.param.line)});
    });

TEST_F(SearchTest, NoOtherByteFrom128UpMatchesAnyPrintableCharacter) {
  std::string line;
  for (int byte = 128; byte < 256; ++byte)
    if (byte != 0x98 && byte != 0xA6 && byte != 0xA7) line += static_cast<char>(byte);
  load({line});
  for (int ch = 32; ch < 127; ++ch) {
    if (ch == ' ') continue;  // the line holds no blank either
    find(std::string(1, static_cast<char>(ch)), 1);
  }
  EXPECT_EQ(terminal.beeps, 94);
  EXPECT_EQ(program.view.foundLine, 0);
}

// The search upper-cases what it reads in place, block by block. Texts of
// a few thousand bytes in which each byte value stands at each place, once
// with all 256 values, once with the 128 below 128 (blocks without a byte
// from 128 up), and every length up to 600: all as upperCase gives them.
TEST(UpperCaseInPlace, AgreesWithUpperCaseForEveryByteAtEveryPlace) {
  auto expectSame = [](std::string bytes) {
    std::string expected = upperCase(bytes);
    upperCaseInPlace(bytes);
    return bytes == expected;
  };
  auto cycle = [](int values, int shift, size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i + shift) % values);
    return bytes;
  };
  for (int values : {256, 128})
    for (int shift = 0; shift < values; ++shift)
      ASSERT_TRUE(expectSame(cycle(values, shift, 2100))) << values << " values, shifted by " << shift;
  for (size_t length = 0; length <= 600; ++length)
    for (int values : {256, 128}) ASSERT_TRUE(expectSame(cycle(values, 90, length))) << "length " << length;
}

// ---- placing a hit ----

TEST_F(SearchTest, HitAlreadyOnThePageStillBecomesTheTopLine) {
  std::vector<std::string> lines(30, "----");
  lines[4] = "--FIND--";
  load(lines);
  find("find", 1);
  EXPECT_EQ(program.view.topLine, 5);
  EXPECT_EQ(program.view.foundLine, 5);
  EXPECT_EQ(program.view.foundColumn, 3);
  EXPECT_EQ(program.view.leftColumn, 1);
  EXPECT_EQ(program.view.foundPosition, positionOf(5, 3));
}

struct ScrollCase {
  int dotsBefore;
  int priorLeft;
  int column;
  int leftColumn;
};

class SidewaysScroll : public SearchTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(SidewaysScroll, HitEndingRightOfColumn80EndsInScreenColumn80) {
  const ScrollCase& c = GetParam();
  load({std::string(c.dotsBefore, '.') + "ABCDEFGHIJ" + "..."});
  program.view.leftColumn = c.priorLeft;
  find("abcdefghij", 1);
  EXPECT_EQ(program.view.foundColumn, c.column);
  EXPECT_EQ(program.view.leftColumn, c.leftColumn);
}

INSTANTIATE_TEST_SUITE_P(Cases, SidewaysScroll,
                         ::testing::Values(ScrollCase{74, 1, 75, 5}, ScrollCase{70, 30, 71, 1},
                                           ScrollCase{71, 1, 72, 2}, ScrollCase{0, 50, 1, 1}),
                         [](const ::testing::TestParamInfo<ScrollCase>& info) {
                           using namespace ::vuex::testing_names;
                           return join({"dots", number(info.param.dotsBefore), "left", number(info.param.priorLeft)});
                         });

TEST_F(SearchTest, F3FindsOverlappingOccurrencesOneAfterAnother) {
  load({"----", "AAAA", "----"});
  find("aa", 1);
  std::vector<int> columns{program.view.foundColumn};
  for (int step = 0; step < 3; ++step) {
    findNext("aa");
    columns.push_back(program.view.foundColumn);
  }
  EXPECT_EQ(columns, (std::vector<int>{1, 2, 3, 3}));
  EXPECT_EQ(terminal.beeps, 1);  // the fourth search found nothing and left the last hit
  EXPECT_EQ(program.view.foundPosition, positionOf(2, 3));
}

struct PriorCase {
  std::string line;
  std::string typed;
  int hitColumn;    // the last hit before F9
  int priorColumn;  // where F9 lands
};

class F9 : public SearchTest, public ::testing::WithParamInterface<PriorCase> {};

TEST_P(F9, FindsTheLastOccurrenceEndingOneByteAfterTheLastHit) {
  const PriorCase& c = GetParam();
  load({"----", c.line, "----"});
  find(c.typed, positionOf(2, c.hitColumn));
  ASSERT_EQ(program.view.foundColumn, c.hitColumn);
  findPrior(c.typed);
  EXPECT_EQ(terminal.beeps, 0);
  EXPECT_EQ(program.view.foundLine, 2);
  EXPECT_EQ(program.view.foundColumn, c.priorColumn);
  EXPECT_EQ(program.view.foundPosition, positionOf(2, c.priorColumn));
}

INSTANTIATE_TEST_SUITE_P(Cases, F9,
                         ::testing::Values(PriorCase{"AA", "a", 1, 2}, PriorCase{"AB", "a", 1, 1},
                                           PriorCase{"BA", "a", 2, 2}, PriorCase{"ABAB", "ab", 3, 3},
                                           PriorCase{"ABABA", "aba", 3, 1}, PriorCase{"ABCABC", "abc", 4, 1}),
                         [](const ::testing::TestParamInfo<PriorCase>& info) {
                           using namespace ::vuex::testing_names;
                           return join({"find", word(info.param.typed), "in", word(info.param.line)});
                         });

TEST_F(SearchTest, F9MovesBackOverEarlierLines) {
  load({"ABC one", "----", "ABC two", "----"});
  find("abc", positionOf(3, 1));
  findPrior("abc");
  EXPECT_EQ(program.view.foundLine, 1);
  EXPECT_EQ(program.view.topLine, 1);
  EXPECT_EQ(program.view.foundColumn, 1);
}

// A stale or missing foundLine still gives the hit's own line.
struct BoundCase {
  int foundLine;
  bool forward;
};

class LineBounds : public SearchTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(LineBounds, HitIsPlacedOnItsLineWhateverFoundLineHolds) {
  std::vector<std::string> lines(10, "----");
  lines[6] = "--FIND--";
  load(lines);
  program.view.foundLine = GetParam().foundLine;
  find("find", GetParam().forward ? 2 : -lastPosition());
  EXPECT_EQ(program.view.foundLine, 7);
  EXPECT_EQ(program.view.topLine, 7);
  EXPECT_EQ(program.view.foundColumn, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineBounds,
                         ::testing::Values(BoundCase{0, false}, BoundCase{3, false}, BoundCase{99, false},
                                           BoundCase{-1, false}, BoundCase{9, true}, BoundCase{0, true}),
                         [](const ::testing::TestParamInfo<BoundCase>& info) {
                           using namespace ::vuex::testing_names;
                           return join({"foundLine", number(info.param.foundLine),
                                        info.param.forward ? "forward" : "backward"});
                         });

// ---- windows ----

// Lines of 99 bytes (101 with CR LF); a needle placed over a given text position.
struct BoundaryCase {
  int32_t covered;  // a text position the needle must cover
  bool forward;
};

class ReadBoundary : public SearchTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(ReadBoundary, OccurrenceInALineCrossingAWindowCutIsFound) {
  const BoundaryCase& c = GetParam();
  std::vector<std::string> lines(150, std::string(99, 'x'));
  int line = (c.covered - 1) / 101 + 1;
  int column = (c.covered - 1) % 101 + 1 - 2;
  ASSERT_GE(column, 1);
  lines[line - 1].replace(column - 1, 6, "NEEDLE");
  load(lines, "");
  find("needle", c.forward ? 1 : -lastPosition());
  EXPECT_EQ(terminal.beeps, 0);
  EXPECT_EQ(program.view.foundLine, line);
  EXPECT_EQ(program.view.foundColumn, column);
}

// Forward, the first window ends at 6000; backward from the end, the first
// window begins 5999 bytes before the last carriage return (15149).
INSTANTIATE_TEST_SUITE_P(Cases, ReadBoundary,
                         ::testing::Values(BoundaryCase{6000, true}, BoundaryCase{6001, true},
                                           BoundaryCase{9150, false}, BoundaryCase{9149, false},
                                           BoundaryCase{15140, true}, BoundaryCase{5, false}),
                         [](const ::testing::TestParamInfo<BoundaryCase>& info) {
                           using namespace ::vuex::testing_names;
                           return join({"position", number(info.param.covered),
                                        info.param.forward ? "forward" : "backward"});
                         });

// One occurrence placed around a place where the reads beneath the windows
// are cut: counted from the first text byte for a search from the top, from
// the last carriage return for a search from the end. Both searches find it.
// The occurrence "NeEdL" and byte 152 stands for the typed "needly".
struct ReadCutCase {
  int lineLength;
  int lineCount;
};

class ReadCuts : public SearchTest, public ::testing::WithParamInterface<ReadCutCase> {};

TEST_P(ReadCuts, OccurrenceNearACutIsFoundInBothDirections) {
  const ReadCutCase& c = GetParam();
  const std::string occurrence = "NeEdL\x98";
  const int length = static_cast<int>(occurrence.size());
  const int period = c.lineLength + 2;  // with CR LF
  const int64_t lastCr = int64_t{period} * c.lineCount - 1;
  for (int64_t cut : {kSearchReadSize, 2 * kSearchReadSize, lastCr - kSearchReadSize + 1, lastCr - 2 * kSearchReadSize + 1})
    for (int64_t offset : {int64_t{-kSearchWindow}, int64_t{1 - length}, int64_t{-2}, int64_t{0}, int64_t{1},
                           int64_t{kSearchWindow}}) {
      int64_t position = cut + offset;
      int line = static_cast<int>((position - 1) / period);
      int column = std::clamp(static_cast<int>((position - 1) % period) + 1, 1, c.lineLength - length + 1);
      std::vector<std::string> lines(c.lineCount, std::string(c.lineLength, 'x'));
      lines[line].replace(column - 1, occurrence.size(), occurrence);
      load(lines, "PREFIX");
      int32_t expected = line * period + column;
      for (int32_t start : {1, -lastPosition()}) {
        program.view.foundPosition = 0;
        find("needly", start);
        EXPECT_EQ(program.view.foundPosition, expected) << "covering " << position << " from " << start;
      }
      program.document.source.close();
    }
  EXPECT_EQ(terminal.beeps, 0);
}

// Lines of 99 characters; one line of 700000 characters without a line end.
INSTANTIATE_TEST_SUITE_P(Cases, ReadCuts, ::testing::Values(ReadCutCase{99, 7000}, ReadCutCase{700000, 1}),
                         [](const ::testing::TestParamInfo<ReadCutCase>& info) {
                           using namespace ::vuex::testing_names;
                           return join({"lines", number(info.param.lineCount), "of", number(info.param.lineLength)});
                         });

TEST_F(SearchTest, HitInTheLastLineIsFound) {
  load({"----", "----", "the END"});
  find("end", 1);
  EXPECT_EQ(program.view.foundLine, 3);
  EXPECT_EQ(program.view.foundColumn, 5);
  program.view.foundColumn = 0;
  find("end", -(lastPosition() + 50));  // a first window ending behind the file
  EXPECT_EQ(program.view.foundLine, 3);
  EXPECT_EQ(program.view.foundColumn, 5);
  EXPECT_EQ(terminal.beeps, 0);
}

TEST_F(SearchTest, NothingOutsideTheLinesIsEverFound) {
  // The bytes before the text end in "XY" and the text begins with "Z";
  // "TAIL" stands behind the last line.
  load({"Z---", "----"}, "XYZ XY", "TAIL\x1a");
  find("xyz", -3);
  find("xy", -2);
  find("xyz", 1);
  find("tail", 1);
  find("tail", -20);
  EXPECT_EQ(terminal.beeps, 5);
  EXPECT_EQ(program.view.foundLine, 0);
  find("z", -1);  // the very first text byte is still in reach
  EXPECT_EQ(program.view.foundLine, 1);
  EXPECT_EQ(program.view.foundColumn, 1);
}

TEST_F(SearchTest, DocumentWithoutLinesFindsNothing) {
  load({}, "PREFIX", "\x1a");
  find("prefix", 1);
  find("prefix", -5);
  EXPECT_EQ(terminal.beeps, 2);
  EXPECT_EQ(program.view.foundLine, 0);
}

// A first line of 70000 bytes holds no carriage return for many windows.
struct LongLineCase {
  int column;
  bool forward;
};

class LongLine : public SearchTest, public ::testing::WithParamInterface<LongLineCase> {};

TEST_P(LongLine, HitIsFoundAcrossCutsAndItsColumnsDoNotOverflow) {
  const LongLineCase& c = GetParam();
  std::string line(70000, 'x');
  line.replace(c.column - 1, 6, "NEEDLE");
  load({line, "----"});
  find("needle", c.forward ? 1 : -lastPosition());
  EXPECT_EQ(terminal.beeps, 0);
  EXPECT_EQ(program.view.foundLine, 1);
  EXPECT_EQ(program.view.foundColumn, c.column);
  EXPECT_EQ(program.view.leftColumn, std::max(1, c.column + 6 - 80));
  EXPECT_EQ(program.view.foundPosition, c.column);
}

// Forward windows without a line end begin at 1, 5996, 11991, ...; backward
// ones end at 70000, 64005, ...: 5998 and 11993 cross forward cuts, 63999
// crosses the first backward cut.
INSTANTIATE_TEST_SUITE_P(Cases, LongLine,
                         ::testing::Values(LongLineCase{5998, true}, LongLineCase{11993, true},
                                           LongLineCase{69995, true}, LongLineCase{1, true},
                                           LongLineCase{63999, false}, LongLineCase{69995, false},
                                           LongLineCase{1, false}, LongLineCase{40000, false}),
                         [](const ::testing::TestParamInfo<LongLineCase>& info) {
                           using namespace ::vuex::testing_names;
                           return join({"column", number(info.param.column),
                                        info.param.forward ? "forward" : "backward"});
                         });

TEST_F(SearchTest, F3AndF9WalkTheOccurrencesOfALongLine) {
  std::string line(70000, 'x');
  for (int column : {100, 33000, 69990}) line.replace(column - 1, 3, "ABC");
  load({line});
  find("abc", 1);
  std::vector<int> forward{program.view.foundColumn};
  findNext("abc");
  forward.push_back(program.view.foundColumn);
  findNext("abc");
  forward.push_back(program.view.foundColumn);
  EXPECT_EQ(forward, (std::vector<int>{100, 33000, 69990}));
  findPrior("abc");
  EXPECT_EQ(program.view.foundColumn, 33000);
  findPrior("abc");
  EXPECT_EQ(program.view.foundColumn, 100);
  EXPECT_EQ(terminal.beeps, 0);
}

// ---- messages ----

TEST_F(SearchTest, MissShowsTheMessageForTwoSecondsAndLeavesTheViewAlone) {
  load({"----", "----"});
  program.view.searchText = "QQQ";
  program.view.topLine = 2;
  program.view.foundLine = 1;
  program.view.foundPosition = 1;
  auto before = viewFields();
  double t0 = terminal.now();
  find("qqq", 2);
  EXPECT_EQ(terminal.beeps, 1);
  EXPECT_EQ(rowText(terminal.lastPresented, 25), padded("String \"QQQ\" not found"));
  EXPECT_TRUE(rowHasAttribute(terminal.lastPresented, 25, 0x1F));
  EXPECT_GE(terminal.now() - t0, 2.0);
  EXPECT_LT(terminal.now() - t0, 2.2);
  EXPECT_EQ(viewFields(), before);
  // Afterwards the row is blank in the status colours and output is back in the normal colours.
  EXPECT_EQ(rowText(console.screen(), 25), std::string(80, ' '));
  EXPECT_TRUE(rowHasAttribute(console.screen(), 25, 0x1F));
  console.moveCursor(3, 1);
  console.printText("N", false);
  EXPECT_EQ(console.cellAttribute(3, 1), 0x0F);
}

TEST_F(SearchTest, KeyEndsTheMissMessageEarlyAndIsTaken) {
  load({"----"});
  double t0 = terminal.now();
  terminal.keyAt(t0 + 0.5, 'x');
  find("qqq", 1);
  EXPECT_LT(terminal.now() - t0, 1.0);
  EXPECT_TRUE(terminal.scriptDone());
  EXPECT_EQ(console.readKey(), "");
}

TEST_F(SearchTest, MissMessageIsCutAt80Columns) {
  load({"----"});
  find(std::string(75, 'q'), 1);
  EXPECT_EQ(rowText(terminal.lastPresented, 25), ("String \"" + std::string(75, 'Q')).substr(0, 80));
}

TEST_F(SearchTest, EmptySearchTextSaysSoAndChangesNothing) {
  load({"----", "AAAA"});
  program.view.foundLine = 2;
  program.view.foundPosition = positionOf(2, 1);
  program.view.topLine = 2;
  auto before = viewFields();
  for (int32_t start : {program.view.foundPosition + 1, -(program.view.foundPosition + 1)}) {
    double t0 = terminal.now();
    findText("", start);
    EXPECT_EQ(rowText(terminal.lastPresented, 25), padded("No search text yet; press F or / to search"));
    EXPECT_GE(terminal.now() - t0, 2.0);
    EXPECT_LT(terminal.now() - t0, 2.2);
    EXPECT_EQ(rowText(console.screen(), 25), std::string(80, ' '));
  }
  EXPECT_EQ(terminal.beeps, 2);
  EXPECT_EQ(viewFields(), before);
}

// ---- direction mark ----

struct MarkCase {
  int pageStep;
  bool forward;
  int statusAttribute;
  int mark;
  int markAttribute;
};

class DirectionMark : public SearchTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(DirectionMark, StandsInTheLastCellWithTheBlinkBitSet) {
  const MarkCase& c = GetParam();
  console.setScreenRows(c.pageStep + 5);
  program.view.pageStep = c.pageStep;
  program.colors.status.attribute = c.statusAttribute;
  load({"--FIND--"});
  find("find", c.forward ? 1 : -lastPosition());
  ASSERT_EQ(program.view.foundLine, 1);
  EXPECT_EQ(console.cellChar(c.pageStep + 5, 80), c.mark);
  EXPECT_EQ(console.cellAttribute(c.pageStep + 5, 80), c.markAttribute);
  EXPECT_EQ(console.cellChar(c.pageStep + 5, 79), ' ');  // one cell only
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectionMark,
                         ::testing::Values(MarkCase{20, true, 0x1F, 16, 0x9F}, MarkCase{20, false, 0x1F, 17, 0x9F},
                                           MarkCase{38, true, 0x70, 16, 0xF0}, MarkCase{45, false, 0x9F, 17, 0x1F}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) {
                           using namespace ::vuex::testing_names;
                           return join({"pageStep", number(info.param.pageStep),
                                        info.param.forward ? "forward" : "backward", "status",
                                        number(info.param.statusAttribute)});
                         });

}  // namespace
}  // namespace vuex
