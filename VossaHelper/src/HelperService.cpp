#include "HelperService.h"

#include <VossaHelperCore/ChflagsFileFlags.h>
#include <VossaHelperCore/FileCommitmentStore.h>
#include <VossaHelperCore/LiveOpener.h>
#include <VossaHelperCore/LiveSessionProbe.h>
#include <VossaHelperCore/SystemHelperClock.h>

#include <VossaIdentity.h>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace vossa::helper {

namespace helper_service {

// Bytes read from one connection per wake-up, so one busy client cannot starve the others.
constexpr std::size_t readChunk = 16 * 1024;
// Connections accepted per wake-up of the listener.
constexpr int acceptBatch = 64;

}  // namespace helper_service

// ---- Connection -------------------------------------------------------------------------------

HelperConnection::HelperConnection(HelperService& service, int fd, HelperPeer peer)
    : service_(service), fd_(fd), peer_(std::move(peer)) {}

HelperConnection::~HelperConnection() {
  watch.cancel();  // the watch ends before its descriptor is closed
  ::close(fd_);
}

bool HelperConnection::readAndServe() {
  std::vector<char> buffer(helper_service::readChunk);
  ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (n == 0) return false;
  if (!reader_.append(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
  while (!broken_) {
    auto body = reader_.next();
    if (!body) break;
    auto request = HelperRequest::parse(*body);
    if (!request) return false;
    serve(*this, *request, [this](const HelperResponse& response) {
      if (!send(response)) broken_ = true;
    });
  }
  return !broken_ && !reader_.isBroken();
}

bool HelperConnection::send(const HelperResponse& response) {
  auto body = response.body();
  if (!body) return false;
  auto framed = frames::frame(*body);
  if (!framed) return false;
  // A reply goes out whole or the connection ends: a client that leaves its replies unread
  // until the socket's buffer is full is not waited for.
  std::size_t sent = 0;
  while (sent < framed->size()) {
    ssize_t n = ::send(fd_, framed->data() + sent, framed->size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void HelperConnection::beginWithAppPath(const std::string& appPath, Date until, Date started,
                                        std::function<void(bool)> reply) {
  reply(service_.engine().begin(resolvedPath(appPath), until, started, peer_));
}

void HelperConnection::heartbeatWithSessionEnding(bool sessionEnding, std::function<void(bool)> reply) {
  reply(service_.engine().heartbeat(sessionEnding, peer_));
}

void HelperConnection::endWithReply(std::function<void(bool)> reply) { reply(service_.engine().end(peer_)); }

void HelperConnection::statusWithReply(std::function<void(const HelperStatus&)> reply) {
  reply(service_.engine().status(peer_));
}

// ---- Service ----------------------------------------------------------------------------------

HelperService::HelperService(HelperIdentity identity, PollExecutor& executor, std::string helperExecutable,
                             std::unique_ptr<PeerVerifier> verifier)
    : identity_(std::move(identity)),
      executor_(executor),
      engine_(std::make_unique<SystemHelperClock>(),
              std::make_unique<ChflagsFileFlags>(ChflagsFileFlags::systemImmutable),
              std::make_unique<FileCommitmentStore>(identity_.stateFolder()), std::make_unique<LiveSessionProbe>(),
              std::make_unique<LiveOpener>(std::move(helperExecutable))),
      verifier_(std::move(verifier)),
      busySince_(executor.now()),
      log_(std::string(identity::identifierPrefix), "Helper") {
  listener_ = activatedSocket();
  if (!listener_) {
    std::string path = helperSocketPath(identity_);
    auto bound = bindSocket(helperSocketFolder(identity_), path);
    listener_ = bound.socket;
    // Without a socket the daemon still keeps a held commitment; it ends when idle.
    if (!listener_) log_.error("Couldn't listen on %{public}s: %{public}s", path, bound.error);
  }
}

HelperService::~HelperService() {
  open_.clear();
  listenerWatch_.cancel();
  if (listener_) ::close(listener_->fd);
}

void HelperService::start() {
  executor_.assertMainThread();
  engine_.startup();
  watchListener();
  // SIGTERM is blocked and read through the loop, so it no longer ends the process by itself.
  terminate_ = executor_.watchSignal(SIGTERM, [this] { exitWith(engine_.terminate()); });
  timer_ = executor_.repeating(HelperEngine::Timing::tick, tickLeeway, [this] { tick(); });
}

void HelperService::tick() {
  executor_.assertMainThread();
  engine_.tick();
  if (engine_.isIdle() && connections_ <= 0) {
    if (executor_.now() - busySince_ < idleExitAfter) {
      watchListener();  // after running out of descriptors
      return;
    }
    exitWith(0);
    return;
  }
  busySince_ = executor_.now();
  watchListener();
}

void HelperService::exitWith(int code) {
  if (exitCode_) return;
  exitCode_ = code;
  timer_.cancel();
  executor_.stop();
}

void HelperService::watchListener() {
  if (!listener_ || listenerWatch_.isActive() || exitCode_) return;
  listenerWatch_ = executor_.watchReadable(listener_->fd, [this] { acceptConnections(); });
}

void HelperService::acceptConnections() {
  executor_.assertMainThread();
  for (int i = 0; i < helper_service::acceptBatch && !exitCode_; ++i) {
    int fd = ::accept4(listener_->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // Out of descriptors or memory: stop listening until a connection closes or the next
        // tick, instead of waking up for the same pending connection again and again.
        listenerWatch_.cancel();
      }
      return;
    }
    ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials)) {
      ::close(fd);
      continue;
    }
    // A refused process is closed at once: not counted, not logged.
    auto peer = verifier_->admit(PeerCredentials{fd, credentials.pid, credentials.uid, credentials.gid});
    if (!peer) {
      ::close(fd);
      continue;
    }
    auto connection = std::make_unique<HelperConnection>(*this, fd, std::move(*peer));
    HelperConnection* raw = connection.get();
    raw->watch = executor_.watchReadable(fd, [this, raw] {
      if (!raw->readAndServe()) closeConnection(raw);
    });
    open_.emplace(raw, std::move(connection));
    // The opening step.
    connections_ += 1;
    busySince_ = executor_.now();
  }
}

void HelperService::closeConnection(HelperConnection* connection) {
  auto it = open_.find(connection);
  if (it == open_.end()) return;
  open_.erase(it);
  // The closing step.
  connections_ = connections_ > 0 ? connections_ - 1 : 0;
  busySince_ = executor_.now();
  watchListener();
}

}  // namespace vossa::helper
