// Lines printed before the first page: host text in UTF-8 shows as its
// characters, everything else as its glyph, and no control byte (nor a
// bidirectional control) reaches the terminal raw, neither from the pure
// conversion nor from the real program; output that cannot be written fails.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "viewer/console_services.h"
#include "viewer/cp437.h"
#include "viewer/ncurses_terminal.h"

namespace vuex {
namespace {

// Bytes of a line, whether the terminal takes UTF-8, and what it is sent.
struct GlyphCase {
  const char* what;
  std::string bytes;
  bool utf8;
  std::string shown;
};

TEST(PlainLineText, HostTextAndGlyphs) {
  GlyphCase cases[] = {
      {"UTF-8 text stays its characters", "d\xc3\xa9 \xe2\x82\xac", true, "d\xc3\xa9 \xe2\x82\xac"},
      {"a lone byte is its glyph", "\xbe" "2J", true, "\xe2\x95\x9b" "2J"},
      {"escape and bell are glyphs", "\x1b]0;t\x07", true, "\xe2\x86\x90]0;t\xe2\x80\xa2"},
      {"a C1 control in UTF-8 is two glyphs", "\xc2\x9b", true, "\xe2\x94\xac\xc2\xa2"},
      {"an overlong form is glyphs", "\xc0\xaf", true, "\xe2\x94\x94\xc2\xbb"},
      {"a cut sequence is glyphs", "\xe2\x82", true, "\xce\x93\xc3\xa9"},
      {"line feeds stay", "a\nb\n", true, "a\nb\n"},
      {"8-bit terminal: printable ASCII only", "\xbe" "2J \x1b[m", false, "?2J ?[m"},
      {"8-bit terminal: one mark per character", "d\xc3\xa9\n", false, "d?\n"},
  };
  for (const GlyphCase& c : cases) EXPECT_EQ(plainLineText(c.bytes, c.utf8), c.shown) << c.what;
}

// Bidirectional controls would reorder the rest of the line on the terminal:
// each shows as the glyphs of its bytes, as a C1 control does. Their
// neighbours in Unicode stay text.
TEST(PlainLineText, BidirectionalControlsShowAsGlyphs) {
  const char32_t controls[] = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D,
                               0x202E, 0x2066, 0x2067, 0x2068, 0x2069};
  for (char32_t control : controls) {
    std::string encoded;
    appendUtf8(encoded, control);
    std::string glyphs = cp437ToUtf8(encoded);
    auto number = static_cast<uint32_t>(control);
    EXPECT_EQ(plainLineText("a" + encoded + "b", true), "a" + glyphs + "b") << std::hex << number;
    EXPECT_EQ(plainLineText(encoded, false), std::string(encoded.size(), '?')) << std::hex << number;
  }
  const char32_t text[] = {0x061B, 0x200D, 0x2010, 0x2029, 0x202F, 0x2065, 0x206A};
  for (char32_t kept : text) {
    std::string encoded;
    appendUtf8(encoded, kept);
    EXPECT_EQ(plainLineText(encoded, true), encoded) << std::hex << static_cast<uint32_t>(kept);
  }
}

TEST(PlainLineText, RedefinedGlyphs) {
  const std::map<uint8_t, char32_t> logo = {{0xB0, 0x2588}, {'L', 0x259F}};
  GlyphCase cases[] = {
      {"a redefined byte shows its glyph", "\xb0\xb1", true, "\xe2\x96\x88\xe2\x96\x92"},
      {"a redefined letter too", "LOGO", true, "\xe2\x96\x9fOGO"},
      {"host text in UTF-8 stays itself", "\xc2\xb0", true, "\xc2\xb0"},
      {"8-bit terminal: a mark", "\xb0L", false, "??"},
  };
  for (const GlyphCase& c : cases) EXPECT_EQ(plainLineText(c.bytes, c.utf8, logo), c.shown) << c.what;
}

// What fn writes to standard output.
template <class F>
std::string standardOutputOf(F fn) {
  std::fflush(stdout);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "(no pipe)";
  int saved = dup(STDOUT_FILENO);
  dup2(pipeFds[1], STDOUT_FILENO);
  fn();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(pipeFds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  return out;
}

// Logo glyphs loaded before the first page show on the plain lines printed
// then, as the nearest block element, until the standard glyphs come back.
TEST(PlainLines, LogoGlyphsShowOnThem) {
  const char* locale = std::getenv("LC_ALL");
  std::string savedLocale = locale ? locale : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  NcursesTerminal terminal;
  ConsoleServices console(terminal);
  GlyphBitmap upperHalf{};
  for (int row = 0; row < 8; ++row) upperHalf[static_cast<size_t>(row)] = 0xFF;
  std::string standard = standardOutputOf([&] { console.printText("\xb0", true); });
  console.loadGlyph(0xB0, upperHalf);
  std::string logo = standardOutputOf([&] { console.printText("\xb0", true); });
  console.reloadStandardGlyphs();
  std::string again = standardOutputOf([&] { console.printText("\xb0", true); });
  if (locale) setenv("LC_ALL", savedLocale.c_str(), 1); else unsetenv("LC_ALL");
  EXPECT_EQ(standard, "\xe2\x96\x91\n");  // light shade, the standard glyph
  EXPECT_EQ(logo, "\xe2\x96\x80\n");      // upper half block
  EXPECT_EQ(again, standard);
}

// Everything the program writes to its terminal, run on a pty with the given
// environment in the given directory (empty: this one); input is at its end,
// so the viewer, if it starts, gets Esc. keys are typed first.
std::string runOnPty(const std::string& name, const std::vector<std::string>& environment,
                     const std::vector<std::string>& arguments, const std::string& directory = "",
                     const std::string& keys = "") {
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    std::string program = std::string(VUEX_BIN_DIR) + "/" + name;
    argv.push_back(program.data());
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (!keys.empty() && write(master, keys.data(), keys.size()) < 0) return "(no input)";
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(master);
  waitpid(child, nullptr, 0);
  return out;
}

TEST(PlainLines, NoRawControlBytesFromHostText) {
  struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> environment, arguments;
    std::string present, absent;
  } cases[] = {
      {"a record-like byte under LANG=C", "vuex", {"LANG=C", "LC_ALL=C"}, {"one", "two\xbe" "2J"}, "TWO?2J", "\x9b"},
      {"an escape in an argument", "vuex", {"LC_ALL=C.UTF-8"}, {"one", "two\x1b]0;t\x07"}, "TWO\xe2\x86\x90]0;T", "\x1b]0;"},
      {"UTF-8 argument", "vuex", {"LC_ALL=C.UTF-8"}, {"one", "d\xc3\xa9"}, "\"D\xc3\xa9\"", "\xe2\x94\x9c\xe2\x8c\x90"},
      {"a terminal type with OSC", "vuexdoc", {"LC_ALL=C.UTF-8", "TERM=x\x1b]0;t\x07"}, {}, "x\xe2\x86\x90]0;t", "\x1b]0;"},
  };
  for (const Case& c : cases) {
    std::string out = runOnPty(c.program, c.environment, c.arguments);
    EXPECT_NE(out.find(c.present), std::string::npos) << c.what << ": " << out;
    EXPECT_EQ(out.find(c.absent), std::string::npos) << c.what;
  }
}

// A folder name and a settings record reach the plain lines ("Ignoring ...",
// the invalid-record message) with their bidirectional controls as glyphs.
TEST(PlainLines, BidirectionalControlsInAFolderAndARecord) {
  char pattern[] = "/tmp/vuex-bidi.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  struct Case {
    const char* what;
    std::string folder, record;
    mode_t mode;
    std::string present, absent;
  } cases[] = {
      {"a right-to-left override in the folder name", "ab\xe2\x80\xae" "cd", "PORT=LPT1", 0666,
       "AB\xce\x93\xc3\x87\xc2\xab" "CD\\VUEX.INI: not owned", "\xe2\x80\xae"},
      {"a right-to-left isolate in a record", "rec", "BOGUS\xe2\x81\xa7X=1", 0644,
       "VUEX.INI: BOGUS\xce\x93\xc3\xbc\xc2\xba" "X=1", "\xe2\x81\xa7"},
  };
  for (const Case& c : cases) {
    std::string folder = root + "/" + c.folder;
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << c.what;
    std::string settings = folder + "/VUEX.INI";
    FILE* file = std::fopen(settings.c_str(), "w");
    ASSERT_NE(file, nullptr) << c.what;
    std::fprintf(file, "%s\n", c.record.c_str());
    std::fclose(file);
    chmod(settings.c_str(), c.mode);
    std::string out = runOnPty("vuex", {"LC_ALL=C.UTF-8"}, {}, folder, "\r");
    EXPECT_NE(out.find(c.present), std::string::npos) << c.what << ": " << out;
    EXPECT_EQ(out.find(c.absent), std::string::npos) << c.what;
    unlink(settings.c_str());
    rmdir(folder.c_str());
  }
  rmdir(root.c_str());
}

