#pragma once
// The daemon's listening socket and what it learns about a connected process.

#include <VossaHelperCore/HelperPeer.h>
#include <VossaHelperCore/PeerVerifier.h>

#include <optional>
#include <string>

namespace vossa::helper {

struct ListeningSocket {
  int fd = -1;
  bool activated = false;  // handed over by systemd rather than bound here
};

// The socket systemd passed in (socket activation): the first passed descriptor that is a
// listening Unix stream socket. Absent when nothing was passed.
std::optional<ListeningSocket> activatedSocket();

// Binds and listens on `path`, making its folder (root, mode 755) when missing. Refuses a folder
// that is not a real directory owned by root and closed to writing by others, and replaces only a
// stale socket at the path. The error text on failure.
struct BoundSocket {
  std::optional<ListeningSocket> socket;
  std::string error;
};
BoundSocket bindSocket(const std::string& folder, const std::string& path);

// The peer of a connection: the effective user, and the bundle holding the process's executable
// (read from /proc/<pid>/exe, at most 4096 bytes, UTF-8), resolved with realpath (unresolved when
// that fails). No executable path or no bundle: no bundle path.
HelperPeer peerOf(const PeerCredentials& credentials);

// The executable path read from /proc/<pid>/exe; absent when unreadable, truncated or not UTF-8.
std::optional<std::string> executablePath(pid_t pid);

// A path with symbolic links and relative parts resolved; the path itself when realpath fails.
std::string resolvedPath(const std::string& path);

}  // namespace vossa::helper
