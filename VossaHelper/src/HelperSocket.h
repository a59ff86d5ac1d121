#pragma once
// The daemon's listening socket, and paths as the daemon resolves them.

#include <optional>
#include <string>

namespace vossa::helper {

struct ListeningSocket {
  int fd = -1;
  bool activated = false;  // handed over by systemd rather than bound here
};

// Makes each chunk read from `fd` carry the credentials of the process that sent it
// (SO_PASSCRED), bytes sent before an accepted connection was accepted included. Both kinds of
// listener below pass credentials, and so do their accepted connections: a connection queued
// before the listener did takes the setting from neither.
bool passCredentials(int fd);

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

// A path with symbolic links and relative parts resolved; the path itself when realpath fails.
std::string resolvedPath(const std::string& path);

}  // namespace vossa::helper
