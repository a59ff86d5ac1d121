// The tests' stand-in for the application: the helper's test build trusts exactly this program,
// and the tests place it at <folder>/Applications/Vossa.app/Contents/MacOS/Vossa.
//
//   Vossa relay DAEMON_SOCKET LISTEN_SOCKET   accept on LISTEN_SOCKET and pass each connection
//                                             through a connection of its own to the daemon, so
//                                             tests can talk to the daemon as the application
//   Vossa probe DAEMON_SOCKET [--wait]        connect (after a line on standard input with
//                                             --wait), ask for the status and print "admitted"
//                                             when an answer came, "refused" when the daemon
//                                             closed the connection without one
//   Vossa connect DAEMON_SOCKET               connect, print "connected", and keep the
//                                             connection until standard input closes
//
// Like the application, it makes itself undumpable first, so no debugger of its user can attach.
// Built a second time with VOSSA_OTHER_APP as a program that behaves the same but is not trusted.

#include <VossaHelperCore/ProcessHardening.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

int connectTo(const std::string& path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return -1;
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int listenOn(const std::string& path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return -1;
  std::memcpy(address.sun_path, path.data(), path.size());
  ::unlink(path.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int relay(const std::string& daemon, const std::string& listenPath) {
  int listener = listenOn(listenPath);
  if (listener < 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  std::map<int, int> other;  // each end of a passed-through connection to its partner
  for (;;) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (const auto& [fd, partner] : other) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[0].revents & POLLIN) {
      int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        int upstream = connectTo(daemon);
        if (upstream < 0) {
          ::close(client);
        } else {
          other[client] = upstream;
          other[upstream] = client;
        }
      }
    }
    for (std::size_t i = 1; i < fds.size(); ++i) {
      if (fds[i].revents == 0 || other.count(fds[i].fd) == 0) continue;
      char buffer[65536];
      ssize_t n = ::recv(fds[i].fd, buffer, sizeof(buffer), 0);
      int partner = other[fds[i].fd];
      if (n > 0 && sendAll(partner, buffer, static_cast<std::size_t>(n))) continue;
      if (n < 0 && errno == EINTR) continue;
      // One side ended: so does the other.
      other.erase(fds[i].fd);
      other.erase(partner);
      ::close(fds[i].fd);
      ::close(partner);
    }
  }
}

int probe(const std::string& daemon, bool wait) {
  if (wait) {
    std::string line;
    std::getline(std::cin, line);
  }
  int fd = connectTo(daemon);
  if (fd < 0) {
    std::printf("unreachable\n");
    return 1;
  }
  timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  const std::string body = R"({"id":1,"call":"status"})";
  std::string frame = {0, 0, 0, static_cast<char>(body.size())};
  frame += body;
  sendAll(fd, frame.data(), frame.size());
  char buffer[256];
  ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
  std::printf("%s\n", n > 0 ? "admitted" : n == 0 || errno == ECONNRESET ? "refused" : "silent");
  ::close(fd);
  return 0;
}

int hold(const std::string& daemon) {
  int fd = connectTo(daemon);
  if (fd < 0) return 1;
  std::printf("connected\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  ::close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // As the application does before anything else.
  if (!vossa::helper::makeProcessUndumpable()) return 70;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "relay") return relay(args[1], args[2]);
  if ((args.size() == 2 || (args.size() == 3 && args[2] == "--wait")) && args[0] == "probe")
    return probe(args[1], args.size() == 3);
  if (args.size() == 2 && args[0] == "connect") return hold(args[1]);
#ifdef VOSSA_OTHER_APP
  std::fprintf(stderr, "another program\n");
#endif
  std::fprintf(stderr, "usage: Vossa relay DAEMON LISTEN | probe DAEMON [--wait] | connect DAEMON\n");
  return 64;
}
