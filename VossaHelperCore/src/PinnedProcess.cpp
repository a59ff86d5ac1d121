/*
 * Holds on to one process through a pidfd and reads facts about it from /proc. The pidfd keeps
 * naming the same process even when its pid is given to another, but the /proc paths are built
 * from the number. Facts read from them therefore belong to the pinned process for certain only if
 * isAlive still holds after the read. open and adopt both check that descriptor and pid match
 * before they hand out an object. bundleOf and bundleIdentifierOf lead from the executable to its
 * application bundle and that bundle's identifier.
 */
#include <VossaHelperCore/PinnedProcess.h>

#include <VossaHelperCore/AppLocation.h>

#include <Foundation/InfoDictionary.h>
#include <Foundation/Text.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <utility>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

// Reads at most `limit` bytes; absent when the file holds more or cannot be read.
std::optional<std::string> readAtMost(int fd, std::size_t limit) {
  std::string out;
  char buffer[8192];
  // Reads until end of file instead of asking for the size, because /proc files report a size of
  // 0. The limit is checked after each chunk, so out can briefly exceed it by up to 8192 bytes;
  // exactly limit bytes are still accepted.
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > limit) return std::nullopt;
  }
}

// A regular file of at most `limit` bytes, opened without following a final symbolic link.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer. The type is then checked on
  // the open descriptor, so it belongs to the very file that is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) out = readAtMost(fd, limit);
  ::close(fd);
  return out;
}

std::string procPathOf(pid_t pid, std::string_view entry) {
  std::string out = "/proc/" + std::to_string(pid) + "/";
  out += entry;
  return out;
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks since boot. The command
// name (field 2) may hold spaces and parentheses, so fields are counted after its last ')'.
std::optional<std::uint64_t> startTime(pid_t pid) {
  auto text = readSmallFile(procPathOf(pid, "stat"), 4096);
  if (!text) return std::nullopt;
  auto close = text->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  // In "42 (a) b) S 1 ..." this lands behind the second parenthesis, so the first word found is S,
  // which is field 3.
  std::size_t pos = close + 1;
  for (int field = 3; field <= 22; ++field) {
    while (pos < text->size() && (*text)[pos] == ' ') ++pos;
    std::size_t end = text->find(' ', pos);
    if (end == std::string::npos) end = text->size();
    if (field == 22) {
      std::uint64_t value = 0;
      auto [ptr, error] = std::from_chars(text->data() + pos, text->data() + end, value);
      // The whole word must be a number: an overflow, trailing characters or an empty word all
      // give an absent result.
      if (error != std::errc() || ptr != text->data() + end || pos == end) return std::nullopt;
      return value;
    }
    pos = end;
  }
  return std::nullopt;
}

// The text after "<key>:" up to the end of its line in a /proc status-like text.
std::optional<std::string_view> fieldOf(std::string_view text, std::string_view key) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Asking for the colon right after the key keeps a longer name that merely begins with the key
    // from matching. The size test comes first so that the index is valid.
    if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':')
      return line.substr(key.size() + 1);
    pos = end + 1;
  }
  return std::nullopt;
}

// The leading whitespace-separated decimal numbers of a field.
template <class T>
bool parseNumbers(std::string_view field, T* out, int count) {
  // from_chars does not skip blanks, hence the loop before each number. What follows the last
  // wanted number is ignored, and on failure out may already be partly filled.
  std::size_t pos = 0;
  for (int i = 0; i < count; ++i) {
    while (pos < field.size() && (field[pos] == ' ' || field[pos] == '\t')) ++pos;
    auto [ptr, error] = std::from_chars(field.data() + pos, field.data() + field.size(), out[i]);
    if (error != std::errc() || ptr == field.data() + pos) return false;
    pos = static_cast<std::size_t>(ptr - field.data());
  }
  return true;
}

// The pid a pidfd refers to, from /proc/self/fdinfo; absent once the process has been reaped.
std::optional<pid_t> pidOfPidfd(int pidfd) {
  auto text = readSmallFile("/proc/self/fdinfo/" + std::to_string(pidfd), 4096);
  if (!text) return std::nullopt;
  auto field = fieldOf(*text, "Pid");
  long long value = 0;
  // The kernel shows -1 for a reaped process and 0 for one outside this pid namespace; both fail
  // the test for a positive value.
  if (!field || !parseNumbers(*field, &value, 1) || value <= 0 || value > INT_MAX) return std::nullopt;
  return static_cast<pid_t>(value);
}

// Linux adds this to the target of /proc/<pid>/exe once the executable has been unlinked.
constexpr std::string_view deletedMark = " (deleted)";

}  // namespace VOSSA_FILE
}  // namespace

