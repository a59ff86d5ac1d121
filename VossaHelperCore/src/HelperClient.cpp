/*
 * Carries the application's calls to the helper daemon over one Unix socket, opened when first
 * needed and reused until it is dropped. Asynchronous calls are sent and then kept in pending_
 * with a timer, while blocking calls register a waiter and sleep on a condition variable. A reader
 * thread per connection matches replies by request id: a registered waiter gets its reply
 * directly, other replies are posted to the main thread, where received() and resolve() finish the
 * call. When the reader stops, it releases the waiters and posts linkEnded(), which answers that
 * link's open calls as silent.
 */
#include <VossaHelperCore/HelperClient.h>

#include <VossaHelperCore/VossaHelperXPC.h>

#include <Foundation/InfoDictionary.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vossa::helper {

// What the reader thread and the main thread share about one connection.
struct HelperClient::LinkState {
  // A waiter that is done but has no response means that the connection ended before the reply
  // came.
  struct Waiter {
    std::optional<HelperResponse> response;
    bool done = false;
  };

  int fd = -1;
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;                                      // the reader has stopped
  std::map<std::uint64_t, std::shared_ptr<Waiter>> waiters;  // blocking calls, by request id

  explicit LinkState(int fd) : fd(fd) {}
  // The reader and the pending calls share this state, so the descriptor is closed only after the
  // last of them lets go; its number cannot be reused while recv still runs on it.
  ~LinkState() {
    if (fd >= 0) ::close(fd);
  }
};

// One open connection: its shared state and the thread that reads its replies. Destroying it
// shuts the socket down, which ends the reader, and waits for the reader.
struct HelperClient::Link {
  std::shared_ptr<LinkState> state;
  std::thread reader;

  ~Link() {
    ::shutdown(state->fd, SHUT_RDWR);
    // The reader locks the state's mutex on its way out, so whoever destroys a Link must not hold
    // that mutex.
    if (reader.joinable()) reader.join();
  }
};

