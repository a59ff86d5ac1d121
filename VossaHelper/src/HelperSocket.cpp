/*
 * Gets the daemon a listening Unix socket, either by taking a descriptor systemd passed or by
 * binding a path itself, and resolves paths through realpath. Either way the socket comes back
 * listening, non-blocking, closed on exec and passing credentials. A passed descriptor that does
 * not fit is skipped, while a failed bind comes back as an error text.
 */
#include "HelperSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

std::string errorText(int error) { return std::string(std::strerror(error)); }

bool setNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace VOSSA_FILE
}  // namespace

bool passCredentials(int fd) {
  int on = 1;
  return ::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) == 0;
}

std::optional<ListeningSocket> activatedSocket() {
  // The argument 1 makes sd_listen_fds unset the activation variables, so child processes do not
  // take them as meant for them. A negative result, its error return, skips the loop.
  int count = sd_listen_fds(1);
  for (int i = 0; i < count; ++i) {
    int fd = SD_LISTEN_FDS_START + i;
    if (sd_is_socket_unix(fd, SOCK_STREAM, 1, nullptr, 0) > 0 && VOSSA_FILE::setNonBlocking(fd) &&
        passCredentials(fd))
      return ListeningSocket{fd, true};
  }
  return std::nullopt;
}

BoundSocket bindSocket(const std::string& folder, const std::string& path) {
  using VOSSA_FILE::errorText;
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  // A path that exactly fills sun_path is refused too, so at least one zero byte from the
  // initializer stays behind it.
  if (path.size() >= sizeof(address.sun_path)) return {std::nullopt, "the socket path is too long"};
  std::memcpy(address.sun_path, path.data(), path.size());

  if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return {std::nullopt, errorText(errno)};
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return {std::nullopt, errorText(errno)};
  if (!S_ISDIR(st.st_mode) || st.st_uid != 0) return {std::nullopt, "its folder is not a directory owned by root"};
  // The umask may have cut the mode given to mkdir, and an existing folder may have any mode, so
  // it is set here.
  if ((st.st_mode & 07777) != 0755 && ::chmod(folder.c_str(), 0755) != 0) return {std::nullopt, errorText(errno)};

  // A socket left by an earlier run is replaced; anything else at the path is not touched.
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());

  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return {std::nullopt, errorText(errno)};
  // Credentials are switched on before listen, so no connection can queue up without the setting.
  if (!passCredentials(fd) ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      ::chmod(path.c_str(), 0666) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    // Saved first, because close may overwrite errno.
    int error = errno;
    ::close(fd);
    return {std::nullopt, errorText(error)};
  }
  return {ListeningSocket{fd, false}, {}};
}

std::string resolvedPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return path;
  return std::string(resolved.get());
}

}  // namespace vossa::helper
