#include "SingleInstance.h"

#include <Foundation/JSON.h>
#include <Foundation/PollExecutor.h>

#include <VossaIdentity.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

constexpr std::size_t maxPendingConnections = 8;
constexpr std::size_t headerSize = 4;

std::string errorText(int error) { return std::strerror(error); }

bool fillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Milliseconds left until `deadline` on the loop's clock, at least 0.
int millisecondsUntil(const MainExecutor& loop, TimeInterval deadline) {
  const double left = std::ceil((deadline - loop.now()) * 1000);
  return left > 0 ? static_cast<int>(std::min(left, 60'000.0)) : 0;
}

enum class Delivery { accepted, noListener, refused, silent };

// Connects to the primary's socket, sends the frame and waits for the answer until `deadline` on
// the loop's clock.
Delivery deliver(const std::string& path, const std::string& frame, const MainExecutor& loop, TimeInterval deadline) {
  sockaddr_un address{};
  if (!fillAddress(path, address)) return Delivery::noListener;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Delivery::noListener;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // No socket yet, a stale one, or a backlog that is full: the primary may still come.
    return Delivery::noListener;
  }
  std::size_t sent = 0;
  while (sent < frame.size()) {
    pollfd p{fd, POLLOUT, 0};
    int ready = ::poll(&p, 1, millisecondsUntil(loop, deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Delivery::silent;
    ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return Delivery::refused;
    }
    sent += static_cast<std::size_t>(n);
  }
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, millisecondsUntil(loop, deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return Delivery::silent;
    char answer = 0;
    ssize_t n = ::recv(fd, &answer, 1, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    return n == 1 && answer == handOverAccepted ? Delivery::accepted : Delivery::refused;
  }
}

}  // namespace VOSSA_FILE
}  // namespace

Expected<std::string, std::string> encodeHandOver(const std::vector<std::string>& arguments) {
  auto json = json::encode(arguments, json::DateStrategy::iso8601);
  if (!json) return unexpected("the arguments are not text: " + json.error().message);
  if (json->size() > maxHandOverFrame)
    return unexpected("the arguments are longer than " + std::to_string(maxHandOverFrame / 1024) + " KiB");
  std::string frame(VOSSA_FILE::headerSize, '\0');
  const auto size = static_cast<std::uint32_t>(json->size());
  for (std::size_t i = 0; i < VOSSA_FILE::headerSize; ++i)
    frame[i] = static_cast<char>((size >> (8 * (3 - i))) & 0xff);
  return frame + *json;
}

std::optional<std::vector<std::string>> decodeHandOver(std::string_view json) {
  auto arguments = json::decode<std::vector<std::string>>(json, json::DateStrategy::iso8601);
  if (!arguments) return std::nullopt;
  return std::move(*arguments);
}

// ---- The primary's server ---------------------------------------------------------------------

struct HandOverServer::Peer {
  std::uint64_t serial = 0;  // accept order
  std::string received;
  std::size_t expected = 0;  // the frame's length once the header is in
  WatchHandle watch;
  TimerHandle deadline;
};

HandOverServer::HandOverServer(int listener, MainExecutor& executor, Handler onHandOver)
    : listener_(listener),
      executor_(executor),
      onHandOver_(std::move(onHandOver)),
      logger_(std::string(identity::appBundleID), "Instance") {
  listenWatch_ = executor_.watchReadable(listener_, [this] { accept(); });
}

HandOverServer::~HandOverServer() {
  listenWatch_.cancel();
  for (auto& [fd, peer] : connections_) {
    peer->watch.cancel();
    ::close(fd);
  }
  connections_.clear();
  ::close(listener_);
}

void HandOverServer::accept() {
  // One connection per call, read at once: a launch's frame is usually there already, and it is
  // taken before later connections can push it out. The listener stays readable for the rest.
  int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;  // nothing more waiting (or a connection that went away meanwhile)
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
    logger_.error("Refused a hand-over from another user (%d)", static_cast<std::int64_t>(peer.uid));
    ::close(fd);
    return;
  }
  if (connections_.size() >= VOSSA_FILE::maxPendingConnections) {
    // Full: the oldest connection that has sent nothing makes room, else the oldest of all, so
    // that idle connections cannot keep launches out.
    auto oldest = connections_.end();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
      if (oldest == connections_.end()) {
        oldest = it;
        continue;
      }
      const bool idle = it->second->received.empty();
      const bool oldestIdle = oldest->second->received.empty();
      if ((idle && !oldestIdle) || (idle == oldestIdle && it->second->serial < oldest->second->serial)) oldest = it;
    }
    logger_.error("Dropped a pending hand-over to make room for a new one");
    drop(oldest->first);
  }
  auto entry = std::make_unique<Peer>();
  entry->serial = nextSerial_++;
  entry->watch = executor_.watchReadable(fd, [this, fd] { read(fd); });
  entry->deadline = executor_.oneShot(handOverPatience, 0, [this, fd] {
    if (auto it = connections_.find(fd); it != connections_.end()) it->second->deadline.detach();  // it has fired
    // What arrived meanwhile still counts; only a frame that is still not whole is dropped.
    if (!read(fd)) return;
    logger_.error("Dropped a hand-over that did not arrive within %d ms", static_cast<int>(handOverPatience * 1000));
    drop(fd);
  });
  connections_.emplace(fd, std::move(entry));
  read(fd);  // last: a hand-over's handler may end this server
}

