// vuex-pack on web pages: a page viewer bound into a page, the page's info,
// patch and extract, a damaged page refused by every command with nothing
// written, and the page's name.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/defaults_block.h"
#include "document/program_image.h"
#include "document/program_page.h"
#include "tests/fixtures/pack_run.h"
#include "tests/fixtures/program_pages.h"
#include "tools/pack.h"
#include "tools/viewer_lookup.h"

namespace vuex::pack {
namespace {

using testing::contains;
using testing::pack;
using testing::PackRun;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

const std::string kText = "First line\nthe second, caf\xC3\xA9\n\nlast\n";

// The page's bytes around its payload, which every command keeps.
struct PageFrame {
  std::string before, after;
  bool operator==(const PageFrame&) const = default;
};
PageFrame frameOf(const std::string& page) {
  PagePayload payload = findPagePayload(page);
  return {page.substr(0, payload.begin), page.substr(payload.end)};
}

std::string writeViewerPage(const TempDir& dir) {
  writeBytes(dir.file("vuex.html"), testing::pageCarrying(testing::wasmViewer()));
  return dir.file("vuex.html");
}

std::string infoValue(const std::string& info, const std::string& key) {
  size_t at = info.find(key + ": ");
  if (at == std::string::npos) return "(no " + key + ")";
  at += key.size() + 2;
  return info.substr(at, info.find('\n', at) - at);
}

TEST(PackPage, BuildInfoPatchExtract) {
  TempDir dir;
  std::string viewer = writeViewerPage(dir);
  writeBytes(dir.file("notes.txt"), kText);
  std::string page = dir.file("notes.html");
  PackRun build = pack({"build", dir.file("notes.txt"), "-o", page, "--viewer", viewer, "--date", "12/20/26"});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.err, "");

  std::string built = readBytes(page);
  ASSERT_TRUE(isProgramPage(built));
  EXPECT_TRUE(frameOf(built) == frameOf(readBytes(viewer))) << "the page around the payload is the viewer's";
  std::string program = programFromPage(built);
  std::string wasm = testing::wasmViewer();
  std::optional<int64_t> end = imageEnd(program);
  ASSERT_EQ(end, static_cast<int64_t>(wasm.size()));
  std::optional<size_t> block = findDefaultsBlock(program);
  ASSERT_TRUE(block);
  DefaultsBlock fields = parseDefaultsBlock(std::string_view(program).substr(*block, kDefaultsBlockLength));
  EXPECT_EQ(fields.buildName(), "NOTES");
  EXPECT_EQ(program.substr(static_cast<size_t>(*end), 4), defaultLogoBlock().substr(0, 4));
#ifndef _WIN32  // Windows keeps no execute bits
  std::filesystem::perms perms = std::filesystem::status(page).permissions();
  EXPECT_EQ(static_cast<unsigned>(perms) & 0777, lessUmask(0666)) << "a page is not a program to run";
#endif

  PackRun info = pack({"info", page});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_EQ(infoValue(info.out, "name"), "NOTES");
  EXPECT_EQ(infoValue(info.out, "title"), "notes.txt");
  EXPECT_EQ(infoValue(info.out, "date"), "12/20/26");
  EXPECT_EQ(infoValue(info.out, "image_end"), std::to_string(wasm.size()));
  EXPECT_EQ(infoValue(info.out, "lines"), "4");
  PagePayload payload = findPagePayload(built);
  size_t compressed = base64Decoded(built.substr(payload.begin, payload.end - payload.begin)).size();
  EXPECT_EQ(infoValue(info.out, "web_page"), "program file of " + std::to_string(program.size()) +
                                                 " bytes, gzip-compressed to " + std::to_string(compressed));
  EXPECT_EQ(infoValue(pack({"info", viewer}).out, "document"), "none");

