#pragma once
// A bare client of the hand-over socket, for frames and peers the application itself never makes.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace apptest {

class RawClient {
 public:
  explicit RawClient(const std::string& path) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  // Sends as much of the bytes as the peer takes; false when it stopped taking them.
  bool send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Ends the sending side: the peer reads end of file after what was sent.
  void finish() { ::shutdown(fd_, SHUT_WR); }
  // The answer byte, or none when the peer closed without one (or after 30 s of silence).
  std::optional<char> answer() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 30000) <= 0) return std::nullopt;
    char c = 0;
    return ::recv(fd_, &c, 1, 0) == 1 ? std::optional<char>(c) : std::nullopt;
  }
  // Whether the peer has closed the connection (a read would give end of file or an error).
  bool closedByPeer() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    char c = 0;
    return ::recv(fd_, &c, 1, MSG_DONTWAIT | MSG_PEEK) <= 0;
  }

  // A frame header announcing `size` bytes.
  static std::string header(std::uint32_t size) {
    return {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
            static_cast<char>(size)};
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

}  // namespace apptest
