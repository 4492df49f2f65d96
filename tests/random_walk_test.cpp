// A long random walk through the viewer: thousands of keys, prompt answers,
// clicks, presses and resizes against documents of many shapes, with the
// view checked at every screen update and the page checked after every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/program_start.h"
#include "tests/fixtures/program_files.h"
#include "tests/fixtures/viewer_fixture.h"
#include "viewer/command_loop.h"
#include "viewer/memory_terminal.h"
#include "viewer/page_drawing.h"

namespace vuex {
namespace {

namespace fs = std::filesystem;

// What must hold whenever the screen is shown, whatever the keys were.
void checkView(const Program& program, const ScreenBuffer& screen, std::vector<std::string>& faults) {
  const ViewState& view = program.view;
  const int lineCount = program.document.lineCount;
  auto fault = [&](const std::string& what) {
    if (faults.size() < 10) faults.push_back(what);
  };
  if (view.pageStep != 20 && view.pageStep != 38 && view.pageStep != 45)
    fault("pageStep " + std::to_string(view.pageStep));
  if (screen.rows != view.pageStep + 5) fault("screen rows " + std::to_string(screen.rows));
  if (screen.cells.size() != static_cast<size_t>(screen.rows) * kScreenColumns) fault("screen cells");
  if (view.topLine < 1 || view.topLine > lineCount) fault("topLine " + std::to_string(view.topLine));
  if (view.leftColumn < 1 || view.leftColumn > std::max(program.document.longestLine - 79, 1))
    fault("leftColumn " + std::to_string(view.leftColumn));
  bool unmarked = view.markFirst == 0 && view.markLast == 0;
  if (!unmarked && !(1 <= view.markFirst && view.markFirst <= view.markLast && view.markLast <= lineCount))
    fault("marks " + std::to_string(view.markFirst) + ".." + std::to_string(view.markLast));
  if (view.foundLine < 0 || view.foundLine > lineCount) fault("foundLine " + std::to_string(view.foundLine));
}

// The in-memory terminal with a check at every present. When the program
// waits without limit and the script is spent, it types Esc (a few times at
// most), so a prompt that took the closing Esc cannot end the walk.
class WalkTerminal : public MemoryTerminal {
 public:
  explicit WalkTerminal(int rows) : MemoryTerminal(rows, true) {}

  const Program* program = nullptr;
  std::vector<std::string> faults;
  int suppliedEscapes = 0;  // in the current run of the loop
  long checks = 0;
  long keysTyped = 0;

  void present(const ScreenBuffer& screen) override {
    MemoryTerminal::present(screen);
    presentedStatusRows.clear();  // a long walk need not keep them
    if (program == nullptr) return;
    ++checks;
    checkView(*program, screen, faults);
  }
  std::optional<InputEvent> nextEvent(int timeoutMs) override {
    supplyEscape(timeoutMs);
    return MemoryTerminal::nextEvent(timeoutMs);
  }
  bool inputPending(int timeoutMs) override {
    supplyEscape(timeoutMs);
    return MemoryTerminal::inputPending(timeoutMs);
  }
  void type(int code) {
    key(code);
    ++keysTyped;
  }

