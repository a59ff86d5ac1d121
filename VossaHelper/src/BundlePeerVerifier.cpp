#include "BundlePeerVerifier.h"

#include "PeerIntegrity.h"

#include <Foundation/Date.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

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

std::string lastComponentOf(std::string_view path) {
  auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace VOSSA_FILE
}  // namespace

BundlePeerVerifier::BundlePeerVerifier(std::string appBundleID, std::vector<TrustedExecutable> trusted)
    : BundlePeerVerifier(std::move(appBundleID), std::move(trusted), Options{}) {}

BundlePeerVerifier::BundlePeerVerifier(std::string appBundleID, std::vector<TrustedExecutable> trusted,
                                       Options options)
    : appBundleID_(std::move(appBundleID)),
      trusted_(std::move(trusted)),
      options_(std::move(options)),
      cache_(options_.now) {
  if (!options_.monotonicNow) options_.monotonicNow = continuousTime;
}

std::optional<PinnedProcess> BundlePeerVerifier::pin(const PeerCredentials& credentials) {
  lastPinnedByPeerPidfd_ = false;
  if (options_.usePeerPidfd && credentials.socket >= 0) {
    int pidfd = -1;
    socklen_t length = sizeof(pidfd);
    if (::getsockopt(credentials.socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &length) == 0 &&
        length == sizeof(pidfd) && pidfd >= 0) {
      lastPinnedByPeerPidfd_ = true;
      // The process that connected; its pid must be the one SO_PEERCRED named.
      return PinnedProcess::adopt(pidfd, credentials.pid);
    }
    if (errno != ENOPROTOOPT && errno != EINVAL && errno != EOPNOTSUPP) return std::nullopt;
  }
  // Older kernels: pin whatever process has the pid now, made sure to be the one that had it a
  // moment before.
  return PinnedProcess::open(credentials.pid);
}

std::optional<Admission> BundlePeerVerifier::admit(const PeerCredentials& credentials) {
  if (credentials.pid <= 0) return std::nullopt;
  auto process = pin(credentials);
  if (!process) return std::nullopt;
  // Foreign code first: it costs no digest.
  if (!isUntampered(credentials.pid)) return std::nullopt;
  auto peer = check(credentials, *process);
  // Everything read from /proc/<pid> belongs to the pinned process only if it is still there:
  // a pid is not given to another process before the pinned one has been reaped.
  if (!peer || !process->isAlive()) return std::nullopt;
  return Admission{std::move(*peer), std::move(*process)};
}

std::optional<HelperPeer> BundlePeerVerifier::check(const PeerCredentials& credentials, const PinnedProcess& process) {
  using namespace VOSSA_FILE;
  const std::string exeLink = process.procPath("exe");
  auto located = bundleOf(process);
  // A deleted executable names nothing that runs.
  if (!located || located->markedDeleted) return std::nullopt;
  if (lastComponentOf(located->executable) != options_.executableName) return std::nullopt;
  const std::string& path = located->executable;
  const std::string& bundle = located->bundle;

  // The running image itself, opened through the kernel's link, and the file at its path must be
  // one and the same regular file.
  FileDescriptor image(::open(exeLink.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (image.get() < 0) return std::nullopt;
  struct stat running {};
  struct stat atPath {};
  if (::fstat(image.get(), &running) != 0 || !S_ISREG(running.st_mode) || running.st_nlink == 0)
    return std::nullopt;
  if (::lstat(path.c_str(), &atPath) != 0 || !S_ISREG(atPath.st_mode) || atPath.st_dev != running.st_dev ||
      atPath.st_ino != running.st_ino)
    return std::nullopt;

  if (bundleIdentifierOf(bundle) != appBundleID_) return std::nullopt;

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

  std::string resolved = bundle;
  if (std::unique_ptr<char, decltype(&std::free)> real(::realpath(bundle.c_str(), nullptr), &std::free); real)
    resolved = real.get();
  return HelperPeer(credentials.uid, std::move(resolved));
}

}  // namespace vossa::helper
