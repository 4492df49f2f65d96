// POSIX: opening and trusting host files (the paths themselves: host_paths.cpp).
#include "document/host_file.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace vuex {

std::FILE* openHostFileForReading(const std::string& hostPath) { return std::fopen(hostPath.c_str(), "rbe"); }

namespace {

// Links followed at most on the way to a settings file, as the kernel allows.
constexpr int kMostLinks = 40;

bool ownedByUserOrRoot(const struct stat& info) { return info.st_uid == geteuid() || info.st_uid == 0; }

// Whether only the user and the administrator may replace an entry of the
// folder: it is theirs and no one else may write it, or it is sticky (only
// an entry's owner may then replace it).
bool safeFolder(const std::string& folder) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return false;
  if ((info.st_mode & S_ISVTX) != 0) return true;
  return ownedByUserOrRoot(info) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string linkTarget(const std::string& link, size_t size) {
  std::string target(size == 0 ? PATH_MAX : size + 1, '\0');
  ssize_t length = readlink(link.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return {};
  target.resize(static_cast<size_t>(length));
  return target[0] == '/' ? target : joinHostPath(hostFolderOf(link), target);
}

// Where a host path's links end, and the first reason on the way not to
// trust what lies there: a link of someone else's, or an entry in a folder
// that others may change.
struct LinkWalk {
  std::string end;
  Distrust distrust = Distrust::none;
};

LinkWalk followLinks(const std::string& hostPath) {
  LinkWalk walk{hostPath};
  for (int links = 0; links <= kMostLinks; ++links) {
    Distrust folderDistrust = links == 0 ? Distrust::folder : Distrust::linkedFolder;
    struct stat info {};
    if (lstat(walk.end.c_str(), &info) != 0) return walk;
    if (walk.distrust == Distrust::none && !safeFolder(hostFolderOf(walk.end))) walk.distrust = folderDistrust;
    if (!S_ISLNK(info.st_mode)) return walk;
    if (walk.distrust == Distrust::none && !ownedByUserOrRoot(info)) walk.distrust = Distrust::link;
    std::string target = linkTarget(walk.end, static_cast<size_t>(info.st_size));
    if (target.empty()) return walk;
    walk.end = target;
  }
  return walk;  // still a link: opening it fails, as the kernel's own walk would
}

Distrust fileDistrust(const struct stat& info) {
  bool trusted = ownedByUserOrRoot(info) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  return trusted ? Distrust::none : Distrust::file;
}

}  // namespace

// The links are followed here, one by one, so that each is judged; the
// entry at their end is opened without following another, so that a link
// put there since is not followed unjudged.
HostFileContents readPlainHostFile(const std::string& hostPath, size_t limit) {
  HostFileContents file;
  LinkWalk walk = followLinks(hostPath);
  int fd = open(walk.end.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return file;
  file.opened = true;
  struct stat info {};
  bool known = fstat(fd, &info) == 0;
  file.directory = known && S_ISDIR(info.st_mode);
  file.plainFile = known && S_ISREG(info.st_mode);
  file.distrust = walk.distrust != Distrust::none ? walk.distrust : known ? fileDistrust(info) : Distrust::file;
  if (file.plainFile && file.distrust == Distrust::none) {
    file.bytes.assign(limit + 1, '\0');
    size_t got = 0;
    while (got < file.bytes.size()) {
      ssize_t n = read(fd, file.bytes.data() + got, file.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    file.tooLarge = got > limit;
    file.bytes.resize(std::min(got, limit));
  }
  close(fd);
  return file;
}

// The first object dl_iterate_phdr reports is the program itself.
uint64_t imageAddress(const volatile void* object) {
  uintptr_t bias = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        *static_cast<uintptr_t*>(data) = info->dlpi_addr;
        return 1;
      },
      &bias);
  return reinterpret_cast<uintptr_t>(object) - bias;
}

}  // namespace vuex
