#include "HelperService.h"

#include "PeerIntegrity.h"

#include <VossaHelperCore/ChflagsFileFlags.h>
#include <VossaHelperCore/FileCommitmentStore.h>
#include <VossaHelperCore/LiveOpener.h>
#include <VossaHelperCore/LiveSessionProbe.h>
#include <VossaHelperCore/SystemHelperClock.h>

#include <VossaIdentity.h>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <variant>
#include <vector>

namespace vossa::helper {

namespace {
namespace VOSSA_FILE {

// Bytes read from one connection per wake-up, so one busy client cannot starve the others.
constexpr std::size_t readChunk = 16 * 1024;
// Connections accepted per wake-up of the listener.
constexpr int acceptBatch = 64;

struct Chunk {
  std::size_t size = 0;
  std::optional<pid_t> sender;  // from the chunk's SCM_CREDENTIALS
};

// One recvmsg: bytes from one sender only (the kernel never joins chunks of two senders into one
// read) and that sender's pid. Absent on an error (errno tells).
std::optional<Chunk> receive(int fd, std::vector<char>& buffer) {
  iovec data{buffer.data(), buffer.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))] = {};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof(control);
  ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  if (n < 0) return std::nullopt;
  Chunk chunk{static_cast<std::size_t>(n), std::nullopt};
  if (message.msg_flags & MSG_CTRUNC) return chunk;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len == CMSG_LEN(sizeof(ucred))) {
      ucred credentials{};
      std::memcpy(&credentials, CMSG_DATA(c), sizeof(credentials));
      chunk.sender = credentials.pid;
    }
  }
  return chunk;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Connection -------------------------------------------------------------------------------

HelperConnection::HelperConnection(HelperService& service, int fd, HelperPeer peer, PeerProcess& process)
    : service_(service), fd_(fd), peer_(std::move(peer)), process_(process), lastActive_(service.nextActivity()) {}

HelperConnection::~HelperConnection() {
  watch.cancel();  // the watch ends before its descriptor is closed
  ::close(fd_);
}

bool HelperConnection::readAndServe() {
  std::vector<char> buffer(VOSSA_FILE::readChunk);
  auto chunk = VOSSA_FILE::receive(fd_, buffer);
  if (!chunk) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  if (chunk->size == 0) return false;
  // Only the process that was checked may speak on its connection: not a child that inherited
  // the socket, not a process that sent before the checked one took over its pid.
  if (!chunk->sender || *chunk->sender != process_.process.pid() || !process_.process.isAlive()) return false;
  lastActive_ = service_.nextActivity();
  if (!reader_.append(std::string_view(buffer.data(), chunk->size))) return false;
  while (!broken_) {
    auto body = reader_.next();
    if (!body) break;
    auto request = HelperRequest::parse(*body);
    if (!request) return false;
    // Code injected after the check is looked for again before anything changes.
    if (!std::holds_alternative<HelperRequest::Status>(request->call) &&
        !(isUntampered(process_.process.pid()) && process_.process.isAlive()))
      return false;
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
      busySince_(executor.now()),
      log_(std::string(identity::identifierPrefix), "Helper") {
  admissions_.emplace(executor_, std::move(verifier), pendingAdmissions, pendingAdmissionsPerProcess,
                      [this](int fd, std::optional<Admission> admission) { admit(fd, std::move(admission)); });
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
  admissions_.reset();
  open_.clear();
  processes_.clear();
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
  for (int i = 0; i < VOSSA_FILE::acceptBatch && !exitCode_; ++i) {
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
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials) ||
        !passCredentials(fd)) {
      ::close(fd);
      continue;
    }
    // Checked off the loop; over the queue's bound the connection is closed unchecked.
    admissions_->submit(PeerCredentials{fd, credentials.pid, credentials.uid, credentials.gid});
  }
}

void HelperService::admit(int fd, std::optional<Admission> admission) {
  executor_.assertMainThread();
  // A refused process is closed at once: not counted, not logged.
  if (!admission || exitCode_) {
    ::close(fd);
    return;
  }
  PeerProcess& process = processFor(std::move(admission->process));
  auto connection = std::make_unique<HelperConnection>(*this, fd, std::move(admission->peer), process);
  HelperConnection* raw = connection.get();
  raw->watch = executor_.watchReadable(fd, [this, raw] {
    if (!raw->readAndServe()) closeConnection(raw);
  });
  open_.emplace(raw, std::move(connection));
  process.connections.push_back(raw);
  // The opening step.
  connections_ += 1;
  busySince_ = executor_.now();

  // One process cannot take every descriptor: over a cap, the connection idle longest goes.
  if (process.connections.size() > connectionsPerProcess) closeIdlest(process.connections, raw);
  if (open_.size() > connectionsInAll) {
    std::vector<HelperConnection*> all;
    all.reserve(open_.size());
    for (const auto& entry : open_) all.push_back(entry.first);
    closeIdlest(all, raw);
  }
}

PeerProcess& HelperService::processFor(PinnedProcess pin) {
  pid_t pid = pin.pid();
  if (auto it = processes_.find(pid); it != processes_.end()) {
    // The same process while the one on record lives: its pid has not been handed out again.
    if (it->second->process.isAlive()) return *it->second;
    closeProcess(pid);
  }
  auto record = std::make_unique<PeerProcess>();
  record->process = std::move(pin);
  PeerProcess& process = *record;
  process.exitWatch = executor_.watchReadable(process.process.descriptor(), [this, pid] { closeProcess(pid); });
  processes_.emplace(pid, std::move(record));
  return process;
}

void HelperService::closeIdlest(const std::vector<HelperConnection*>& candidates, const HelperConnection* keep) {
  HelperConnection* idlest = nullptr;
  for (auto* c : candidates)
    if (c != keep && (idlest == nullptr || c->lastActive() < idlest->lastActive())) idlest = c;
  if (idlest != nullptr) closeConnection(idlest);
}

void HelperService::closeProcess(pid_t pid) {
  auto it = processes_.find(pid);
  if (it == processes_.end()) return;
  // Closing the last connection removes the record.
  auto connections = it->second->connections;
  for (auto* c : connections) closeConnection(c);
  processes_.erase(pid);
}

void HelperService::closeConnection(HelperConnection* connection) {
  auto it = open_.find(connection);
  if (it == open_.end()) return;
  PeerProcess& process = connection->process();
  std::erase(process.connections, connection);
  pid_t pid = process.process.pid();
  open_.erase(it);
  if (process.connections.empty()) processes_.erase(pid);
  // The closing step.
  connections_ = connections_ > 0 ? connections_ - 1 : 0;
  busySince_ = executor_.now();
  watchListener();
}

}  // namespace vossa::helper