bool HandOverServer::read(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return false;
  Peer& peer = *it->second;
  char buffer[16 * 1024];
  for (;;) {
    // Never more than the frame: what follows it is not read.
    std::size_t want = peer.expected == 0 ? VOSSA_FILE::headerSize - peer.received.size()
                                          : VOSSA_FILE::headerSize + peer.expected - peer.received.size();
    ssize_t n = ::recv(fd, buffer, std::min(want, sizeof buffer), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) {
      drop(fd);  // ended before the frame was complete
      return false;
    }
    peer.received.append(buffer, static_cast<std::size_t>(n));
    if (peer.expected == 0 && peer.received.size() == VOSSA_FILE::headerSize) {
      std::uint32_t size = 0;
      for (std::size_t i = 0; i < VOSSA_FILE::headerSize; ++i)
        size = (size << 8) | static_cast<unsigned char>(peer.received[i]);
      if (size == 0 || size > maxHandOverFrame) {
        logger_.error("Refused a hand-over of %d bytes", static_cast<std::int64_t>(size));
        drop(fd);
        return false;
      }
      peer.expected = size;
    }
    if (peer.expected != 0 && peer.received.size() == VOSSA_FILE::headerSize + peer.expected) break;
  }
  auto arguments = decodeHandOver(std::string_view(peer.received).substr(VOSSA_FILE::headerSize));
  if (!arguments) {
    logger_.error("Refused a hand-over that is not a list of texts");
    drop(fd);
    return false;
  }
  [[maybe_unused]] auto written = ::send(fd, &handOverAccepted, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  drop(fd);
  onHandOver_(std::move(*arguments));  // last: the handler may end this server
  return false;
}

void HandOverServer::drop(int fd) {
  auto it = connections_.find(fd);
  if (it == connections_.end()) return;
  auto peer = std::move(it->second);
  connections_.erase(it);
  peer->watch.cancel();
  peer->deadline.cancel();
  ::close(fd);
}

// ---- The lock ---------------------------------------------------------------------------------

SingleInstance::Settled SingleInstance::settle(const std::string& folder, const std::vector<std::string>& arguments) {
  auto frame = encodeHandOver(arguments);
  std::unique_ptr<SingleInstance> instance(new SingleInstance(folder));
  const std::string silent =
      "Vossa is already running but did not answer within " + std::to_string(static_cast<int>(launchPatience)) + " s.";
  // A primary that is still starting is waited for on a loop of this launch's own: another try
  // every 20 ms until the patience has passed on the loop's clock.
  auto loop = PollExecutor::make();
  if (!loop) return Failed{std::string("cannot wait for the running Vossa: ") + VOSSA_FILE::errorText(errno)};
  const TimeInterval deadline = loop->now() + launchPatience;
  std::optional<Settled> settled;
  // A primary busy with other connections may close this one unanswered: one more try first.
  bool refusedOnce = false;
  TimerHandle retry;
  std::function<void()> attempt = [&] {
    settled = [&]() -> std::optional<Settled> {
      auto locked = instance->tryLock();
      if (!locked) return Failed{locked.error()};
      if (*locked) {
        if (auto listening = instance->listen(); !listening) return Failed{listening.error()};
        return std::move(instance);
      }
      // Another process is the primary: it gets the arguments, or this launch ends with a reason.
      if (!frame) return Failed{"Vossa is already running, and " + frame.error() + "."};
      switch (VOSSA_FILE::deliver(instance->socketPath(), *frame, *loop, deadline)) {
        case VOSSA_FILE::Delivery::accepted: return HandedOver{};
        case VOSSA_FILE::Delivery::refused:
          if (std::exchange(refusedOnce, true)) return Failed{"Vossa is already running and refused this launch's arguments."};
          break;
        case VOSSA_FILE::Delivery::silent: return Failed{silent};
        case VOSSA_FILE::Delivery::noListener: break;
      }
      if (loop->now() >= deadline) return Failed{silent};
      return std::nullopt;
    }();
    if (settled) {
      loop->stop();
    } else {
      retry = loop->oneShot(0.02, 0, attempt);
    }
  };
  attempt();
  if (!settled) loop->run();
  return std::move(*settled);
}

Expected<std::unique_ptr<SingleInstance>, std::string> SingleInstance::holdLock(const std::string& folder) {
  std::unique_ptr<SingleInstance> instance(new SingleInstance(folder));
  auto locked = instance->tryLock();
  if (!locked) return unexpected(locked.error());
  if (!*locked) instance.reset();
  return instance;
}

SingleInstance::~SingleInstance() { giveUp(); }

Expected<bool, std::string> SingleInstance::tryLock() {
  const std::string path = folder_ + "/instance.lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return unexpected("cannot open " + path + ": " + VOSSA_FILE::errorText(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK || error == EINTR) return false;
    return unexpected("cannot lock " + path + ": " + VOSSA_FILE::errorText(error));
  }
  lockFd_ = fd;
  return true;
}

