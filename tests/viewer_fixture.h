// A program with a document on view, for viewer tests: the text is written
// to a temporary file with CR LF line ends and the line index filled from it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/program_start.h"
#include "viewer/memory_terminal.h"
#include "viewer/page_drawing.h"

namespace vuex::testing {

// The whole content of a file, bytes as they are.
inline std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the lines to path as the loader lays a document out (a few bytes of
// "program" before the text, every line followed by CR LF, then byte 26),
// fills the line index and the document's fields, and opens it as the source.
inline void layOutDocument(Program& program, const std::vector<std::string>& lines,
                           const std::filesystem::path& path, const std::string& prefix = "PROGRAM") {
  std::string bytes = prefix;
  int32_t textBase = static_cast<int32_t>(prefix.size());
  program.lineIndex[0] = textBase - 1;
  int32_t longest = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    bytes += lines[k] + "\r\n";
    program.lineIndex[static_cast<int>(k + 1)] = static_cast<int32_t>(bytes.size()) - 1;
    longest = std::max<int32_t>(longest, static_cast<int32_t>(lines[k].size()));
  }
  bytes += '\x1a';
  std::ofstream(path, std::ios::binary) << bytes;
  program.document.textBase = textBase;
  program.document.lineCount = static_cast<int>(lines.size());
  program.document.longestLine = longest;
  ASSERT_TRUE(program.document.source.open(path.string()));
}

struct ViewerFixture {
  explicit ViewerFixture(int availableRows = 25, bool mouse = true)
      : terminal(availableRows, mouse), console(terminal), program(console, files) {
    prepareProgram(program);
    resetRuler(program.view);
    program.document.title = "Test document";
    program.document.dateText = "12/20/26 10:00";
    console.enterFullScreen();
    console.setColors(program.colors.normal.foreground, program.colors.normal.background);
  }

  // Puts the lines on view from a temporary file laid out as the loader does.
  void load(const std::vector<std::string>& lines, const std::string& prefix = "PROGRAM") {
    path = std::filesystem::temp_directory_path() /
           ("vuex-viewer-" + std::to_string(::getpid()) + "-" + std::to_string(++counter()) + ".bin");
    layOutDocument(program, lines, path, prefix);
    program.view.topLine = lines.empty() ? 0 : 1;
    program.view.leftColumn = 1;
    program.view.windowFirst = program.view.windowLast = 0;
    console.setColors(program.colors.normal.foreground, program.colors.normal.background);
  }

  // The page drawn as the viewer draws it.
  void drawPage() { vuex::drawPage(console, program.view, program.document, program.lineIndex, program.colors); }

  static std::vector<std::string> numberedLines(int count, const std::string& stem = "Line ") {
    std::vector<std::string> lines;
    for (int k = 1; k <= count; ++k) lines.push_back(stem + std::to_string(k));
    return lines;
  }

  ~ViewerFixture() {
    program.document.source.close();
    if (!path.empty()) std::filesystem::remove(path);
  }

  // The characters of a screen row, columns first..last.
  std::string row(int r, int first = 1, int last = 80) const {
    std::string text;
    for (int c = first; c <= last; ++c) text.push_back(static_cast<char>(console.cellChar(r, c)));
    return text;
  }
  int attr(int r, int c) const { return console.cellAttribute(r, c); }

  static int& counter() {
    static int n = 0;
    return n;
  }

  MemoryTerminal terminal;
  ConsoleServices console;
  FileServices files;
  Program program;
  std::filesystem::path path;
};

}  // namespace vuex::testing