// How the usage screen ended: the exit status (-1 for a signal) and what
// came on standard error.
struct UsageRun {
  int status = -1;
  std::string err;
};

// Runs vuexdoc with the arguments and standard output on `out`, or on a pipe
// whose reader has gone when out is empty; fileSizeLimit caps the files it may write.
UsageRun usageTo(const std::string& out, bool fileSizeLimit, const std::vector<std::string>& arguments) {
  int errPipe[2], outPipe[2];
  if (pipe(errPipe) != 0 || pipe(outPipe) != 0) return {};
  close(outPipe[0]);  // no reader: a write gets EPIPE
  pid_t child = fork();
  if (child == 0) {
    int fd = out.empty() ? outPipe[1] : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    if (fileSizeLimit) {
      rlimit none{0, 0};
      setrlimit(RLIMIT_FSIZE, &none);
    }
    std::string program = std::string(VUEX_BIN_DIR) + "/vuexdoc";
    std::vector<char*> argv = {program.data()};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  UsageRun run;
  char buffer[512];
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, static_cast<size_t>(n));
  close(errPipe[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A usage screen that cannot be written fails with the reason, whether the
// disk is full, the reader has gone or the file size limit is reached; a
// broken pipe or the limit is an error, not a silent death by signal.
TEST(PlainLines, AUsageScreenThatCannotBeWrittenFails) {
  char pattern[] = "/tmp/vuex-usage.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string file = std::string(pattern) + "/usage";
  struct Case {
    const char* what;
    std::string out;
    bool fileSizeLimit;
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } cases[] = {
      {"a full disk", "/dev/full", false, {"/?"}, 1, "vuex: cannot write standard output: No space left on device\n"},
      {"a second filespec (status 1 already), a full disk", "/dev/full", false, {"A.TXT", "B.TXT"}, 1,
       "vuex: cannot write standard output: No space left on device\n"},
      {"a pipe with no reader", "", false, {"/?"}, 1, "vuex: cannot write standard output: Broken pipe\n"},
      {"a file size limit of 0", file, true, {"/?"}, 1, "vuex: cannot write standard output: File too large\n"},
      {"a file", file, false, {"/?"}, 0, ""},
      {"nowhere", "/dev/null", false, {"/?"}, 0, ""},
  };
  for (const Case& c : cases) {
    UsageRun run = usageTo(c.out, c.fileSizeLimit, c.arguments);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
  }
  unlink(file.c_str());
  rmdir(pattern);
}

}  // namespace
}  // namespace vuex
