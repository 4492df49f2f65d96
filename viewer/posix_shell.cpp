// The shell hand-over: EXIT scripts, the fork and exec, and the wait that
// keeps a stopped shell going and takes the terminal back after it.
#include "viewer/posix_shell.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vuex {
namespace {

// "Type EXIT to return to VUEX" must hold whatever the user's shell, whose
// own command is the lower-case builtin "exit". The user's shell files stay
// untouched: the shell gets a private directory at the front of PATH that
// holds a small script under every spelling of EXIT but "exit" itself. The
// script hangs up its parent, the interactive shell, which then ends as it
// does when its terminal closes, and the viewer takes the screen back. The
// directory is removed when the shell has ended.
class ExitCommands {
 public:
  ExitCommands() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vuex-exit.XXXXXX";
    if (!mkdtemp(pattern.data())) {
      failure_ = strerror(errno);
      return;
    }
    dir_ = pattern;
    for (const std::string& name : spellings()) {
      std::string path = dir_ + "/" + name;
      if (!writeScript(path)) {
        failure_ = strerror(errno);
        unlink(path.c_str());  // an empty or cut script would do nothing
      }
    }
  }
  ~ExitCommands() {
    if (dir_.empty()) return;
    for (const std::string& name : spellings()) unlink((dir_ + "/" + name).c_str());
    rmdir(dir_.c_str());
  }
  ExitCommands(const ExitCommands&) = delete;
  ExitCommands& operator=(const ExitCommands&) = delete;
  // In the shell's process, before exec: the scripts come first on PATH.
  void putOnPath() const {
    if (dir_.empty()) return;
    const char* path = getenv("PATH");
    std::string value = dir_ + ":" + (path && *path ? path : "/usr/bin:/bin");
    setenv("PATH", value.c_str(), 1);
  }
  // Why a script could not be written (a full disk, a file size limit), or empty.
  const std::string& failure() const { return failure_; }

 private:
  static bool writeScript(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd < 0) return false;
    static constexpr char kScript[] = "#!/bin/sh\nkill -HUP \"$PPID\"\n";
    constexpr auto kLength = static_cast<ssize_t>(sizeof kScript - 1);
    ssize_t written = write(fd, kScript, kLength);
    if (written != kLength) {
      int error = written < 0 ? errno : ENOSPC;  // a short write: no room for the rest
      close(fd);
      errno = error;
      return false;
    }
    return close(fd) == 0;
  }
  static std::vector<std::string> spellings() {
    std::vector<std::string> names;
    for (int mask = 0; mask < 15; ++mask) {  // mask 15 would be "exit"
      std::string name = "EXIT";
      for (int i = 0; i < 4; ++i)
        if (mask & (1 << i)) name[i] = static_cast<char>(std::tolower(name[i]));
      names.push_back(name);
    }
    return names;
  }
  std::string dir_;
  std::string failure_;
};

// Makes group the terminal's foreground, with SIGTTOU held so that asking
// does not stop the viewer.
void giveTerminalTo(int terminalFd, pid_t group) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  if (isatty(terminalFd)) tcsetpgrp(terminalFd, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

// A shell that ended on a signal may leave its own process group in the
// terminal's foreground; the viewer's group takes the terminal back.
void takeTerminalBack(int terminalFd) {
  if (!isatty(terminalFd) || tcgetpgrp(terminalFd) == getpgrp()) return;
  giveTerminalTo(terminalFd, getpgrp());
}

// A shell that stops itself (suspend, kill -STOP $$) waits for a job control
// that nothing here gives it: it goes on at once, in the terminal's
// foreground, so that it can still read its EXIT.
void continueStoppedShell(pid_t shell, int terminalFd) {
  pid_t group = getpgid(shell);
  if (group <= 0) group = shell;
  giveTerminalTo(terminalFd, group);
  static constexpr char kNotice[] = "\nvuex: the shell cannot be stopped here; type EXIT to return to VUEX\n";
  ssize_t ignored = write(STDERR_FILENO, kNotice, sizeof kNotice - 1);
  (void)ignored;
  // Our own process group would continue the viewer too; the shell alone then.
  if (group != getpgrp()) kill(-group, SIGCONT);
  else kill(shell, SIGCONT);
}

// Waits until the shell has ended; a stopped shell is continued.
void waitForShell(pid_t shell, int terminalFd) {
  for (;;) {
    int status = 0;
    pid_t got = waitpid(shell, &status, WUNTRACED);
    if (got < 0 && errno == EINTR) continue;
    if (got != shell || !WIFSTOPPED(status)) return;
    continueStoppedShell(shell, terminalFd);
  }
}

// The error number the shell's process sent when it could not start the
// shell; 0 when the pipe closed without one (the shell started).
int shellStartError(int pipeEnd) {
  int error = 0;
  size_t got = 0;
  while (got < sizeof error) {
    ssize_t n = read(pipeEnd, reinterpret_cast<char*>(&error) + got, sizeof error - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;
    got += static_cast<size_t>(n);
  }
  return error;
}

// In the shell's process: the viewer's terminal as its standard streams,
// the default signal actions, the EXIT scripts on PATH, then the shell.
[[noreturn]] void execShell(const char* shell, int inputFd, int outputFd, const ExitCommands& exitCommands,
                            int reportFd) {
  if (inputFd != STDIN_FILENO) dup2(inputFd, STDIN_FILENO);
  if (outputFd != STDOUT_FILENO) {
    dup2(outputFd, STDOUT_FILENO);
    dup2(outputFd, STDERR_FILENO);
  }
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH, SIGPIPE, SIGXFSZ, SIGCONT}) signal(s, SIG_DFL);
  exitCommands.putOnPath();
  execl(shell, shell, static_cast<char*>(nullptr));
  int error = errno;
  if (reportFd >= 0) {
    ssize_t ignored = write(reportFd, &error, sizeof error);
    (void)ignored;
  }
  _exit(127);
}

}  // namespace

std::string runUserShell(int inputFd, int outputFd) {
  const char* shell = getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  struct sigaction ignore {}, oldInt {}, oldQuit {}, oldStop {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  sigaction(SIGTSTP, &ignore, &oldStop);
  ExitCommands exitCommands;
  if (!exitCommands.failure().empty())
    fprintf(stderr, "vuex: cannot write the EXIT command: %s; type exit to return to VUEX\n",
            exitCommands.failure().c_str());
  // The shell's process says why it could not start the shell through a
  // pipe that its start closes.
  int report[2] = {-1, -1};
  bool reporting = pipe2(report, O_CLOEXEC) == 0;
  pid_t child = fork();
  int forkError = errno;
  if (child == 0) execShell(shell, inputFd, outputFd, exitCommands, reporting ? report[1] : -1);
  if (reporting) close(report[1]);
  int startError = child < 0 ? forkError : reporting ? shellStartError(report[0]) : 0;
  if (reporting) close(report[0]);
  if (child > 0) {
    waitForShell(child, inputFd);
    takeTerminalBack(inputFd);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  sigaction(SIGTSTP, &oldStop, nullptr);
  return startError != 0 ? "Cannot start the shell " + std::string(shell) + " - " + strerror(startError) : "";
}

}  // namespace vuex
