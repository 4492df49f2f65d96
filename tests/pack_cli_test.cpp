// vuex-pack as a command of this system: --version, each command's --help,
// "--", "-" for standard input, one-line usage errors, a failed write to
// standard output, a file-size limit and a closed pipe, and messages that
// name a file once. The real binary runs in a child with its standard
// streams on files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/fixtures/fifo_reader.h"
#include "tests/fixtures/program_files.h"
#include "tests/fixtures/program_pages.h"

extern char** environ;

namespace vuex {
namespace {

using testing::TempDir;
using testing::readBytes;
using testing::writeBytes;

struct ToolRun {
  int status = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string out, err;
};

// Runs the tool with stdin from the file `in` and stdout to `outPath` (a file
// of the temporary directory unless given, e.g. /dev/full).
ToolRun runTool(const TempDir& dir, const std::string& tool, const std::vector<std::string>& args,
            const std::string& in = "/dev/null", std::string outPath = "") {
  if (outPath.empty()) outPath = dir.file("stdout");
  std::string errPath = dir.file("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> words = {tool};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ToolRun run;
  pid_t child = 0;
  if (posix_spawn(&child, tool.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (outPath == dir.file("stdout")) run.out = readBytes(outPath);
  run.err = readBytes(errPath);
  return run;
}

// How runInChild sets the child up before it runs the tool.
struct ChildSetup {
  std::string in = "/dev/null";
  int out = -1;  // a descriptor for standard output; else the file "stdout" of the directory
  rlim_t fileSizeLimit = RLIM_INFINITY;
  std::string temporaryFolder;  // TMPDIR, when given
};

// Runs the tool in a forked child, set up as `setup` says, standard error on
// the file "stderr" of the directory.
ToolRun runInChild(const TempDir& dir, const std::string& tool, const std::vector<std::string>& args,
                   const ChildSetup& setup) {
  std::string outPath = dir.file("stdout"), errPath = dir.file("stderr");
  std::vector<std::string> words = {tool};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child == 0) {
    int in = open(setup.in.c_str(), O_RDONLY);
    int out = setup.out >= 0 ? setup.out : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    if (!setup.temporaryFolder.empty()) setenv("TMPDIR", setup.temporaryFolder.c_str(), 1);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  ToolRun run;
  int status = 0;
  if (child > 0 && waitpid(child, &status, 0) == child) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  if (setup.out < 0) run.out = readBytes(outPath);
  run.err = readBytes(errPath);
  return run;
}

// Names that start with a full stop (the temporary files of a write), and
// everything in `folder` when it is given.
std::vector<std::string> leftBehind(const TempDir& dir, const std::string& folder = "") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().starts_with(".")) names.push_back(entry.path().string());
  if (!folder.empty())
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().string());
  return names;
}

std::string regexQuoted(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

class PackCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(tool) || testing::builtViewer().empty()) GTEST_SKIP() << "the binaries are not built";
    writeBytes(dir.file("notes.txt"), "Release notes\nsecond line\n");
    writeBytes(dir.file("-x.txt"), "a text whose name starts with a dash\n");
    ASSERT_EQ(runTool(dir, tool, {"build", dir.file("notes.txt"), "-o", dir.file("notes")}).status, 0);
  }

  TempDir dir;
  std::string tool = std::string(VUEX_BIN_DIR) + "/vuex-pack";
};

