// Time of one findText over a 16000-line document of about 1.3 MB: a forward
// search that finds nothing, and one whose only hit is in the last line.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program.h"
#include "output/text_search.h"
#include "viewer/memory_terminal.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 16000;
constexpr int kWidth = 79;
const char* const kHitWord = "zanquixot";   // only in the last line
const char* const kMissWord = "QZXQZX";     // q, x and z occur only in the hit word

// Made-up words from a fixed generator, so every run reads the same bytes.
std::string proseLine(uint32_t& state) {
  static const std::string consonants = "bcdfghjklmnprstvw";
  static const std::string vowels = "aeiou";
  std::string line;
  while (line.size() < kWidth - 8) {
    state = state * 1664525u + 1013904223u;
    int syllables = 1 + static_cast<int>((state >> 8) % 3);
    for (int s = 0; s < syllables; ++s) {
      state = state * 1664525u + 1013904223u;
      line += consonants[(state >> 8) % consonants.size()];
      line += vowels[(state >> 20) % vowels.size()];
    }
    line += ' ';
  }
  line.resize(kWidth, '.');
  return line;
}

struct Document {
  vuex::MemoryTerminal terminal;
  vuex::ConsoleServices console{terminal};
  vuex::FileServices files;
  vuex::Program program{console, files};
  fs::path path = fs::temp_directory_path() / "vuex_search_bench.bin";

  Document() {
    std::string bytes = "PROGRAM";
    program.document.textBase = static_cast<int32_t>(bytes.size());
    program.lineIndex[0] = program.document.textBase - 1;
    uint32_t state = 12345;
    for (int k = 1; k <= kLines; ++k) {
      std::string line = proseLine(state);
      if (k == kLines) line.replace(40, 9, kHitWord);
      bytes += line + "\r\n";
      program.lineIndex[k] = static_cast<int32_t>(bytes.size()) - 1;
    }
    bytes += '\x1a';
    std::ofstream(path, std::ios::binary) << bytes;
    program.document.lineCount = kLines;
    program.document.source.open(path.string());
    program.messageTemplate = "\\" + std::string(78, ' ') + "\\";
    program.view.pageStep = 20;
    console.enterFullScreen();
  }
  ~Document() {
    program.document.source.close();
    std::error_code ignored;
    fs::remove(path, ignored);
  }
};

Document& document() {
  static Document doc;
  return doc;
}

void BM_ForwardMiss(benchmark::State& state) {
  vuex::Program& program = document().program;
  program.view.foundLine = 0;
  for (auto _ : state) vuex::findText(program, kMissWord, 1, true);
  if (program.view.foundLine != 0) state.SkipWithError("the miss found something");
}
BENCHMARK(BM_ForwardMiss)->Unit(benchmark::kMillisecond);

void BM_HitInLastLine(benchmark::State& state) {
  vuex::Program& program = document().program;
  for (auto _ : state) {
    vuex::findText(program, vuex::upperCase(kHitWord), 1, true);
    if (program.view.foundLine != kLines) state.SkipWithError("the hit was not in the last line");
  }
}
BENCHMARK(BM_HitInLastLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