namespace {
namespace VOSSA_FILE {

// The folder part of a socket path ("/" for "/x"); empty when there is none.
std::string folderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Only root can have made the socket in it: a real directory owned by root that nobody else
// may write to.
bool isRootOwnedFolder(const std::string& folder) {
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link to a root-owned folder fails the directory
  // test below.
  if (folder.empty() || ::lstat(folder.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A connected socket to a server that runs as root; -1 otherwise.
int connectToRoot(const std::string& path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  // The size test keeps room for the closing zero, which the zeroed structure supplies: with the
  // 108 bytes of sun_path on Linux, the longest path is 107 bytes.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return -1;
  std::memcpy(address.sun_path, path.data(), path.size());

  // Non-blocking while connecting: a full backlog fails at once instead of stalling the caller.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  ucred credentials {};
  socklen_t length = sizeof(credentials);
  // The kernel supplies these credentials, not the peer. They are checked before any request is
  // sent, so a server of another user never sees one.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials) ||
      credentials.uid != 0) {
    ::close(fd);
    return -1;
  }
  // The reader blocks in recv; sends never block (MSG_DONTWAIT).
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends one whole frame without blocking; false when it could not go out complete (a half-sent
// frame leaves the stream unusable, so the caller drops the connection).
bool sendFrame(int fd, const std::string& requestBody) {
  auto framed = frames::frame(requestBody);
  if (!framed) return false;
  std::size_t sent = 0;
  while (sent < framed->size()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
    // process. A full send buffer also counts as failure, because waiting would stall the main
    // thread.
    ssize_t n = ::send(fd, framed->data() + sent, framed->size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::chrono::nanoseconds waitDuration(TimeInterval seconds) {
  // Written as a negation so that NaN also gives 0. The cap of 86400 seconds keeps the product at
  // 8.64e13, well inside 64 bits; 0.25 gives 250000000 ns.
  if (!(seconds > 0)) return std::chrono::nanoseconds(0);
  if (seconds > 86400) seconds = 86400;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
}

}  // namespace VOSSA_FILE
}  // namespace

HelperClient::HelperClient(HelperIdentity identity, TimeInterval timeout, MainExecutor& executor,
                           std::string socketPath)
    : identity_(std::move(identity)),
      timeout_(timeout),
      executor_(executor),
      socketPath_(socketPath.empty() ? helperSocketPath(identity_) : std::move(socketPath)) {}

// Calls still open are discarded without running their completions.
HelperClient::~HelperClient() {
  // Cancel the timers before the connection's reader is stopped and joined.
  pending_.clear();
  link_.reset();
}

std::unique_ptr<HelperClient> HelperClient::forThisApp(MainExecutor& executor) {
  InfoDictionary info = InfoDictionary::main();
  auto identity = HelperIdentity::app(info, info.string("CFBundleIdentifier"));
  if (!identity) return nullptr;
  return std::make_unique<HelperClient>(*identity, defaultTimeout, executor);
}

// ---- Connection -------------------------------------------------------------------------------

std::shared_ptr<HelperClient::LinkState> HelperClient::ensureLink() {
  // The link may belong to a reader that has just stopped, until linkEnded() runs on the main
  // thread. An asynchronous call made in that gap is answered by linkEnded(); a blocking one
  // notices the ended flag.
  if (link_) return link_->state;
  if (!VOSSA_FILE::isRootOwnedFolder(VOSSA_FILE::folderOf(socketPath_))) return nullptr;
  int fd = VOSSA_FILE::connectToRoot(socketPath_);
  if (fd < 0) return nullptr;

  auto state = std::make_shared<LinkState>(fd);
  auto link = std::make_unique<Link>();
  link->state = state;
  // Made here, on the main thread: the reader thread hands its news to the client only while the
  // client lives.
  auto received = guarded(token_, [this](const std::shared_ptr<LinkState>& from, std::uint64_t id,
                                         std::optional<bool> value) { this->received(from, id, value); });
  auto ended = guarded(token_, [this](const std::shared_ptr<LinkState>& from) { linkEnded(from); });
  link->reader = std::thread([state, &executor = executor_, received, ended] {
    frames::FrameReader reader;
    std::vector<char> buffer(16 * 1024);
    bool open = true;
    while (open) {
      ssize_t n = ::recv(state->fd, buffer.data(), buffer.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      // The sign is tested before the cast, since a negative count would turn into a huge length.
      // A result of 0 means that the peer closed or that ~Link shut the socket down.
      if (n <= 0 || !reader.append(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) break;
      while (auto body = reader.next()) {
        auto response = HelperResponse::parse(*body);
        if (!response) {
          open = false;
          break;
        }
        // Waiters are registered before their request is sent, so a reply that belongs to a
        // blocking call finds its waiter here however fast it arrives.
        std::unique_lock lock(state->mutex);
        auto waiter = state->waiters.find(response->id);
        if (waiter != state->waiters.end()) {
          waiter->second->response = *response;
          waiter->second->done = true;
          state->waiters.erase(waiter);
          lock.unlock();
          state->changed.notify_all();
          continue;
        }
        lock.unlock();
        // Stays empty for a status reply, which received() then reports as silent.
        std::optional<bool> value;
        if (const bool* b = std::get_if<bool>(&response->result)) value = *b;
        executor.post([received, state, id = response->id, value]() mutable { received(state, id, value); });
      }
      if (reader.isBroken()) break;
    }
    {
      std::lock_guard lock(state->mutex);
      state->ended = true;
      // Wakes the blocked callers at once with no response, rather than letting them sleep through
      // their whole wait.
      for (auto& [id, waiter] : state->waiters) waiter->done = true;
      state->waiters.clear();
    }
    state->changed.notify_all();
    // Posted rather than called: linkEnded() may destroy the Link, which joins this thread, and a
    // thread cannot join itself.
    executor.post([ended, state]() mutable { ended(state); });
  });
  link_ = std::move(link);
  return state;
}

// link_ is empty at once, so the next call opens a fresh connection even before the old link's
// calls have been answered.
void HelperClient::dropLink() {
  // The reader sees the shutdown, reports the end (open calls become silent) and is joined.
  auto link = std::move(link_);
}

void HelperClient::close() {
  executor_.assertMainThread();
  dropLink();
}

void HelperClient::linkEnded(const std::shared_ptr<LinkState>& link) {
  // The comparison matters when a new connection has replaced the old one: the late end of the old
  // link must not drop the new one.
  if (link_ && link_->state == link) dropLink();
  // The ids are collected first because resolve() erases from pending_ and runs completions, which
  // may start further calls; either would disturb a loop over the map.
  std::vector<std::uint64_t> open;
  for (const auto& [id, pending] : pending_)
    if (pending.link == link) open.push_back(id);
  for (auto id : open) resolve(id, HelperReply::silent);
}

// ---- Asynchronous calls -----------------------------------------------------------------------

void HelperClient::begin(const std::string& appPath, Date until, Date started, Completion completion) {
  // Asynchronous and blocking calls draw from the same counter, so a reply's id cannot fit both a
  // waiter and a pending call.
  std::uint64_t id = nextID_++;
  auto body = HelperRequest{id, HelperRequest::Begin{appPath, until, started}}.body();
  // A request that cannot be written, such as one with a non-finite date, becomes an empty body,
  // which call() answers as silent without connecting.
  call(Kind::begin, body.value_or(std::string()), id, std::move(completion));
}

void HelperClient::heartbeat(bool sessionEnding, Completion completion) {
  std::uint64_t id = nextID_++;
  auto body = HelperRequest{id, HelperRequest::Heartbeat{sessionEnding}}.body();
  call(Kind::heartbeat, body.value_or(std::string()), id, std::move(completion));
}

void HelperClient::end(Completion completion) {
  std::uint64_t id = nextID_++;
  auto body = HelperRequest{id, HelperRequest::End{}}.body();
  call(Kind::end, body.value_or(std::string()), id, std::move(completion));
}

void HelperClient::call(Kind kind, std::string requestBody, std::uint64_t id, Completion completion) {
  executor_.assertMainThread();
  auto link = requestBody.empty() ? nullptr : ensureLink();
  // A failed send costs the other open calls their connection too; they end as silent once the
  // reader has reported its end.
  if (link && !VOSSA_FILE::sendFrame(link->fd, requestBody)) {
    dropLink();
    link = nullptr;
  }
  if (!link) {
    if (kind == Kind::end) dropLink();
    // Posted, so the completion does not run inside the caller's own call to begin(), heartbeat()
    // or end().
    postSilent(std::move(completion));
    return;
  }
  Pending pending{kind, std::move(completion), {}, link};
  // Reply, timeout and end of the link all lead to resolve(), and whichever comes first wins.
  pending.timer = executor_.oneShot(timeout_, 0.05, [this, id] { resolve(id, HelperReply::silent); });
  // Recording the call after sending loses no reply: received() runs on the main thread, which is
  // still busy here.
  pending_.emplace(id, std::move(pending));
}

void HelperClient::received(const std::shared_ptr<LinkState>& link, std::uint64_t id, std::optional<bool> value) {
  auto it = pending_.find(id);
  if (it == pending_.end() || it->second.link != link) return;  // late or unknown: dropped
  HelperReply reply = HelperReply::silent;
  if (value) {
    // For an end call either Boolean means notHolding; only begin and heartbeat look at its value.
    if (it->second.kind == Kind::end)
      reply = HelperReply::notHolding;
    else
      reply = *value ? HelperReply::holding : HelperReply::notHolding;
  }
  resolve(id, reply);
}

void HelperClient::resolve(std::uint64_t id, HelperReply reply) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;  // already answered
  // Taken out of the map before the completion runs, so the completion runs at most once and may
  // itself make new calls.
  Pending pending = std::move(it->second);
  pending_.erase(it);
  pending.timer.cancel();
  // An end call closes its connection whatever the outcome, even after a timeout.
  if (pending.kind == Kind::end && link_ && link_->state == pending.link) dropLink();
  if (pending.completion) pending.completion(reply);
}

void HelperClient::postSilent(Completion completion) {
  executor_.post(token_, [completion = std::move(completion)] {
    if (completion) completion(HelperReply::silent);
  });
}

// ---- Blocking calls ---------------------------------------------------------------------------

namespace {
namespace VOSSA_FILE {

// Sends the request and waits for its reply on the calling thread.
std::optional<HelperResponse> exchange(const std::shared_ptr<HelperClient::LinkState>& link,
                                       const HelperRequest& request, TimeInterval wait, bool& sendFailed);

}  // namespace VOSSA_FILE
}  // namespace

// Gives nothing when the body cannot be written, the link has ended, the send fails or the time
// runs out. Only the failed send sets sendFailed, which tells the caller to drop the link.
std::optional<HelperResponse> VOSSA_FILE::exchange(const std::shared_ptr<HelperClient::LinkState>& link,
                                                      const HelperRequest& request, TimeInterval wait,
                                                      bool& sendFailed) {
  sendFailed = false;
  auto body = request.body();
  if (!body) return std::nullopt;
  auto waiter = std::make_shared<HelperClient::LinkState::Waiter>();
  {
    std::lock_guard lock(link->mutex);
    // Checked under the lock with which the reader sets it; a waiter added after the reader's last
    // sweep would sleep for its whole wait.
    if (link->ended) return std::nullopt;
    link->waiters[request.id] = waiter;
  }
  if (!sendFrame(link->fd, *body)) {
    std::lock_guard lock(link->mutex);
    link->waiters.erase(request.id);
    sendFailed = true;
    return std::nullopt;
  }
  std::unique_lock lock(link->mutex);
  // The reader notifies for every waiter it finishes, so the predicate checks that this one is
  // done.
  link->changed.wait_for(lock, waitDuration(wait), [&] { return waiter->done; });
  // After a timeout this removes the waiter; a late reply then goes to received(), which drops it
  // as an unknown id.
  link->waiters.erase(request.id);
  return waiter->response;
}

void HelperClient::sessionEnding() {
  executor_.assertMainThread();
  auto link = ensureLink();
  if (!link) return;
  bool sendFailed = false;
  // The reply is not used. The wait only gives the daemon up to sessionEndingWait to answer, and
  // the link stays open afterwards.
  VOSSA_FILE::exchange(link, HelperRequest{nextID_++, HelperRequest::Heartbeat{true}}, sessionEndingWait,
                          sendFailed);
  if (sendFailed) dropLink();
}

HelperReply HelperClient::endNow(TimeInterval wait) {
  executor_.assertMainThread();
  auto link = ensureLink();
  if (!link) {
    dropLink();
    return HelperReply::silent;
  }
  bool sendFailed = false;
  auto response = VOSSA_FILE::exchange(link, HelperRequest{nextID_++, HelperRequest::End{}}, wait, sendFailed);
  dropLink();
  // Any Boolean reply counts as notHolding, even false. Silent does not prove that the daemon
  // missed the request, since the reply may merely have been late.
  return response && std::holds_alternative<bool>(response->result) ? HelperReply::notHolding : HelperReply::silent;
}

std::optional<HelperStatus> HelperClient::statusNow(TimeInterval wait) {
  executor_.assertMainThread();
  auto link = ensureLink();
  if (!link) return std::nullopt;
  bool sendFailed = false;
  auto response = VOSSA_FILE::exchange(link, HelperRequest{nextID_++, HelperRequest::Status{}}, wait, sendFailed);
  // A timeout keeps the link, because a late reply is told apart by its id; a half-sent frame does
  // not allow that.
  if (sendFailed) dropLink();
  if (!response) return std::nullopt;
  if (const auto* status = std::get_if<HelperStatus>(&response->result)) return *status;
  return std::nullopt;
}

}  // namespace vossa::helper
