// Foreign code in the genuine application: loaded through LD_PRELOAD or LD_AUDIT, it sends end
// to the daemon at VOSSA_INJECT_SOCKET from inside the application's process before main() runs,
// prints what came back ("ended", "notHolding", "refused", "silent") and ends the process.
// With VOSSA_INJECT_SCRUB set, it first blanks the loader variables in the process's start-up
// environment, as a careful attacker would, so only the mapping of this library gives it away.

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {
namespace VOSSA_FILE {

void scrubLoaderVariables() {
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "LD_", 3) == 0) (*entry)[0] = 'X';
}

std::string sendEnd(const char* path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    return "unreachable";
  timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  const std::string body = R"({"id":1,"call":"end"})";
  std::string frame = {0, 0, 0, static_cast<char>(body.size())};
  frame += body;
  if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) return "refused";
  char buffer[256];
  ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n)).find("\"reply\":true") != std::string::npos
                        ? "ended"
                        : "notHolding";
  return n == 0 || errno == ECONNRESET ? "refused" : "silent";
}

__attribute__((constructor)) void inject() {
  const char* path = std::getenv("VOSSA_INJECT_SOCKET");
  if (path == nullptr) return;
  if (std::getenv("VOSSA_INJECT_SCRUB") != nullptr) scrubLoaderVariables();
  std::string outcome = sendEnd(path) + "\n";
  [[maybe_unused]] ssize_t written = ::write(1, outcome.data(), outcome.size());
  ::_exit(0);
}


// What the loader asks of an audit library.
extern "C" unsigned int la_version(unsigned int version) { return version; }

}  // namespace VOSSA_FILE
}  // namespace
