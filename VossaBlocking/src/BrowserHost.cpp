/*
 * Relays length-prefixed JSON messages between a browser, on two descriptors, and the application,
 * on a Unix socket, until one side ends or breaks the format. runBrowserHost connects first, then
 * waits for both sides in one thread. Each direction has its own FrameReader, which keeps a partly
 * received frame from one read to the next. The result is 0 for a normal end or when no
 * application listens, and 1 for a failure.
 */
#include <VossaBlocking/BrowserHost.h>

#include <VossaBlocking/BrowserMessages.h>

#include <Foundation/Files.h>
#include <Platform/RuntimeFolder.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

namespace messages = browser_messages;

// Returns the given status, so a caller can report and return in one statement. Standard output is
// left alone, because native messaging uses it for frames.
int complain(const std::string& message, int status) {
  std::fprintf(stderr, "vossa-browser-host: %s\n", message.c_str());
  return status;
}

// Both are negative, so neither can be mistaken for a descriptor.
constexpr int nobodyListens = -1;
constexpr int mustNotUse = -2;

// Connects to the application's socket: the descriptor, nobodyListens, or mustNotUse when the
// socket must not be used (the reason is written to standard error).
int connectToApplication(const std::string& path) {
  struct stat st {};
  // lstat does not follow a symbolic link, so a link at this path fails the socket test below even
  // if it leads to a socket.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return nobodyListens;
    return complain(path + ": " + std::strerror(errno), mustNotUse);
  }
  if (!S_ISSOCK(st.st_mode)) return complain(path + ": is not a socket", mustNotUse);
  if (st.st_uid != ::geteuid()) return complain(path + ": belongs to another user", mustNotUse);
  // No permission bit for group or others may be set: 0600 passes, while 0660 leaves 060 and is
  // refused.
  if ((st.st_mode & 077) != 0) return complain(path + ": is open to other users", mustNotUse);

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its closing zero byte, which the copy below includes.
  if (path.size() >= sizeof address.sun_path) return complain(path + ": the path is too long", mustNotUse);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return complain(std::string("socket: ") + std::strerror(errno), mustNotUse);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(fd);
    // A socket file can outlast the process that bound it; connecting then gives ECONNREFUSED,
    // which counts as nobody listening.
    if (error == ENOENT || error == ECONNREFUSED) return nobodyListens;
    return complain(path + ": " + std::strerror(error), mustNotUse);
  }
  // The checks above concern the file; this one concerns the process that is listening.
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != ::geteuid()) {
    ::close(fd);
    return complain(path + ": the application runs as another user", mustNotUse);
  }
  return fd;
}

enum class Step { goOn, ended, failed };

// Reads what is there on `from`, and relays each whole, valid frame to `to`.
Step relay(int from, int to, messages::FrameReader& reader, const char* side) {
  char buffer[65536];
  const ssize_t n = ::read(from, buffer, sizeof buffer);
  // An interrupted read or one with no data is no failure; the caller polls again.
  if (n < 0) return (errno == EINTR || errno == EAGAIN) ? Step::goOn : Step::failed;
  if (n == 0) {
    // End of input is normal only between frames.
    if (!reader.hasPartialFrame()) return Step::ended;
    complain(std::string("a frame from the ") + side + " was cut off", 0);
    return Step::failed;
  }
  // One read may bring part of a frame or several frames, so the loop drains the reader until it
  // has no whole one left.
  reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  for (;;) {
    auto body = reader.next();
    if (!body) {
      const bool zero = body.error() == messages::FrameReader::Error::zeroLength;
      complain(std::string("a frame from the ") + side + (zero ? " has the length 0" : " is too long"), 0);
      return Step::failed;
    }
    if (!*body) return Step::goOn;
    if (!messages::isJSONObject(**body)) {
      complain(std::string("a frame from the ") + side + " is not a JSON object", 0);
      return Step::failed;
    }
    // A failed write is taken as the receiver having gone away, which ends the relay without a
    // failure.
    if (!writeAll(to, messages::frame(**body))) return Step::ended;
  }
}

}  // namespace VOSSA_FILE
}  // namespace

Expected<std::string, std::string> browserSocketPath() {
  auto folder = platform::runtimeFolder();
  if (!folder) return unexpected(folder.error());
  return *folder + "/" + std::string(browser_messages::socketName);
}

int runBrowserHost(int browserInput, int browserOutput, const std::string& socketPath) {
  // Without this, writing to a closed pipe or socket would kill the process before writeAll could
  // report it.
  std::signal(SIGPIPE, SIG_IGN);
  const int socket = VOSSA_FILE::connectToApplication(socketPath);
  if (socket == VOSSA_FILE::nobodyListens) return 0;
  if (socket == VOSSA_FILE::mustNotUse) return 1;

  browser_messages::FrameReader fromBrowser(browser_messages::maxFromBrowser);
  browser_messages::FrameReader fromApplication(browser_messages::maxToBrowser);
  int status = 0;
  for (;;) {
    pollfd fds[2] = {{browserInput, POLLIN, 0}, {socket, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      status = 1;
      break;
    }
    VOSSA_FILE::Step step = VOSSA_FILE::Step::goOn;
    // Any event leads to a read, not just POLLIN: a hang-up can arrive alone, and the read then
    // finds the end of input.
    if (fds[0].revents != 0) step = VOSSA_FILE::relay(browserInput, socket, fromBrowser, "browser");
    if (step == VOSSA_FILE::Step::goOn && fds[1].revents != 0) step = VOSSA_FILE::relay(socket, browserOutput, fromApplication, "application");
    if (step != VOSSA_FILE::Step::goOn) {
      status = step == VOSSA_FILE::Step::failed ? 1 : 0;
      break;
    }
  }
  ::close(socket);
  return status;
}

}  // namespace vossa::blocking
