#include "BundlePeerVerifier.h"

#include "PeerIntegrity.h"

#include <VossaHelperCore/AppLocation.h>

#include <Foundation/InfoDictionary.h>
#include <Foundation/Text.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <memory>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace vossa::helper {

namespace bundle_peer_verifier {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string procPath(pid_t pid, const char* entry) { return "/proc/" + std::to_string(pid) + "/" + entry; }

// Reads at most `limit` bytes; absent when the file holds more or cannot be read.
std::optional<std::string> readAtMost(int fd, std::size_t limit) {
  std::string out;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
    if (out.size() > limit) return std::nullopt;
  }
}

std::optional<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return readAtMost(fd.get(), limit);
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks since boot. The command
// name (field 2) may hold spaces and parentheses, so fields are counted after its last ')'.
std::optional<std::uint64_t> startTime(pid_t pid) {
  auto text = readSmallFile(procPath(pid, "stat"), 4096);
  if (!text) return std::nullopt;
  auto close = text->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::size_t pos = close + 1;
  for (int field = 3; field <= 22; ++field) {
    while (pos < text->size() && (*text)[pos] == ' ') ++pos;
    std::size_t end = text->find(' ', pos);
    if (end == std::string::npos) end = text->size();
    if (field == 22) {
      std::uint64_t value = 0;
      auto [ptr, error] = std::from_chars(text->data() + pos, text->data() + end, value);
      if (error != std::errc() || ptr != text->data() + end || pos == end) return std::nullopt;
      return value;
    }
    pos = end;
  }
  return std::nullopt;
}

// The pid a pidfd refers to, from /proc/self/fdinfo; absent once the process has been reaped.
std::optional<pid_t> pidOfPidfd(int pidfd) {
  auto text = readSmallFile("/proc/self/fdinfo/" + std::to_string(pidfd), 4096);
  if (!text) return std::nullopt;
  auto at = text->find("\nPid:");
  if (at == std::string::npos) return std::nullopt;
  std::size_t pos = at + 5;
  while (pos < text->size() && ((*text)[pos] == ' ' || (*text)[pos] == '\t')) ++pos;
  std::size_t end = text->find('\n', pos);
  if (end == std::string::npos) end = text->size();
  long long value = 0;
  auto [ptr, error] = std::from_chars(text->data() + pos, text->data() + end, value);
  if (error != std::errc() || ptr != text->data() + end || value <= 0 || value > INT_MAX) return std::nullopt;
  return static_cast<pid_t>(value);
}

std::optional<std::string> readLink(const std::string& path) {
  char buffer[4096] = {};
  ssize_t n = ::readlink(path.c_str(), buffer, sizeof(buffer));
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof(buffer)) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string lastComponentOf(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

double monotonicSeconds() {
  timespec now {};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace bundle_peer_verifier

BundlePeerVerifier::BundlePeerVerifier(std::string appBundleID, std::vector<TrustedExecutable> trusted)
    : BundlePeerVerifier(std::move(appBundleID), std::move(trusted), Options{}) {}

BundlePeerVerifier::BundlePeerVerifier(std::string appBundleID, std::vector<TrustedExecutable> trusted,
                                       Options options)
    : appBundleID_(std::move(appBundleID)),
      trusted_(std::move(trusted)),
      options_(std::move(options)),
      cache_(options_.now) {
  if (!options_.monotonicNow) options_.monotonicNow = bundle_peer_verifier::monotonicSeconds;
}

int BundlePeerVerifier::pin(const PeerCredentials& credentials) {
  using namespace bundle_peer_verifier;
  lastPinnedByPeerPidfd_ = false;
  if (options_.usePeerPidfd && credentials.socket >= 0) {
    int pidfd = -1;
    socklen_t length = sizeof(pidfd);
    if (::getsockopt(credentials.socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &length) == 0 &&
        length == sizeof(pidfd) && pidfd >= 0) {
      lastPinnedByPeerPidfd_ = true;
      // The process that connected; its pid must be the one SO_PEERCRED named.
      if (pidOfPidfd(pidfd) != credentials.pid) {
        ::close(pidfd);
        return -1;
      }
      return pidfd;
    }
    if (errno != ENOPROTOOPT && errno != EINVAL && errno != EOPNOTSUPP) return -1;
  }
  // Older kernels: pin whatever process has the pid now, and make sure it is the one that had it
  // a moment before (the same start time on both sides of pidfd_open).
  auto before = startTime(credentials.pid);
  if (!before) return -1;
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, credentials.pid, 0));
  if (pidfd < 0) return -1;
  if (startTime(credentials.pid) != before) {
    ::close(pidfd);
    return -1;
  }
  return pidfd;
}

