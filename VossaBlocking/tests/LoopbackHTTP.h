#pragma once
// A plain HTTP client for tests of the loopback tab-page server: blocking sockets to
// 127.0.0.1, whole answers read until the server closes the connection.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace loopback_http {

using namespace std::chrono_literals;

// Generous: these tests wait for real threads and sockets, never bound how fast they are.
inline constexpr auto patience = 30s;

// A blocking client socket connected to 127.0.0.1:port, with a receive buffer of the given size
// (0: the system's); -1 with errno when refused.
inline int connectTo(std::uint16_t port, int receiveBuffer = 0) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  timeval timeout{static_cast<time_t>(patience.count()), 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

inline void sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;  // the server may close a connection it gives up on
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Everything the server sends until it ends the connection (a reset ends it too).
inline std::string receiveAll(int fd) {
  std::string out;
  char buffer[65536];
  while (true) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return out;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

// Sends the pieces with a pause between them, then reads the whole answer.
inline std::string exchange(std::uint16_t port, const std::vector<std::string>& pieces) {
  int fd = connectTo(port);
  if (fd < 0) return "connect failed";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(50ms);
    sendAll(fd, pieces[i]);
  }
  std::string answer = receiveAll(fd);
  ::close(fd);
  return answer;
}

}  // namespace loopback_http