Expected<void, std::string> SingleInstance::listen() {
  const std::string path = socketPath();
  sockaddr_un address{};
  if (!VOSSA_FILE::fillAddress(path, address)) return unexpected("the socket path is too long: " + path);
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return unexpected("cannot make a socket: " + VOSSA_FILE::errorText(errno));
  // Only the lock holder replaces a socket file a primary before it left behind.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    int error = errno;
    ::close(fd);
    return unexpected("cannot remove the old " + path + ": " + VOSSA_FILE::errorText(error));
  }
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
    int error = errno;
    ::close(fd);
    return unexpected("cannot listen on " + path + ": " + VOSSA_FILE::errorText(error));
  }
  listenFd_ = fd;
  return {};
}

void SingleInstance::serve(MainExecutor& executor, HandOverServer::Handler onHandOver) {
  executor_ = &executor;
  handler_ = std::move(onHandOver);
  if (listenFd_ >= 0) {
    server_ = std::make_unique<HandOverServer>(listenFd_, executor, handler_);
    listenFd_ = -1;
  }
}

void SingleInstance::giveUp() {
  if (lockFd_ < 0) return;
  server_.reset();
  if (listenFd_ >= 0) ::close(std::exchange(listenFd_, -1));
  ::unlink(socketPath().c_str());  // still ours: the lock is held until the next line
  ::close(std::exchange(lockFd_, -1));
}

bool SingleInstance::takeBack() {
  if (lockFd_ >= 0) return true;
  auto locked = tryLock();
  if (!locked || !*locked) return false;
  if (!listen()) {
    ::close(std::exchange(lockFd_, -1));
    return false;
  }
  if (executor_) serve(*executor_, handler_);
  return true;
}

}  // namespace vossa::app