std::optional<Admission> BundlePeerVerifier::admit(const PeerCredentials& credentials) {
  if (credentials.pid <= 0) return std::nullopt;
  ProcessPin process(credentials.pid, pin(credentials));
  if (!process.isValid()) return std::nullopt;
  // Foreign code first: it costs no digest.
  if (!isUntampered(credentials.pid)) return std::nullopt;
  auto peer = check(credentials, process.fd());
  // Everything read from /proc/<pid> belongs to the pinned process only if it is still there:
  // a pid is not given to another process before the pinned one has been reaped.
  if (!peer || !process.isAlive()) return std::nullopt;
  return Admission{std::move(*peer), std::move(process)};
}

std::optional<HelperPeer> BundlePeerVerifier::check(const PeerCredentials& credentials, int /*pidfd*/) {
  using namespace bundle_peer_verifier;
  const std::string exeLink = procPath(credentials.pid, "exe");
  auto path = readLink(exeLink);
  // A deleted executable reads as "<path> (deleted)"; such a path names nothing that runs.
  if (!path || !text::isValidUTF8(*path) || path->find('\0') != std::string::npos) return std::nullopt;
  if (lastComponentOf(*path) != options_.executableName) return std::nullopt;
  auto bundle = AppLocation::bundlePath(*path);
  if (!bundle) return std::nullopt;

  // The running image itself, opened through the kernel's link, and the file at its path must be
  // one and the same regular file.
  FileDescriptor image(::open(exeLink.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (image.get() < 0) return std::nullopt;
  struct stat running {};
  struct stat atPath {};
  if (::fstat(image.get(), &running) != 0 || !S_ISREG(running.st_mode) || running.st_nlink == 0)
    return std::nullopt;
  if (::lstat(path->c_str(), &atPath) != 0 || !S_ISREG(atPath.st_mode) || atPath.st_dev != running.st_dev ||
      atPath.st_ino != running.st_ino)
    return std::nullopt;

  auto infoText = readSmallFile(*bundle + "/Contents/Info.json", maxInfoBytes);
  if (!infoText) return std::nullopt;
  auto info = InfoDictionary::parse(*infoText);
  if (!info || info->string("CFBundleIdentifier") != appBundleID_) return std::nullopt;

  // Only a file of a trusted size is read at all.
  if (running.st_size < 0) return std::nullopt;
  auto size = static_cast<std::uint64_t>(running.st_size);
  if (std::none_of(trusted_.begin(), trusted_.end(), [&](const TrustedExecutable& t) { return t.size == size; }))
    return std::nullopt;
  double now = options_.monotonicNow();
  FileStamp stamp = FileStamp::of(running);
  if (budget_.isRefused(stamp, now)) return std::nullopt;
  if (!cache_.contains(running) && !budget_.take(credentials.uid, now)) return std::nullopt;
  auto digest = cache_.digest(image.get(), running);
  if (!digest) return std::nullopt;
  if (std::none_of(trusted_.begin(), trusted_.end(),
                   [&](const TrustedExecutable& t) { return t.size == size && t.sha256 == *digest; })) {
    budget_.refuse(stamp, now);
    return std::nullopt;
  }

  std::string resolved = *bundle;
  if (std::unique_ptr<char, decltype(&std::free)> real(::realpath(bundle->c_str(), nullptr), &std::free); real)
    resolved = real.get();
  return HelperPeer(credentials.uid, std::move(resolved));
}

}  // namespace vossa::helper
