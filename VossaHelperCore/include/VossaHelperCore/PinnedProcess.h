#pragma once
// Another process held by a pidfd, and the application bundle it runs.
//
// A pid names one process only until that process has exited and been reaped; then the kernel may
// give it to another. A pidfd keeps naming the process it was opened for, and turns readable when
// that process exits. So whatever is read from /proc/<pid> describes the pinned process exactly
// when the process is still alive after the reading: check isAlive() last.
//
// Both the helper daemon (its check of connecting peers) and the keep-alive agent (its check that
// a pid is the application) read processes this way.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::helper {

// What /proc/<pid>/status says of a process's state and users.
struct ProcessStatus {
  char state = '?';       // "R", "S", "Z", ...: the first letter of the State line
  uid_t realUser = 0;
  uid_t effectiveUser = 0;

  bool isZombie() const { return state == 'Z'; }
  // Stopped by a signal ("T") or held by a tracer ("t").
  bool isStopped() const { return state == 'T' || state == 't'; }
  bool operator==(const ProcessStatus&) const = default;
};

class PinnedProcess {
 public:
  // Pins the process that has `pid` now. Its start time is read before and after pidfd_open, so
  // the pidfd is known to refer to the process that had the pid a moment before. Absent when there
  // is no such process or it cannot be pinned.
  static std::optional<PinnedProcess> open(pid_t pid);
  // Takes over `pidfd` (from SO_PEERPIDFD, say; it is closed in every case) when it refers to
  // `pid`; absent otherwise.
  static std::optional<PinnedProcess> adopt(int pidfd, pid_t pid);

  // An empty pin: no process, never alive.
  PinnedProcess() = default;
  PinnedProcess(PinnedProcess&& other) noexcept;
  PinnedProcess& operator=(PinnedProcess&& other) noexcept;
  PinnedProcess(const PinnedProcess&) = delete;
  PinnedProcess& operator=(const PinnedProcess&) = delete;
  ~PinnedProcess();

  bool isValid() const { return pid_ > 0 && fd_ >= 0; }
  pid_t pid() const { return pid_; }
  // The pidfd: readable once the process has exited. Stays the pin's.
  int descriptor() const { return fd_; }

  // True while the process has not exited.
  bool isAlive() const;
  // Sends `signal` to the pinned process (never to another that took its pid); whether it was sent.
  bool signal(int signal) const;

  // "/proc/<pid>/<entry>".
  std::string procPath(std::string_view entry) const;
  // The whole of /proc/<pid>/<entry> when it is a regular file of at most `limit` bytes.
  std::optional<std::string> readProcFile(std::string_view entry, std::size_t limit = 65536) const;

  // The target of /proc/<pid>/exe as the kernel reports it (symbolic links resolved, " (deleted)"
  // appended when the file is gone); absent when it cannot be read (a zombie, another user's
  // process, a kernel thread).
  std::optional<std::string> executablePath() const;
  // The state and users of the process; absent when they cannot be read.
  std::optional<ProcessStatus> status() const;

 private:
  PinnedProcess(int fd, pid_t pid) : fd_(fd), pid_(pid) {}
  int fd_ = -1;
  pid_t pid_ = 0;
};

// Where a pinned process's executable lies in an application bundle.
struct ProcessBundle {
  std::string executable;   // the executable's path, " (deleted)" removed
  bool markedDeleted = false;  // the kernel marked the executable as deleted
  std::string bundle;       // <bundle>.app of <bundle>.app/Contents/MacOS/<name>
  bool operator==(const ProcessBundle&) const = default;
};

// The bundle of the process's executable; absent when the executable cannot be read, is not UTF-8,
// or is not <bundle>.app/Contents/MacOS/<name> for a standard absolute bundle path.
std::optional<ProcessBundle> bundleOf(const PinnedProcess& process);

// The largest Info.json that is read.
inline constexpr std::size_t maxInfoBytes = 1 << 20;

// The text under "CFBundleIdentifier" in <bundle>/Contents/Info.json; absent when that file is
// not a regular file (symbolic links are not followed), is larger than maxInfoBytes, is not one
// JSON object, or the key holds no text.
std::optional<std::string> bundleIdentifierOf(const std::string& bundle);

}  // namespace vossa::helper
