// Running a piece of a test as another, unprivileged user (nobody), for the
// cases that depend on who owns a file: the tests themselves run as root.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

namespace vuex::testing {

struct OtherUser {
  uid_t uid;
  gid_t gid;
};

// The user nobody, when the tests run as root and the machine has one.
inline std::optional<OtherUser> otherUser() {
  if (geteuid() != 0) return std::nullopt;
  const passwd* entry = getpwnam("nobody");
  if (entry == nullptr || entry->pw_uid == 0) return std::nullopt;
  return OtherUser{entry->pw_uid, entry->pw_gid};
}

// Runs body in a child that has become user; the child's exit code is
// body's answer (0 for success), or 100 + the signal that ended it.
template <class Body>
int runAs(const OtherUser& user, Body body) {
  pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace vuex::testing

// Skips the test with a message when there is no other user to run as.
#define VUEX_NEED_OTHER_USER(user)                                                             \
  std::optional<::vuex::testing::OtherUser> user = ::vuex::testing::otherUser();               \
  if (!user) GTEST_SKIP() << "needs root and a user nobody to check files of other owners"
