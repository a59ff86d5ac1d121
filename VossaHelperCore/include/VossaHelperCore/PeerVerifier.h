#pragma once
// The daemon's one question about every new connection: may this process talk to the helper?
//
// The daemon asks before it counts or serves a connection; a refused connection is closed at once,
// counted nowhere and logged nowhere.

#include <VossaHelperCore/HelperPeer.h>
#include <VossaHelperCore/PinnedProcess.h>

#include <sys/types.h>

#include <optional>

namespace vossa::helper {

// What the kernel reports about the process at the other end of an accepted connection
// (SO_PEERCRED: the credentials at the time it connected).
struct PeerCredentials {
  int socket = -1;  // the accepted connection; stays the daemon's
  pid_t pid = 0;
  uid_t uid = 0;  // effective user
  gid_t gid = 0;
};

// An admitted process: the peer its connection serves (its effective user and the bundle that
// holds its executable) and the process itself, pinned while it was checked.
struct Admission {
  HelperPeer peer;
  PinnedProcess process;
};

class PeerVerifier {
 public:
  virtual ~PeerVerifier() = default;
  // Absent: refused. Called on one thread at a time, which need not be the main thread.
  virtual std::optional<Admission> admit(const PeerCredentials& credentials) = 0;
};

}  // namespace vossa::helper