TEST_F(PackCommandLine, VersionAndEachCommandsHelp) {
  ToolRun version = runTool(dir, tool, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(std::regex_match(version.out, std::regex("vuex-pack \\(VUEX\\) [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << version.out;
  const char* commands[] = {"build", "info", "patch", "emblem", "extract", "import"};
  for (const char* command : commands) {
    for (const char* help : {"--help", "-h"}) {
      ToolRun run = runTool(dir, tool, {command, help});
      EXPECT_EQ(run.status, 0) << command;
      EXPECT_TRUE(run.out.starts_with(std::string("Usage: vuex-pack ") + command + " ")) << run.out;
      EXPECT_EQ(run.out.find("Usage:", 1), std::string::npos) << command << ": the help of one command only";
      std::istringstream lines(run.out);
      for (std::string line; std::getline(lines, line);)
        EXPECT_LT(line.size(), 80u) << command << ": a help line wider than a terminal: " << line;
      EXPECT_EQ(run.err, "") << command;
    }
  }
  ToolRun general = runTool(dir, tool, {"--help"});
  EXPECT_EQ(general.status, 0);
  for (const char* command : commands) EXPECT_NE(general.out.find(std::string("  ") + command + " "), std::string::npos);
  std::filesystem::create_symlink(tool, dir.file("patchkit"));
  ToolRun patchkit = runTool(dir, dir.file("patchkit"), {"--help"});
  EXPECT_TRUE(patchkit.out.starts_with("Usage: vuex-pack patch ")) << patchkit.out;
}

TEST_F(PackCommandLine, UsageErrorsAreOneLineAndWhereToLook) {
  std::filesystem::create_symlink(tool, dir.file("patchkit"));
  struct Case {
    std::string tool;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {tool, {}, "vuex-pack: no command given\nTry 'vuex-pack --help'.\n"},
      {tool, {"bind", "x"}, "vuex-pack: unknown command \"bind\"\nTry 'vuex-pack --help'.\n"},
      {tool, {"--frobnicate"}, "vuex-pack: unknown option '--frobnicate'\nTry 'vuex-pack --help'.\n"},
      {tool, {"build", dir.file("notes.txt"), "--frobnicate"},
       "vuex-pack: unknown option '--frobnicate'\nTry 'vuex-pack build --help'.\n"},
      {tool, {"build", dir.file("notes.txt"), "-o"}, "vuex-pack: option '--output' needs a value\nTry 'vuex-pack build --help'.\n"},
      {tool, {"build", dir.file("notes.txt")}, "vuex-pack: -o OUTPUT is missing\nTry 'vuex-pack build --help'.\n"},
      {tool, {"info"}, "vuex-pack: info takes one FILE\nTry 'vuex-pack info --help'.\n"},
      {tool, {"extract", "a", "b"}, "vuex-pack: extract takes one FILE\nTry 'vuex-pack extract --help'.\n"},
      {tool, {"extract", dir.file("notes"), "--crlf=yes"},
       "vuex-pack: option '--crlf' takes no value\nTry 'vuex-pack extract --help'.\n"},
      {tool, {"import", "OLD.EXE"}, "vuex-pack: -o OUTPUT is missing\nTry 'vuex-pack import --help'.\n"},
      {tool, {"build", "-", "-o", dir.file("x"), "--logo", "-"},
       "vuex-pack: standard input (-) can be read only once\nTry 'vuex-pack build --help'.\n"},
      {tool, {"patch", "-", "--title", "T"},
       "vuex-pack: patch rewrites a file in place; standard input (-) cannot be patched\nTry 'vuex-pack patch --help'.\n"},
      {dir.file("patchkit"), {dir.file("notes")}, "patchkit: patch needs at least one of --name, --title, --date, --options\n"
                                                 "Try 'patchkit --help'.\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = runTool(dir, c.tool, c.args);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(PackCommandLine, DoubleDashAndStandardInput) {
  // After "--" a name that starts with a dash is a file.
  ToolRun dashed = runTool(dir, tool, {"build", "-o", dir.file("dashed"), "--", dir.file("-x.txt")});
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  ToolRun relative = runTool(dir, tool, {"extract", "--", dir.file("dashed")});
  EXPECT_EQ(relative.out, "a text whose name starts with a dash\n");
  // "-" reads standard input wherever a file is read.
  ToolRun built = runTool(dir, tool, {"build", "-", "-o", dir.file("piped"), "--title", "Piped"}, dir.file("notes.txt"));
  EXPECT_EQ(built.status, 0) << built.err;
  ToolRun info = runTool(dir, tool, {"info", "-"}, dir.file("piped"));
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("title: Piped\n"), std::string::npos) << info.out;
  ToolRun extract = runTool(dir, tool, {"extract", "-"}, dir.file("notes"));
  EXPECT_EQ(extract.out, "Release notes\nsecond line\n");
  ToolRun notAProgram = runTool(dir, tool, {"info", "-"}, dir.file("notes.txt"));
  EXPECT_EQ(notAProgram.status, 1);
  EXPECT_EQ(notAProgram.err, "vuex-pack: standard input is not a VUEX program file: neither ELF, MZ nor wasm\n");
}

// A web page on standard input: read as the program file it carries, its
// damage and its program file's named by "standard input", and no
// temporary copy left behind.
TEST_F(PackCommandLine, APageOnStandardInput) {
  TempDir temporary;
  writeBytes(dir.file("vuex.html"), testing::pageCarrying(testing::wasmViewer()));
  ToolRun built = runTool(dir, tool, {"build", dir.file("notes.txt"), "-o", dir.file("notes.html"), "--viewer", "-"},
                          dir.file("vuex.html"));
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_TRUE(isProgramPage(readBytes(dir.file("notes.html"))));
  ChildSetup fromPage{.in = dir.file("notes.html"), .temporaryFolder = temporary.path().string()};
  ToolRun info = runInChild(dir, tool, {"info", "-"}, fromPage);
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("name: NOTES\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\nweb_page: program file of "), std::string::npos) << info.out;
  ToolRun extract = runInChild(dir, tool, {"extract", "-"}, fromPage);
  EXPECT_EQ(extract.out, "Release notes\nsecond line\n") << extract.err;
  writeBytes(dir.file("viewer-only.html"), testing::pageCarrying("no program"));
  writeBytes(dir.file("broken.html"), testing::pageAround("Zm9v!"));
  struct Case {
    std::string page, err;
  } cases[] = {
      {dir.file("viewer-only.html"),
       "vuex-pack: the program file in standard input is not a VUEX program file: neither ELF, MZ nor wasm\n"},
      {dir.file("broken.html"),
       "vuex-pack: standard input: the page's program payload is damaged: character 5, \"!\", is not base64\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = runInChild(dir, tool, {"info", "-"}, {.in = c.page, .temporaryFolder = temporary.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(leftBehind(dir, temporary.path().string()), std::vector<std::string>{});
}

TEST_F(PackCommandLine, FailuresNameTheFileOnceAndAFullStandardOutputFails) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"info", "/nonexist"}, "vuex-pack: cannot read /nonexist: No such file or directory\n"},
      {{"build", "/nonexist", "-o", dir.file("x")}, "vuex-pack: cannot read /nonexist: No such file or directory\n"},
      {{"emblem", "/nonexist", "-o", dir.file("x")}, "vuex-pack: cannot read /nonexist: No such file or directory\n"},
      {{"extract", "/nonexist"}, "vuex-pack: cannot read /nonexist: No such file or directory\n"},
      {{"import", "/nonexist", "-o", dir.file("x")}, "vuex-pack: cannot read /nonexist: No such file or directory\n"},
      {{"build", dir.file("notes.txt"), "-o", dir.file("x"), "--logo", "/nonexist"},
       "vuex-pack: cannot read /nonexist: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    ToolRun run = runTool(dir, tool, c.args);
    EXPECT_EQ(run.status, 1) << c.err;
    EXPECT_EQ(run.err, c.err);
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"info", dir.file("notes")}, {"--help"}, {"extract", dir.file("notes")}}) {
    ToolRun full = runTool(dir, tool, args, "/dev/null", "/dev/full");
    EXPECT_EQ(full.status, 1) << args[0];
    EXPECT_EQ(full.err, "vuex-pack: cannot write standard output: No space left on device\n");
  }
}

// A bound program's usage screen is headed by its build name, the output's
// by default, and stays a document build's when its options are patched.
TEST_F(PackCommandLine, PatchedOptionsKeepTheDocumentBuildsUsageScreen) {
  auto has = [](const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; };
  struct Case {
    std::string program, name;
    std::vector<std::string> set;  // the command that sets the options
  } cases[] = {
      {dir.file("notes"), "NOTES", {"patch", dir.file("notes"), "--options", "/MONO"}},
      {dir.file("manual"), "MANUAL", {"build", dir.file("notes.txt"), "-o", dir.file("manual"), "--options", "/-dos"}},
  };
  for (const Case& c : cases) {
    ToolRun set = runTool(dir, tool, c.set);
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err, "");
    ToolRun usage = runTool(dir, c.program, {"/?"});
    EXPECT_EQ(usage.status, 0) << usage.err;
    EXPECT_TRUE(usage.out.starts_with(c.name + " file viewer by ")) << usage.out;
    EXPECT_TRUE(has(usage.out, "\n  " + c.name + " [ /line ] [ /MONO | /-MONO | /COLOR | /-COLOR ] \n")) << usage.out;
    EXPECT_FALSE(has(usage.out, "filespec")) << usage.out;
  }
  EXPECT_TRUE(has(runTool(dir, tool, {"info", dir.file("notes")}).out, "\noptions: . /MONO\n"));
  EXPECT_TRUE(has(runTool(dir, tool, {"info", dir.file("manual")}).out, "\noptions: . /-DOS\n"));
  // Options that leave no room for the mark are refused, and the program is left as it was.
  std::string before = readBytes(dir.file("notes"));
  ToolRun refused = runTool(dir, tool, {"patch", dir.file("notes"), "--options", "/MONO /PLPT2: /DOS /-I /5"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "vuex-pack: --options \"/MONO /PLPT2: /DOS /-I /5\" has 25 characters; at most 23 fit beside "
                         "the \".\" that marks a document build\n");
  EXPECT_EQ(readBytes(dir.file("notes")), before);
}

// Under a file-size limit a write fails with EFBIG, said as a full disk is:
// the old output stays, and no temporary file is left, beside it or in the
// temporary folder (standard input kept for a reader that needs a path).
TEST_F(PackCommandLine, AFileSizeLimitIsAWriteErrorAndLeavesNoTemporaryFile) {
  std::string text;
  for (int k = 0; k < 300; ++k) text += "line " + std::to_string(k) + " of a text that outgrows the limit\n";
  writeBytes(dir.file("long.txt"), text);
  ASSERT_EQ(runTool(dir, tool, {"build", dir.file("long.txt"), "-o", dir.file("long")}).status, 0);
  std::filesystem::create_directory(dir.file("tmp"));
  const rlim_t limit = 8192;
  ASSERT_GT(text.size(), limit);
  std::string out = dir.file("out");
  std::string tooLarge = ": File too large\n";
  struct Case {
    std::vector<std::string> args;
    std::string in;
    std::string err;  // a regular expression
  } cases[] = {
      {{"build", dir.file("notes.txt"), "-o", out}, "/dev/null", regexQuoted("vuex-pack: cannot write " + out + tooLarge)},
      {{"extract", dir.file("long"), "-o", out}, "/dev/null", regexQuoted("vuex-pack: cannot write " + out + tooLarge)},
      {{"extract", dir.file("long")}, "/dev/null", regexQuoted("vuex-pack: cannot write standard output" + tooLarge)},
      {{"extract", "-", "-o", out},
       dir.file("long"),
       regexQuoted("vuex-pack: cannot write " + dir.file("tmp/vuex-pack-stdin-")) + "[^/]{6}" + regexQuoted(tooLarge)},
  };
  for (const Case& c : cases) {
    writeBytes(out, "old contents");
    ChildSetup setup;
    setup.in = c.in;
    setup.fileSizeLimit = limit;
    setup.temporaryFolder = dir.file("tmp");
    ToolRun run = runInChild(dir, tool, c.args, setup);
    std::string what = c.args[0] + " " + c.args[1] + (c.args.size() > 2 ? " -o" : "");
    EXPECT_EQ(run.signal, 0) << what;
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_TRUE(std::regex_match(run.err, std::regex(c.err))) << what << ": " << run.err;
    EXPECT_EQ(readBytes(out), "old contents") << what;
    EXPECT_EQ(leftBehind(dir, dir.file("tmp")), std::vector<std::string>()) << what;
  }
}

// A pipe whose reader has gone, at standard output or at -o, is a failed
// write with a message, not a silent end by SIGPIPE.
TEST_F(PackCommandLine, AClosedPipeIsAWriteError) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  ChildSetup setup;
  setup.out = ends[1];
  ToolRun toStdout = runInChild(dir, tool, {"extract", dir.file("notes")}, setup);
  close(ends[1]);
  EXPECT_EQ(toStdout.signal, 0);
  EXPECT_EQ(toStdout.status, 1);
  EXPECT_EQ(toStdout.err, "vuex-pack: cannot write standard output: Broken pipe\n");

  // The reader takes one byte of the program and goes.
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  testing::FifoReader reader(dir.file("fifo"), 1);
  ToolRun toFifo = runInChild(dir, tool, {"build", dir.file("notes.txt"), "-o", dir.file("fifo")}, ChildSetup());
  EXPECT_EQ(toFifo.signal, 0);
  EXPECT_EQ(toFifo.status, 1);
  EXPECT_EQ(toFifo.err, "vuex-pack: cannot write " + dir.file("fifo") + ": Broken pipe\n");
  EXPECT_EQ(reader.bytes(), "\x7f");
  EXPECT_EQ(testing::fileKind(dir.file("fifo")), 'p');
  EXPECT_EQ(leftBehind(dir), std::vector<std::string>());
}

}  // namespace
}  // namespace vuex