std::optional<PinnedProcess> PinnedProcess::open(pid_t pid) {
  using namespace VOSSA_FILE;
  if (pid <= 0) return std::nullopt;
  // The pid could pass to another process before pidfd_open runs. The start time is therefore read
  // on both sides: 5000 before and 7300 after means the pid changed hands, and the pin is refused.
  auto before = startTime(pid);
  if (!before) return std::nullopt;
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return std::nullopt;
  // Built before the second check so that its destructor closes fd if that check fails.
  PinnedProcess process(fd, pid);
  if (startTime(pid) != before) return std::nullopt;
  return process;
}

// Takes ownership of pidfd even when it returns nothing: the local object closes it on a mismatch,
// so the caller must not close it again.
std::optional<PinnedProcess> PinnedProcess::adopt(int pidfd, pid_t pid) {
  if (pidfd < 0) return std::nullopt;
  PinnedProcess process(pidfd, pid);
  if (pid <= 0 || VOSSA_FILE::pidOfPidfd(pidfd) != pid) return std::nullopt;
  return process;
}

PinnedProcess::PinnedProcess(PinnedProcess&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), pid_(other.pid_) {}

PinnedProcess& PinnedProcess::operator=(PinnedProcess&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    pid_ = other.pid_;
  }
  return *this;
}

PinnedProcess::~PinnedProcess() {
  if (fd_ >= 0) ::close(fd_);
}

bool PinnedProcess::isAlive() const {
  if (!isValid()) return false;
  // The pidfd turns readable when the process exits.
  pollfd entry{fd_, POLLIN, 0};
  // A timeout of 0 makes this a plain query. Zero ready entries means the process is running; an
  // exit (1) and a poll error (-1) both count as not alive.
  return ::poll(&entry, 1, 0) == 0;
}

// Sent through the pidfd, so the signal cannot reach a later process that got the same pid.
bool PinnedProcess::signal(int signal) const {
  return isValid() && ::syscall(SYS_pidfd_send_signal, fd_, signal, nullptr, 0) == 0;
}

std::string PinnedProcess::procPath(std::string_view entry) const { return VOSSA_FILE::procPathOf(pid_, entry); }

std::optional<std::string> PinnedProcess::readProcFile(std::string_view entry, std::size_t limit) const {
  return VOSSA_FILE::readSmallFile(procPath(entry), limit);
}

std::optional<std::string> PinnedProcess::executablePath() const {
  char buffer[4096] = {};
  ssize_t n = ::readlink(procPath("exe").c_str(), buffer, sizeof(buffer));
  // readlink cuts long targets without notice, so a completely filled buffer is treated as a
  // failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(buffer)) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::optional<ProcessStatus> PinnedProcess::status() const {
  using namespace VOSSA_FILE;
  auto text = readProcFile("status");
  if (!text) return std::nullopt;
  auto state = fieldOf(*text, "State");
  auto uids = fieldOf(*text, "Uid");
  if (!state || !uids) return std::nullopt;
  auto letter = state->find_first_not_of(" \t");
  if (letter == std::string_view::npos) return std::nullopt;
  // The Uid line lists the real, effective, saved and file system ids in that order; the first two
  // are taken.
  unsigned long users[2] = {};
  if (!parseNumbers(*uids, users, 2)) return std::nullopt;
  return ProcessStatus{(*state)[letter], static_cast<uid_t>(users[0]), static_cast<uid_t>(users[1])};
}

std::optional<ProcessBundle> bundleOf(const PinnedProcess& process) {
  using namespace VOSSA_FILE;
  auto path = process.executablePath();
  if (!path || !text::isValidUTF8(*path)) return std::nullopt;
  ProcessBundle out;
  // The mark must come off first, as it would otherwise count as part of the executable's name.
  // The strict size comparison ensures that some path remains.
  if (path->size() > deletedMark.size() && path->ends_with(deletedMark)) {
    path->resize(path->size() - deletedMark.size());
    out.markedDeleted = true;
  }
  auto bundle = AppLocation::bundlePath(*path);
  if (!bundle) return std::nullopt;
  out.executable = std::move(*path);
  out.bundle = std::move(*bundle);
  return out;
}

std::optional<std::string> bundleIdentifierOf(const std::string& bundle) {
  auto text = VOSSA_FILE::readSmallFile(bundle + "/Contents/Info.json", maxInfoBytes);
  if (!text) return std::nullopt;
  auto info = InfoDictionary::parse(*text);
  if (!info) return std::nullopt;
  return info->string("CFBundleIdentifier");
}

}  // namespace vossa::helper
