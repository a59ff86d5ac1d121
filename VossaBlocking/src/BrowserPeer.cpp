/*
 * Finds out which process is at the other end of a Unix socket and which program its parent runs.
 * identify takes the peer's credentials from the kernel, holds the peer and its parent through
 * pidfds, reads their /proc entries, and then checks that neither has changed. parentRuns later
 * compares the recorded executable with an installed path. The order in identify matters: a pid
 * can be reused, so reads by number count only if the held processes are still alive afterwards.
 */
#include "BrowserPeer.h"

#include <Foundation/Files.h>
#include <Foundation/Numbers.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string_view>

#ifndef SO_PEERPIDFD
// Lets the code build with system headers that lack the name. On a kernel without the option
// getsockopt fails, and identify falls back to pidfd_open.
#define SO_PEERPIDFD 77
#endif

namespace vossa::blocking::browser_peer {

namespace {
namespace VOSSA_FILE {

// Owns one descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same number twice.
class FD {
 public:
  explicit FD(int fd = -1) : fd_(fd) {}
  FD(const FD&) = delete;
  FD& operator=(const FD&) = delete;
  ~FD() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Whether the process behind the pidfd still runs (signal 0 checks without sending anything).
bool alive(int pidfd) { return ::syscall(SYS_pidfd_send_signal, pidfd, 0, nullptr, 0) == 0; }

// Reads by pid number alone, so the caller must hold a pidfd and check it afterwards.
Expected<StatFields, std::string> readStat(pid_t pid) {
  auto text = readFile("/proc/" + std::to_string(pid) + "/stat", 4096);
  if (!text) return unexpected("process " + std::to_string(pid) + " cannot be read");
  return parseStat(*text);
}

}  // namespace VOSSA_FILE
}  // namespace

Expected<StatFields, std::string> parseStat(std::string_view text) {
  const auto open = text.find('(');
  // The last parenthesis ends the name: "42 (a) b) S 7 1" gives the name "a) b" and the parent 7.
  const auto close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return unexpected(std::string("not a stat line"));
  StatFields fields;
  fields.name = std::string(text.substr(open + 1, close - open - 1));
  // After the name: " S PPID ..." (state, then the parent's pid).
  std::string_view rest = text.substr(close + 1);
  if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') return unexpected(std::string("not a stat line"));
  // Drops the space, the state letter and the next space, so the text now starts with the parent's
  // pid.
  rest.remove_prefix(3);
  const auto end = rest.find(' ');
  auto ppid = readInteger(rest.substr(0, end));
  // The upper bound keeps the number within pid_t for the cast below.
  if (!ppid || *ppid < 0 || *ppid > 0x3fffffff) return unexpected(std::string("no parent in the stat line"));
  fields.parentPID = static_cast<pid_t>(*ppid);
  return fields;
}

Expected<Peer, std::string> identify(int socketFD) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (::getsockopt(socketFD, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
    return unexpected(std::string("no peer credentials: ") + std::strerror(errno));
  Peer peer;
  // Only recorded: identify does not compare the user with anyone.
  peer.uid = cred.uid;
  peer.pid = cred.pid;
  if (cred.pid <= 0) return unexpected(std::string("the peer has no process"));

  int pidfd = -1;
  // getsockopt overwrites length with the size it wrote, so it is set again before the second
  // call.
  length = sizeof pidfd;
  if (::getsockopt(socketFD, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &length) != 0 || length != sizeof pidfd) pidfd = -1;
  if (pidfd < 0) pidfd = VOSSA_FILE::pidfdOpen(cred.pid);
  VOSSA_FILE::FD peerFD(pidfd);
  if (peerFD.get() < 0) return unexpected(std::string("the peer is gone"));

  auto stat = VOSSA_FILE::readStat(cred.pid);
  if (!stat) return unexpected(stat.error());
  peer.parentPID = stat->parentPID;
  // Pid 1 takes in orphaned processes and 0 means no visible parent, so neither can be the program
  // that started the peer.
  if (peer.parentPID <= 1) return unexpected(std::string("the peer has no parent of its own"));
  // Opened before the parent's entries are read, so the check at the end covers those reads.
  VOSSA_FILE::FD parentFD(VOSSA_FILE::pidfdOpen(peer.parentPID));
  if (parentFD.get() < 0) return unexpected(std::string("the peer's parent is gone"));
  auto parentStat = VOSSA_FILE::readStat(peer.parentPID);
  if (!parentStat) return unexpected(parentStat.error());
  peer.parentName = parentStat->name;
  const std::string exe = "/proc/" + std::to_string(peer.parentPID) + "/exe";
  char target[4096];
  const ssize_t n = ::readlink(exe.c_str(), target, sizeof target);
  struct stat st {};
  // readlink adds no closing zero and cuts a long path silently, so a full buffer is refused. stat
  // goes through the /proc link to the running file itself, even if it has been deleted.
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof target) || ::stat(exe.c_str(), &st) != 0)
    return unexpected("the executable of " + peer.parentName + " cannot be read");
  peer.parentExecutable.assign(target, static_cast<std::size_t>(n));
  peer.parentExecutableDevice = st.st_dev;
  peer.parentExecutableInode = st.st_ino;
  peer.parentExecutableOwner = st.st_uid;

  // Still the same two processes, and still parent and child: what was read was theirs.
  auto again = VOSSA_FILE::readStat(cred.pid);
  if (!again || again->parentPID != peer.parentPID || !VOSSA_FILE::alive(peerFD.get()) || !VOSSA_FILE::alive(parentFD.get()))
    return unexpected(std::string("the peer changed while it was read"));
  return peer;
}

bool parentRuns(const Peer& peer, const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && st.st_dev == peer.parentExecutableDevice && st.st_ino == peer.parentExecutableInode)
    return true;
  constexpr std::string_view deleted = " (deleted)";
  std::error_code error;
  // The kernel reports the path with links resolved, so the installed path is resolved too. If
  // /usr/bin/b links to /opt/b/b, the text to match is "/opt/b/b (deleted)". The weak form also
  // accepts a path whose file is missing.
  const auto installed = std::filesystem::weakly_canonical(path, error);
  return !error && peer.parentExecutableOwner == 0 && peer.parentExecutable == installed.string() + std::string(deleted);
}

}  // namespace vossa::blocking::browser_peer