  std::filesystem::perms before = std::filesystem::status(page).permissions();
  PackRun patch = pack({"patch", page, "--title", "Release notes", "--options", "/MONO"});
  ASSERT_EQ(patch.status, 0) << patch.err;
  std::string patched = readBytes(page);
  EXPECT_TRUE(frameOf(patched) == frameOf(built));
  std::string patchedProgram = programFromPage(patched);
  ASSERT_EQ(patchedProgram.size(), program.size());
  size_t differing = 0;
  for (size_t i = 0; i < program.size(); ++i) differing += patchedProgram[i] != program[i];
  EXPECT_GT(differing, 0u);
  EXPECT_EQ(patchedProgram.substr(0, *block), program.substr(0, *block)) << "only the fields change";
  EXPECT_EQ(patchedProgram.substr(*block + kDefaultsBlockLength), program.substr(*block + kDefaultsBlockLength));
  EXPECT_TRUE(std::filesystem::status(page).permissions() == before);
  PackRun patchedInfo = pack({"info", page});
  EXPECT_EQ(infoValue(patchedInfo.out, "title"), "Release notes");
  EXPECT_EQ(infoValue(patchedInfo.out, "options"), ". /MONO");

  PackRun extract = pack({"extract", page, "--line-ends", "lf"});
  ASSERT_EQ(extract.status, 0) << extract.err;
  EXPECT_EQ(extract.out, kText);
  PackRun toFile = pack({"extract", page, "-o", dir.file("back.txt"), "--encoding", "cp437"});
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(readBytes(dir.file("back.txt")), "First line\r\nthe second, caf\x82\r\n\r\nlast\r\n");
}

// The page built again from its own extract, with the same fields, is the
// same page byte for byte: nothing in it depends on the day or the machine.
TEST(PackPage, TheSameBuildMakesTheSamePage) {
  TempDir dir;
  std::string viewer = writeViewerPage(dir);
  writeBytes(dir.file("notes.txt"), kText);
  for (const char* name : {"a.html", "b.html"})
    ASSERT_EQ(pack({"build", dir.file("notes.txt"), "-o", dir.file(name), "--viewer", viewer, "--name", "NOTES",
                    "--date", "12/20/26"})
                  .status,
              0);
  EXPECT_TRUE(readBytes(dir.file("a.html")) == readBytes(dir.file("b.html")));
}

// Every command that reads a damaged page says what is wrong with it, and
// writes nothing: no output, and the page itself untouched.
TEST(PackPage, DamagedPagesAreRefusedAndNothingIsWritten) {
  TempDir dir;
  std::string text = base64Encoded(gzipped(testing::wasmViewer()));
  std::string bound = testing::pageCarrying(testing::wasmViewer() + "not the blocks");
  std::string noMarker = testing::wasmModule({{0, 1024, testing::defaultsBlockBytes()}}, false);
  const std::string payload = "the page's program payload is ";
  std::string cutPage = testing::pageAround(text);
  cutPage.resize(cutPage.find(kPayloadOpening) + kPayloadOpening.size() + text.size() / 2);
  struct Case {
    const char* what;
    std::string page, message;
  } cases[] = {
      {"no payload element", "<!DOCTYPE html>\n<html><body>notes</body></html>\n",
       "the page carries no program: it holds no " + std::string(kPayloadOpening) + " element"},
      {"bad base64", testing::pageAround(text.substr(0, 20) + "%" + text.substr(21)),
       payload + "damaged: character 21, \"%\", is not base64"},
      {"bad gzip", testing::pageAround(base64Encoded("\x1F\x8B\x08\xE0" + std::string(30, 'x'))),
       payload + "damaged: its gzip data is damaged (unknown header flags set)"},
      {"truncated", testing::pageAround(text.substr(0, 40)), payload + "cut short: its gzip data ends early"},
      {"the page cut short", cutPage, payload + "cut short: no </script> closes it"},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("damaged.html");
    writeBytes(path, c.page);
    writeBytes(dir.file("notes.txt"), kText);
    const std::string expected = "vuex-pack: " + path + ": " + c.message + "\n";
    struct Command {
      std::vector<std::string> args;
      std::string output;
    } commands[] = {
        {{"info", path}, ""},
        {{"extract", path, "-o", dir.file("out.txt")}, dir.file("out.txt")},
        {{"patch", path, "--title", "New"}, ""},
        {{"build", dir.file("notes.txt"), "-o", dir.file("out.html"), "--viewer", path}, dir.file("out.html")},
    };
    for (const Command& command : commands) {
      PackRun run = pack(command.args);
      EXPECT_EQ(run.status, 1) << c.what << ", " << command.args[0];
      EXPECT_EQ(run.err, expected) << c.what << ", " << command.args[0];
      EXPECT_EQ(run.out, "") << c.what << ", " << command.args[0];
      if (!command.output.empty()) {
        EXPECT_FALSE(std::filesystem::exists(command.output)) << c.what << ", " << command.args[0];
      }
      EXPECT_TRUE(readBytes(path) == c.page) << c.what << ", " << command.args[0] << " changed the page";
    }
  }
  // A whole payload whose program is no viewer, or no viewer with a document.
  writeBytes(dir.file("plain.html"), testing::pageCarrying("just some text"));
  writeBytes(dir.file("nomarker.html"), testing::pageCarrying(noMarker));
  writeBytes(dir.file("unbound.html"), testing::pageCarrying(testing::wasmViewer()));
  struct Refusal {
    std::vector<std::string> args;
    std::string message;
  } refusals[] = {
      {{"info", dir.file("plain.html")},
       "the program file in " + dir.file("plain.html") + " is not a VUEX program file: neither ELF, MZ nor wasm\n"},
      {{"patch", dir.file("plain.html"), "--name", "X"},
       "the program file in " + dir.file("plain.html") + " is not a VUEX program file: neither ELF, MZ nor wasm\n"},
      {{"patch", dir.file("nomarker.html"), "--name", "X"},
       "the program file in " + dir.file("nomarker.html") +
           " is not a VUEX program file: its wasm module has no whole vuex-image-end section\n"},
      {{"info", dir.file("nomarker.html")},
       "the program file in " + dir.file("nomarker.html") +
           " is not a VUEX program file: its wasm module has no whole vuex-image-end section\n"},
      {{"extract", dir.file("unbound.html")}, "the program file in " + dir.file("unbound.html") + ": "},
      {{"extract", dir.file("bound-badly.html")}, "the program file in " + dir.file("bound-badly.html") + ": "},
  };
  writeBytes(dir.file("bound-badly.html"), bound);
  for (const Refusal& r : refusals) {
    PackRun run = pack(r.args);
    EXPECT_EQ(run.status, 1) << r.args[1];
    EXPECT_TRUE(run.err.starts_with("vuex-pack: " + r.message)) << run.err;
    EXPECT_FALSE(contains(run.err, "vuex-pack-page-")) << "the temporary copy is named as the page: " << run.err;
  }
}

// The payload element may stand anywhere among the page's scripts; only
// it changes.
TEST(PackPage, ThePayloadBetweenOtherScripts) {
  TempDir dir;
  std::string payload = base64Encoded(gzipped(testing::wasmViewer()));
  std::string page = "<html><head><script>var a = \"<script>\";</script>\n<script src=\"x.js\"></script>\n" +
                     std::string(kPayloadOpening) + "\n" + payload + "\n" + std::string(kPayloadClosing) +
                     "<script>var b = 1;</script>\n<style>p{}</style></head></html>";
  writeBytes(dir.file("vuex.html"), page);
  writeBytes(dir.file("notes.txt"), kText);
  PackRun build =
      pack({"build", dir.file("notes.txt"), "-o", dir.file("notes.html"), "--viewer", dir.file("vuex.html")});
  ASSERT_EQ(build.status, 0) << build.err;
  std::string built = readBytes(dir.file("notes.html"));
  EXPECT_TRUE(frameOf(built) == frameOf(page));
  EXPECT_EQ(pack({"extract", dir.file("notes.html"), "--line-ends", "lf"}).out, kText);
}

TEST(PackPage, ANameWithoutHtmlIsWarnedOf) {
  TempDir dir;
  std::string viewer = writeViewerPage(dir);
  writeBytes(dir.file("notes.txt"), kText);
  struct Case {
    const char* name;
    bool warned;
  } cases[] = {{"notes.html", false}, {"NOTES.HTM", false}, {"notes.Html", false},
               {"notes", true},       {"notes.exe", true},  {"notes.html.txt", true}};
  for (const Case& c : cases) {
    std::string output = dir.file(c.name);
    PackRun run = pack({"build", dir.file("notes.txt"), "-o", output, "--viewer", viewer, "--name", "NOTES"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string warning = c.warned ? "vuex-pack: warning: " + output +
                                         " is a web page, and its name does not end in .html or .htm: a browser may "
                                         "show it as text instead of opening it as a page\n"
                                   : "";
    EXPECT_EQ(run.err, warning) << c.name;
    EXPECT_EQ(pack({"extract", output, "--line-ends", "lf"}).out, kText) << c.name;
  }
}

}  // namespace
}  // namespace vuex::pack
