#pragma once
// Whether a connected process still runs only the code of its executable and the system's
// libraries. A process that passes the executable check may still carry foreign code: a library
// preloaded or audited through the dynamic loader, or code written into it by a debugger. The
// daemon refuses a process when
// - /proc/<pid>/status names a tracer (TracerPid is not 0);
// - its start-up environment (/proc/<pid>/environ) sets a variable of the dynamic loader: any
//   name beginning with "LD_", or GLIBC_TUNABLES;
// - /proc/<pid>/maps holds an executable mapping of a file that is neither its own executable
//   (the running image: same inode, size, modification and change times) nor a regular file owned
//   by root, writable by no one else, under one of the system's library folders (/lib, /lib64,
//   /usr/lib, /usr/lib64: the loader, the libraries and Qt's plugins).
// The mapped file is looked at through /proc/<pid>/map_files, which reaches the inode that is
// actually mapped even when its path was replaced, removed or names another file in this mount
// namespace (a user namespace may mount anything over a system path).
//
// The environment is the one the process started with, as it lies in its memory: code that
// blanks a loader variable there after start had to be loaded first, and shows in the maps.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa::helper {

// One executable mapping of a file, from a line of /proc/<pid>/maps.
struct CodeMapping {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string path;      // as the kernel writes it, without the " (deleted)" mark
  bool deleted = false;  // the file was removed or replaced since it was mapped

  bool operator==(const CodeMapping&) const = default;
};

namespace peer_integrity {

// The largest /proc texts read; a process with more is refused.
inline constexpr std::size_t maxStatusBytes = 64 * 1024;
inline constexpr std::size_t maxEnvironBytes = 4 * 1024 * 1024;
inline constexpr std::size_t maxMapsBytes = 8 * 1024 * 1024;

// The pid of the tracer that a /proc/<pid>/status text names (0: none); absent when the text has
// no well-formed TracerPid line.
std::optional<std::int64_t> tracerIn(std::string_view status);

// True when a /proc/<pid>/environ text (entries ended by NUL bytes) sets a loader variable.
bool setsLoaderVariable(std::string_view environment);

// The executable mappings of files in a /proc/<pid>/maps text; absent when a line is malformed.
// Anonymous mappings and the kernel's own ("[vdso]") are left out.
std::optional<std::vector<CodeMapping>> codeMappingsIn(std::string_view maps);

// True when `path` lies inside one of the system's library folders.
bool isInSystemLibraryFolder(std::string_view path);

// Whether code mapped from a file with status `mapped` may run in the process whose running
// image has status `image`.
bool isTrustedCode(const CodeMapping& mapping, const struct stat& mapped, const struct stat& image);

}  // namespace peer_integrity

// All of the above for the live process `pid`; false as well when a file cannot be read, or a
// mapping changes while it is looked at. Reading /proc/<pid>/map_files needs root (the daemon's
// user). The answer is about whatever process has the pid while the files are read: pass the pid
// of a pinned process and check afterwards that it still lives.
bool isUntampered(pid_t pid);

}  // namespace vossa::helper
