// Time of one findText over two documents of 16000 lines: lines of 79
// characters (about 1.3 MB) and lines of 10000 characters (about 160 MB, the
// largest document the format holds). For each: a forward search that finds
// nothing, the same miss backward from the end, and a forward search whose
// only hit is in the last line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/program.h"
#include "document/text_utilities.h"
#include "output/text_search.h"
#include "viewer/memory_terminal.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 16000;
const char* const kHitWord = "zanquixot";  // only in the last line
const char* const kMissWord = "QZXQZX";    // q, x and z occur only in the hit word

// Made-up words from a fixed generator, so every run reads the same bytes.
std::string proseLine(uint32_t& state, int width) {
  static const std::string consonants = "bcdfghjklmnprstvw";
  static const std::string vowels = "aeiou";
  std::string line;
  while (static_cast<int>(line.size()) < width - 8) {
    state = state * 1664525u + 1013904223u;
    int syllables = 1 + static_cast<int>((state >> 8) % 3);
    for (int s = 0; s < syllables; ++s) {
      state = state * 1664525u + 1013904223u;
      line += consonants[(state >> 8) % consonants.size()];
      line += vowels[(state >> 20) % vowels.size()];
    }
    line += ' ';
  }
  line.resize(width, '.');
  return line;
}

struct Document {
  vuex::MemoryTerminal terminal;
  vuex::ConsoleServices console{terminal};
  vuex::FileServices files;
  vuex::Program program{console, files};
  fs::path path;

  explicit Document(int width)
      : path(fs::temp_directory_path() / ("vuex_search_bench_" + std::to_string(width) + ".bin")) {
    std::string bytes = "PROGRAM";
    program.document.textBase = static_cast<int32_t>(bytes.size());
    program.lineIndex[0] = program.document.textBase - 1;
    uint32_t state = 12345;
    for (int k = 1; k <= kLines; ++k) {
      std::string line = proseLine(state, width);
      if (k == kLines) line.replace(40, 9, kHitWord);
      bytes += line + "\r\n";
      program.lineIndex[k] = static_cast<int32_t>(bytes.size()) - 1;
    }
    bytes += '\x1a';
    std::ofstream(path, std::ios::binary) << bytes;
    program.document.lineCount = kLines;
    program.document.source.open(path.string());
    program.view.pageStep = 20;
    console.enterFullScreen();
  }
  ~Document() {
    program.document.source.close();
    std::error_code ignored;
    fs::remove(path, ignored);
  }
};

// One document per line width, written on first use.
vuex::Program& programFor(int width) {
  static std::map<int, std::unique_ptr<Document>> documents;
  auto& doc = documents[width];
  if (!doc) doc = std::make_unique<Document>(width);
  return doc->program;
}

int32_t lastTextPosition(const vuex::Program& program) {
  return program.lineIndex[program.document.lineCount] - program.document.textBase;
}

void setBytesProcessed(benchmark::State& state, const vuex::Program& program) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * lastTextPosition(program));
}

// One search as the viewer makes it, without regard to case.
void find(vuex::Program& program, const std::string& text, int32_t start) {
  vuex::findText(program.console, program.view, program.document, program.lineIndex, program.colors, text, start,
                 true);
}

void BM_ForwardMiss(benchmark::State& state) {
  vuex::Program& program = programFor(static_cast<int>(state.range(0)));
  program.view.foundLine = 0;
  for (auto _ : state) find(program, kMissWord, 1);
  if (program.view.foundLine != 0) state.SkipWithError("the miss found something");
  setBytesProcessed(state, program);
}

void BM_BackwardMiss(benchmark::State& state) {
  vuex::Program& program = programFor(static_cast<int>(state.range(0)));
  program.view.foundLine = 0;
  for (auto _ : state) find(program, kMissWord, -lastTextPosition(program));
  if (program.view.foundLine != 0) state.SkipWithError("the miss found something");
  setBytesProcessed(state, program);
}

void BM_HitInLastLine(benchmark::State& state) {
  vuex::Program& program = programFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    find(program, vuex::upperCase(kHitWord), 1);
    if (program.view.foundLine != kLines) state.SkipWithError("the hit was not in the last line");
  }
  setBytesProcessed(state, program);
}

// The argument is the line width: 79 (1.3 MB) or 10000 (160 MB).
BENCHMARK(BM_ForwardMiss)->Arg(79)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackwardMiss)->Arg(79)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitInLastLine)->Arg(79)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