 private:
  static constexpr int kMostEscapes = 8;
  void supplyEscape(int timeoutMs) {
    if (timeoutMs >= 0 || !scriptDone() || suppliedEscapes >= kMostEscapes) return;
    ++suppliedEscapes;
    key(key::Esc);
  }
};

// One of the walk's documents: its lines and the rows of the terminal.
struct WalkCase {
  const char* name;
  std::vector<std::string> lines;
  unsigned seed;
  int chunks;
};

const char* const kWords[] = {"alpha", "Beta", "gamma", "DELTA", "needle", "x", "", "printer", "\xB3\xC4", "line"};

std::vector<std::string> numberedDocument(int count) {
  std::vector<std::string> lines;
  for (int k = 1; k <= count; ++k) {
    std::string line = "Line " + std::to_string(k) + ":";
    for (int w = 0; w < k % 7; ++w) line += std::string(" ") + kWords[(k * 7 + w) % 10];
    if (k % 13 == 0) line += std::string(100 + k % 90, '=') + "|end";
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> documentWithLongLine() {
  std::vector<std::string> lines = numberedDocument(40);
  std::string longLine;
  while (longLine.size() < 70000) longLine += "column " + std::to_string(longLine.size() + 1) + " ";
  longLine.resize(70000);
  longLine.replace(30000, 6, "NEEDLE");
  longLine.replace(69990, 6, "needle");
  lines[9] = longLine;
  return lines;
}

// A program on view over a document in a temporary directory, which is also
// drive C: and holds the printer's output file: nothing is written elsewhere.
struct Walk {
  testing::TempDir dir;
  WalkTerminal terminal{50};
  ConsoleServices console{terminal};
  FileServices files;
  Program program{console, files};
  std::vector<std::string> lines;
  std::mt19937 random;
  // What the walk reached, so that a walk that never got anywhere fails.
  std::set<std::string> reached;

  Walk(const std::vector<std::string>& documentLines, unsigned seed) : lines(documentLines), random(seed) {
    files.setDrive('C', dir.path().string());
    files.selectDrive("C");  // the host's current drive may be another
    files.setPrintSpooler("");
    files.setProgramHostPath(dir.file("DOCUMENT.BIN"));
    fs::create_directories(dir.path() / "SUB");
    program.settings.printerPort = "C:\\PRINTER.OUT";
    program.settings.dosAccess = true;
    prepareProgram(program);
    resetRuler(program.view);
    program.document.title = "Random walk";
    program.document.dateText = "12/20/26 10:00";
    writeDocument();
    console.enterFullScreen();
    console.setColors(program.colors.normal.foreground, program.colors.normal.background);
    terminal.program = &program;
    drawPage(console, program.view, program.document, program.lineIndex, program.colors);
  }

  void writeDocument() {
    testing::layOutDocument(program, lines, dir.file("DOCUMENT.BIN"));
    program.view.topLine = 1;
    program.view.leftColumn = 1;
  }

  int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }
  bool chance(int percent) { return pick(100) < percent; }
  int statusRow() const { return program.view.pageStep + 5; }

  // A prompt answer: characters, editing keys and the pointer, then Enter,
  // a click (which also ends the field) or Esc.
  void answerField(const std::string& alphabet, int most) {
    int length = pick(most + 1);
    for (int i = 0; i < length; ++i) {
      int choice = pick(20);
      if (choice < 14) {
        terminal.type(static_cast<unsigned char>(alphabet[pick(static_cast<int>(alphabet.size()))]));
      } else {
        const int editing[] = {key::Backspace, key::Del, key::Left, key::Right, key::Ins, 0};
        int code = editing[choice - 14];
        if (code != 0) {
          terminal.type(code);
        } else {
          terminal.motion(statusRow(), 1 + pick(80));
        }
      }
    }
    int end = pick(10);
    if (end < 7) {
      terminal.type(key::Enter);
    } else if (end < 9) {
      terminal.type(key::Esc);
    } else {
      terminal.click(statusRow(), 1 + pick(80), 1 + pick(2));
    }
  }

  void goToLine() {
    const int openers[] = {'#', '+', '-', 'G', 'g'};
    terminal.type(openers[pick(5)]);
    answerField(chance(80) ? "0123456789" : "0123456789 .-+eEab", 6);
  }

  void search() {
    const int openers[] = {'\\', '/', 'F', 'f'};
    terminal.type(openers[pick(4)]);
    if (chance(60)) {
      // A word of the document, whole or in part, in any case.
      std::string word = kWords[pick(10)];
      if (word.empty() || chance(20)) word = std::to_string(1 + pick(static_cast<int>(lines.size())));
      for (char c : word.substr(0, 1 + pick(static_cast<int>(word.size())))) {
        terminal.type(static_cast<unsigned char>(chance(50) ? std::toupper(static_cast<unsigned char>(c)) : c));
      }
      terminal.type(key::Enter);
    } else {
      answerField("abcdefghijklmnopqrstuvwxyzNEDL0123456789 =|:", 8);
    }
  }

  // The range question: a key it refuses now and then, then F, M, S or Esc.
  void answerRange() {
    if (chance(15)) terminal.type('x');
    const int answers[] = {'F', 'M', 'S', 's', key::Esc, 'm'};
    int answer = answers[pick(6)];
    terminal.type(answer);
    bool marked = program.view.markFirst > 0;
    if ((answer == 'M' || answer == 'm') && !marked) terminal.type(chance(50) ? 'S' : key::Esc);
  }

  void copy() {
    terminal.type(chance(50) ? key::AltC : key::AltD);
    if (chance(15)) terminal.type('x');
    const int answers[] = {'F', 'M', 'S', key::Esc};
    int answer = answers[pick(4)];
    if (answer == 'M' && program.view.markFirst == 0) answer = 'S';
    terminal.type(answer);
    if (answer == key::Esc) return;
    // Names inside drive C: only; some refused (wildcard, missing directory, the document itself).
    const char* const names[] = {"OUT1", "out2.txt", "SUB\\OUT3", "NOPE\\X", "*.TXT", "", "DOCUMENT.BIN", "C:\\SUB"};
    std::string name = names[pick(8)];
    for (char c : name) terminal.type(static_cast<unsigned char>(c));
    terminal.type(key::Enter);
    if (files.fileExists(name) != 0) {
      const int modes[] = {'A', 'O', 'o', key::Esc};
      terminal.type(modes[pick(4)]);
    }
    reached.insert("copy");
  }

  void click() {
    int row = chance(70) ? 1 : 2 + pick(statusRow() - 1);
    terminal.click(row, 1 + pick(80), 1);
  }

  // One action: a key, a prompt with its answer, a click or a resize.
  void scriptAction() {
    static const int kCommandKeys[] = {
        key::Up,       key::Down,     key::PgUp,     key::PgDn,  key::Home,  key::End,   key::Left,
        key::Right,    key::Tab,      key::ShiftTab, key::CtrlLeft, key::CtrlRight, key::CtrlPgUp,
        key::CtrlPgDn, key::AltM,     key::AltB,     key::AltU,  key::AltR,  key::AltE,  key::F3,
        key::F9,       key::AltJ,     key::AltG,     key::CtrlF, key::CtrlP, 'q',        -60,
        1,             key::Ins,      key::Del,      key::Enter, key::Backspace};
    int roll = pick(100);
    if (roll < 45) {
      int count = 1 + pick(4);
      for (int i = 0; i < count; ++i) terminal.type(kCommandKeys[pick(sizeof kCommandKeys / sizeof(int))]);
    } else if (roll < 57) {
      goToLine();
    } else if (roll < 65) {
      search();
    } else if (roll < 68) {
      copy();
    } else if (roll < 69) {
      terminal.type(key::AltP);
      answerRange();
    } else if (roll < 72) {
      terminal.type(key::F1);
      if (chance(50)) terminal.type('z'); else terminal.click(1 + pick(20), 1 + pick(80), 1);
    } else if (roll < 86) {
      click();
    } else if (roll < 89) {
      terminal.click(1 + pick(statusRow()), 1 + pick(80), 2);  // a right press ends the loop
    } else if (roll < 94) {
      const int rows[] = {25, 43, 50, 30, 10};
      terminal.resize(rows[pick(5)]);
      terminal.type(chance(50) ? key::AltE : key::Down);
    } else {
      terminal.motion(1 + pick(statusRow()), 1 + pick(80));
      terminal.type(key::PgDn);
    }
  }

  // The page after a run of the loop: legend or ruler, status line, top line.
  void checkPage(const std::string& where) {
    const ViewState& view = program.view;
    std::string row1, status, row2;
    for (int c = 1; c <= kScreenColumns; ++c) {
      row1.push_back(static_cast<char>(console.cellChar(1, c)));
      status.push_back(static_cast<char>(console.cellChar(statusRow(), c)));
      row2.push_back(static_cast<char>(console.cellChar(2, c)));
    }
    std::string expected1 = view.rulerOn ? view.rulerLine : legendLineText(true);
    EXPECT_EQ(row1, expected1.substr(0, kScreenColumns)) << where;
    std::string expectedStatus =
        fitStatusLine(formatTemplate(kStatusTemplate, {program.document.title, program.document.dateText,
                                                              view.topLine, program.document.lineCount,
                                                              view.leftColumn, program.document.longestLine}),
                      kStatusTemplate);
    EXPECT_EQ(status, expectedStatus) << where;
    // The top line as it stands in the document, when the window holds all of its visible part.
    const std::string& line = lines[view.topLine - 1];
    int64_t inWindow = int64_t{lineStart(program.lineIndex, view.topLine)} - view.windowFirst + view.leftColumn - 1;
    if (inWindow + kScreenColumns <= static_cast<int64_t>(view.windowText.size())) {
      std::string expected2 = static_cast<size_t>(view.leftColumn) <= line.size()
                                  ? line.substr(view.leftColumn - 1, kScreenColumns)
                                  : std::string();
      expected2.resize(kScreenColumns, ' ');
      EXPECT_EQ(row2, expected2) << where;
    }
  }

  void noteReached() {
    const ViewState& view = program.view;
    if (view.markFirst > 0) reached.insert("marked");
    if (view.pageStep == 45) reached.insert("50 rows");
    if (view.rulerOn) reached.insert("ruler");
    if (view.foundLine > 0 && !view.searchText.empty()) reached.insert("found");
    if (view.leftColumn > 1) reached.insert("scrolled right");
    if (view.topLine == static_cast<int>(lines.size())) reached.insert("last line on top");
  }

  // A few actions then Esc, the loop run until the script is spent; true
  // while the walk may go on.
  bool runChunk(int chunk) {
    int actions = 1 + pick(3);
    for (int i = 0; i < actions; ++i) scriptAction();
    terminal.type(key::Esc);
    std::string where = "chunk " + std::to_string(chunk);
    for (int runs = 0; !terminal.scriptDone(); ++runs) {
      if (runs > 20) {
        ADD_FAILURE() << where << ": the loop keeps ending before the script is spent";
        return false;
      }
      terminal.suppliedEscapes = 0;
      try {
        runCommandLoop(program);
      } catch (const ScriptEnded&) {
        ADD_FAILURE() << where << ": the program kept waiting after " << terminal.suppliedEscapes << " Escs";
        return false;
      } catch (const std::exception& error) {
        ADD_FAILURE() << where << ": " << error.what();
        return false;
      }
    }
    if (!terminal.faults.empty()) {
      ADD_FAILURE() << where << ": " << terminal.faults.front();
      return false;
    }
    checkPage(where);
    noteReached();
    return !::testing::Test::HasFailure();
  }
};

class RandomWalk : public ::testing::TestWithParam<int> {};

std::vector<WalkCase> walkCases() {
  return {
      {"one line", numberedDocument(1), 11u, 1500},
      {"23 lines", numberedDocument(23), 23u, 1500},
      {"24 lines", numberedDocument(24), 24u, 1500},
      {"16000 lines", numberedDocument(16000), 16000u, 1500},
      {"a 70000-byte line", documentWithLongLine(), 70000u, 1500},
  };
}

TEST_P(RandomWalk, ViewStaysWholeAfterEveryKey) {
  const WalkCase c = walkCases()[GetParam()];
  std::set<std::string> before;
  for (const auto& entry : fs::directory_iterator(fs::current_path())) before.insert(entry.path().filename().string());
  Walk walk(c.lines, c.seed);
  int chunk = 0;
  while (chunk < c.chunks && walk.runChunk(chunk)) ++chunk;
  EXPECT_EQ(chunk, c.chunks) << c.name;
  std::printf("[ walk     ] %s: %d runs, %ld keys, %ld checked screens, %d beeps, %d shell runs\n", c.name, chunk,
              walk.terminal.keysTyped, walk.terminal.checks, walk.terminal.beeps, walk.terminal.shellRuns);

  // The walk went everywhere a walk should go.
  for (const char* place : {"marked", "50 rows", "ruler", "copy", "scrolled right", "last line on top"}) {
    if (std::string(place) == "scrolled right" && walk.program.document.longestLine <= 80) continue;
    EXPECT_TRUE(walk.reached.count(place)) << c.name << " never reached: " << place;
  }
  EXPECT_GT(walk.terminal.shellRuns, 0) << c.name;
  EXPECT_GT(walk.terminal.keysTyped, 3000) << c.name;
  // Output went into drive C: only: the printer file and some copies there, nothing in the working directory.
  EXPECT_TRUE(fs::exists(walk.dir.path() / "PRINTER.OUT")) << c.name;
  EXPECT_TRUE(fs::exists(walk.dir.path() / "OUT1") || fs::exists(walk.dir.path() / "OUT2.TXT")) << c.name;
  std::set<std::string> after;
  for (const auto& entry : fs::directory_iterator(fs::current_path())) after.insert(entry.path().filename().string());
  EXPECT_EQ(after, before) << c.name;
}

std::string walkName(const ::testing::TestParamInfo<int>& info) {
  const char* const names[] = {"OneLine", "Lines23", "Lines24", "Lines16000", "LongLine70000"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Documents, RandomWalk, ::testing::Range(0, 5), walkName);

}  // namespace
}  // namespace vuex
