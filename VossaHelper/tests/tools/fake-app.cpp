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
//   Vossa end DAEMON_SOCKET                   send end; print "ended", "notHolding" or "refused"
//   Vossa hoard DAEMON_SOCKET N CAP           open N connections; once at most CAP are left
//                                             open, print how many of those answer a status
//                                             request
//   Vossa borrow DAEMON_SOCKET GENUINE [GO]   the connect-fork-exec borrower (borrow() below)
//   Vossa flood DAEMON_SOCKET SECONDS         connect and close in a tight loop
//   Vossa time DAEMON_SOCKET N                time N heartbeat replies (median and worst)
//
// Like the application, it makes itself undumpable first, so no debugger of its user can attach.
// Built a second time with VOSSA_OTHER_APP as a program that behaves the same but is not trusted.

#include <VossaHelperCore/ProcessHardening.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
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

// Sends one request frame on `fd` and waits (5 s at most) for the reply: "ended" for a true
// reply to end, "notHolding" for false, "answered" for any other reply, "refused" when the
// daemon closed the connection without one, "silent" otherwise.
std::string ask(int fd, const std::string& body) {
  timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  std::string frame = {0, 0, 0, static_cast<char>(body.size())};
  frame += body;
  sendAll(fd, frame.data(), frame.size());
  char buffer[256];
  ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
  if (n > 0) {
    std::string reply(buffer, static_cast<std::size_t>(n));
    if (reply.find("\"reply\":true") != std::string::npos) return "ended";
    if (reply.find("\"reply\":false") != std::string::npos) return "notHolding";
    return "answered";
  }
  return n == 0 || errno == ECONNRESET ? "refused" : "silent";
}

const std::string endRequest = R"({"id":1,"call":"end"})";
const std::string statusRequest = R"({"id":1,"call":"status"})";

int sendEnd(const std::string& daemon) {
  int fd = connectTo(daemon);
  std::printf("%s\n", fd < 0 ? "unreachable" : ask(fd, endRequest).c_str());
  return 0;
}

// Opens `count` connections one after another; once at most `cap` of them are still open, asks
// on each of those for the status and prints how many were answered.
int hoard(const std::string& daemon, int count, int cap) {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) {
    int fd = connectTo(daemon);
    if (fd < 0) break;
    fds.push_back(fd);
  }
  // The daemon still checks some of them: wait (30 s at most) until no more than `cap` are open,
  // those it has closed showing as hung up.
  std::vector<int> open;
  for (int round = 0; round < 300; ++round) {
    std::vector<pollfd> entries;
    for (int fd : fds) entries.push_back({fd, POLLIN | POLLRDHUP, 0});
    ::poll(entries.data(), entries.size(), 0);
    open.clear();
    for (const auto& e : entries)
      if (e.revents == 0) open.push_back(e.fd);
    if (open.size() <= static_cast<std::size_t>(cap)) break;
    ::usleep(100000);
  }
  int answered = 0;
  for (int fd : open)
    if (ask(fd, statusRequest) == "answered") ++answered;
  std::printf("%d\n", answered);
  return 0;
}

// The borrower: connects without close-on-exec and forks. The parent becomes the genuine
// application (`genuine connect DAEMON`); the child waits until it has, and until `go` exists
// when given, then sends end on the inherited connection and prints what came back.
int borrow(const std::string& daemon, const std::string& genuine, const std::string& go) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, daemon.data(), std::min(daemon.size(), sizeof(address.sun_path) - 1));
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return 1;
  pid_t parent = ::getpid();
  pid_t child = ::fork();
  if (child < 0) return 1;
  if (child > 0) {
    ::execl(genuine.c_str(), genuine.c_str(), "connect", daemon.c_str(), nullptr);
    return 127;
  }
  std::string exe = "/proc/" + std::to_string(parent) + "/exe";
  char self[4096] = {};
  ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  for (int i = 0; i < 1000; ++i) {
    char now[4096] = {};
    if (::readlink(exe.c_str(), now, sizeof(now) - 1) > 0 && std::string(now) != self &&
        (go.empty() || ::access(go.c_str(), F_OK) == 0))
      break;
    ::usleep(5000);
  }
  std::printf("%s\n", ask(fd, endRequest).c_str());
  std::fflush(stdout);
  ::_exit(0);
}

// Connects, asks for the status and closes, again and again for `seconds`; prints how many
// times it connected.
int flood(const std::string& daemon, double seconds) {
  auto start = std::chrono::steady_clock::now();
  long connections = 0;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    int fd = connectTo(daemon);
    if (fd < 0) continue;
    ++connections;
    std::string frame = {0, 0, 0, static_cast<char>(statusRequest.size())};
    frame += statusRequest;
    sendAll(fd, frame.data(), frame.size());
    ::close(fd);
  }
  std::printf("%ld\n", connections);
  return 0;
}

// Sends `count` heartbeats (at least 2) on one connection, one every 100 ms, and prints the time
// to the first reply, and the median and the worst of the others, in milliseconds (or "refused").
int timeReplies(const std::string& daemon, int count) {
  int fd = connectTo(daemon);
  if (fd < 0) return 1;
  const std::string heartbeat = R"({"id":1,"call":"heartbeat","sessionEnding":false})";
  std::vector<double> times;
  for (int i = 0; i < count; ++i) {
    auto start = std::chrono::steady_clock::now();
    std::string outcome = ask(fd, heartbeat);
    if (outcome == "refused" || outcome == "silent") {
      std::printf("%s after %d\n", outcome.c_str(), i);
      return 1;
    }
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    ::usleep(100000);
  }
  // The first reply waited for the connection's check as well.
  double first = times.front();
  times.erase(times.begin());
  std::sort(times.begin(), times.end());
  std::printf("first %.2f ms; then median %.2f ms, worst %.2f ms over %zu replies\n", first, times[times.size() / 2],
              times.back(), times.size());
  return 0;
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
  if (args.size() == 2 && args[0] == "end") return sendEnd(args[1]);
  if (args.size() == 3 && args[0] == "flood") return flood(args[1], std::atof(args[2].c_str()));
  if (args.size() == 3 && args[0] == "time") return timeReplies(args[1], std::atoi(args[2].c_str()));
  if (args.size() == 4 && args[0] == "hoard")
    return hoard(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()));
  if ((args.size() == 3 || args.size() == 4) && args[0] == "borrow")
    return borrow(args[1], args[2], args.size() == 4 ? args[3] : std::string());
#ifdef VOSSA_OTHER_APP
  std::fprintf(stderr, "another program\n");
#endif
  std::fprintf(stderr,
               "usage: Vossa relay DAEMON LISTEN | probe DAEMON [--wait] | connect DAEMON | end DAEMON |\n"
               "       hoard DAEMON N CAP | borrow DAEMON GENUINE [GO] |\n"
               "       flood DAEMON SECONDS | time DAEMON N\n");
  return 64;
}
