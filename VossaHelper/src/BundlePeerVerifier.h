#pragma once
// The daemon's check of every connecting process, standing in for the platform's code-signing
// requirement: only the application itself may talk to the helper.
//
// A process is admitted when all of these hold:
// - it is pinned with a pidfd (SO_PEERPIDFD where the kernel has it; otherwise pidfd_open right
//   after SO_PEERCRED, with the process's start time read before and after, so the pid is known to
//   name one process throughout), and it is still alive when the check ends;
// - its executable, read from /proc/<pid>/exe (symbolic links resolved by the kernel), is
//   <bundle>.app/Contents/MacOS/<executableName>, a regular file that still exists at that path
//   (same device and inode as the running image, not deleted);
// - <bundle>.app/Contents/Info.json is a JSON object whose "CFBundleIdentifier" is the expected
//   application bundle identifier;
// - it runs no foreign code: no tracer, no loader variable, no code mapped from files other than
//   its executable and the system's libraries (PeerIntegrity.h);
// - the running image's size and SHA-256 digest are those of one trusted executable. A digest not
//   in the cache is made only within the user's DigestBudget, and never for a file identity
//   refused a short while ago.
// The admitted peer is the process's effective user and its bundle (resolved with realpath).

#include "DigestBudget.h"
#include "ExecutableDigest.h"

#include <VossaHelperCore/HelperPeer.h>
#include <VossaHelperCore/PeerVerifier.h>
#include <VossaHelperCore/PinnedProcess.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vossa::helper {

class BundlePeerVerifier final : public PeerVerifier {
 public:
  struct Options {
    std::string executableName = "Vossa";
    // Ask the kernel for the peer's pidfd; false always takes the pidfd_open path.
    bool usePeerPidfd = true;
    // The wall clock of the digest cache (tests settle files with it).
    std::function<timespec()> now;
    // Seconds of a monotonic clock, for the digest budget.
    std::function<double()> monotonicNow;
  };

  BundlePeerVerifier(std::string appBundleID, std::vector<TrustedExecutable> trusted);
  BundlePeerVerifier(std::string appBundleID, std::vector<TrustedExecutable> trusted, Options options);

  std::optional<Admission> admit(const PeerCredentials& credentials) override;

  const ExecutableDigestCache& cache() const { return cache_; }
  // How the last admitted or refused process was pinned: true for SO_PEERPIDFD.
  bool lastPinnedByPeerPidfd() const { return lastPinnedByPeerPidfd_; }

 private:
  std::optional<HelperPeer> check(const PeerCredentials& credentials, const PinnedProcess& process);
  std::optional<PinnedProcess> pin(const PeerCredentials& credentials);

  std::string appBundleID_;
  std::vector<TrustedExecutable> trusted_;
  Options options_;
  ExecutableDigestCache cache_;
  DigestBudget budget_;
  bool lastPinnedByPeerPidfd_ = false;
};

}  // namespace vossa::helper
