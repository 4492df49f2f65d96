// Google Benchmarks of drawing a page into the screen buffer (in-memory
// terminal) and of reading a bound document's header and line table.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/program.h"
#include "app/program_start.h"
#include "app/settings.h"
#include "document/builtin_document.h"
#include "document/line_index.h"
#include "viewer/memory_terminal.h"
#include "viewer/page_drawing.h"

#ifndef VUEX_BENCH_DIR
#define VUEX_BENCH_DIR "."
#endif

namespace {

using namespace vuex;

// The document programs that bench/CMakeLists.txt binds (target bench_documents).
std::string documentProgram(int lines) {
  const char* dir = std::getenv("VUEX_BENCH_DIR");
  return std::string(dir ? dir : VUEX_BENCH_DIR) + "/doc" + std::to_string(lines);
}

// One program as start-up leaves it just before the first page, on a
// 25-row in-memory terminal.
struct Viewer {
  MemoryTerminal terminal{25, false};
  ConsoleServices console{terminal};
  FileServices files;
  Program program{console, files};

  explicit Viewer(const std::string& programFile) {
    files.setProgramHostPath(programFile);
    program.defaults = readDefaultsBlock(programFile);
    prepareProgram(program);
    resetRuler(program.view);
    computeAttributes(program.colors);
    console.enterFullScreen();
  }

  void load() {
    readBuiltInDocument(files, program.document, program.lineIndex, program.defaults.fields[1],
                        program.defaults.fields[2]);
  }
  void draw() { drawPage(console, program.view, program.document, program.lineIndex, program.colors); }

  void show(int topLine) {
    program.view.topLine = topLine;
    program.view.leftColumn = 1;
    program.view.windowText.clear();
    program.view.windowFirst = 0;
    program.view.windowLast = 0;
    draw();
  }
};

std::unique_ptr<Viewer> loadedViewer(benchmark::State& state, int lines) {
  auto viewer = std::make_unique<Viewer>(documentProgram(lines));
  try {
    viewer->load();
  } catch (const std::exception& error) {
    state.SkipWithError(("cannot load " + documentProgram(lines) + ": " + error.what()).c_str());
    return nullptr;
  }
  // Make sure the page is really drawn: row 3 must hold the document's second line.
  viewer->show(1);
  std::string expected = lineText(viewer->program.lineIndex, viewer->program.document, 2).substr(0, 80);
  for (size_t c = 0; c < expected.size(); ++c) {
    if (viewer->console.cellChar(3, static_cast<int>(c) + 1) != static_cast<unsigned char>(expected[c])) {
      state.SkipWithError("drawPage did not show the document's second line in row 3");
      return nullptr;
    }
  }
  return viewer;
}

// The last line that can stand in row 2 with a full page below it.
int lastTopLine(const Program& program) {
  int last = program.document.lineCount - (program.view.pageStep + 3) + 1;
  return last < 1 ? 1 : last;
}

// Drawing the same page again: the window already holds it.
void BM_drawPage_samePage(benchmark::State& state) {
  auto viewer = loadedViewer(state, static_cast<int>(state.range(0)));
  if (!viewer) return;
  viewer->show(1);
  for (auto _ : state) {
    viewer->draw();
    benchmark::ClobberMemory();
  }
}

// Moving the page by `step` lines each time (1 = Down, 20 = PgDn), through the
// whole document and round again, so the window is refilled as it runs out.
void moveThrough(benchmark::State& state, int step) {
  auto viewer = loadedViewer(state, static_cast<int>(state.range(0)));
  if (!viewer) return;
  Program& program = viewer->program;
  viewer->show(1);
  int last = lastTopLine(program);
  for (auto _ : state) {
    program.view.topLine += step;
    if (program.view.topLine > last) program.view.topLine = 1;
    viewer->draw();
    benchmark::ClobberMemory();
  }
}
void BM_drawPage_down(benchmark::State& state) { moveThrough(state, 1); }
void BM_drawPage_pageDown(benchmark::State& state) { moveThrough(state, 20); }

// Jumping between the top and the end (Home, End): every page needs a new window.
void BM_drawPage_homeEnd(benchmark::State& state) {
  auto viewer = loadedViewer(state, static_cast<int>(state.range(0)));
  if (!viewer) return;
  Program& program = viewer->program;
  viewer->show(1);
  int last = lastTopLine(program);
  for (auto _ : state) {
    program.view.topLine = program.view.topLine == 1 ? last : 1;
    viewer->draw();
    benchmark::ClobberMemory();
  }
}

// Reading the header and the line table of a bound document, as at start.
void BM_readBuiltInDocument(benchmark::State& state) {
  const std::string file = documentProgram(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto viewer = std::make_unique<Viewer>(file);
    state.ResumeTiming();
    try {
      viewer->load();
    } catch (const std::exception& error) {
      state.SkipWithError(("cannot load " + file + ": " + error.what()).c_str());
      break;
    }
    benchmark::DoNotOptimize(viewer->program.document.lineCount);
    state.PauseTiming();
    viewer.reset();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_drawPage_samePage)->Arg(1857)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_drawPage_down)->Arg(1857)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_drawPage_pageDown)->Arg(1857)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_drawPage_homeEnd)->Arg(1857)->Arg(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_readBuiltInDocument)->Arg(1857)->Arg(16000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
