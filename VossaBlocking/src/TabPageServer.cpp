#include <VossaBlocking/HTTPParser.h>
#include <VossaBlocking/Once.h>
#include <VossaBlocking/TabPageServer.h>

#include <Foundation/Fatal.h>
#include <Foundation/Random.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <system_error>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

using Clock = std::chrono::steady_clock;

// A request that has not ended by this size is given up.
constexpr std::size_t bufferLimit = 1'000'000;
constexpr std::size_t readSize = 65536;
// After the answer, what the peer still sends is read and dropped (so that closing does not reset
// the connection and lose the answer), but no more than this.
constexpr std::size_t drainLimit = 1'000'000;

constexpr std::uint64_t listenerId = 0;
constexpr std::uint64_t wakeId = 1;

std::string errorText(const char* what, int error) {
  return std::string(what) + ": " + std::error_code(error, std::system_category()).message();
}

std::string newToken() {
  unsigned char bytes[16];
  randomBytes(bytes, sizeof bytes);
  static constexpr char hex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += hex[b >> 4];
    token += hex[b & 0xF];
  }
  return token;
}

Clock::duration seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace VOSSA_FILE
}  // namespace

TabPageServer::Response TabPageServer::Response::notFound() { return {404, "text/plain", "Not found"}; }
TabPageServer::Response TabPageServer::Response::forbidden() { return {403, "text/plain", "Forbidden"}; }
TabPageServer::Response TabPageServer::Response::text(std::string_view text, std::string_view type) {
  return {200, std::string(type), std::string(text)};
}

std::string TabPageServer::Response::serialized() const {
  const char* reason = status == 200 ? "OK" : status == 403 ? "Forbidden" : "Not Found";
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
  out += "Content-Type: " + contentType + "\r\n";
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Cache-Control: no-store\r\n";
  out += "Referrer-Policy: no-referrer\r\n";
  out += "X-Content-Type-Options: nosniff\r\n";
  out += "Connection: close\r\n\r\n";
  out += body;
  return out;
}

// What the server's thread and the reply callbacks share. The thread's own state lives in run().
struct TabPageServer::Core {
  using Clock = VOSSA_FILE::Clock;

  Handler handler;
  std::string token;
  Clock::duration idleDeadline;
  std::size_t maxConnections;

  mutable std::mutex portMutex;
  std::optional<std::uint16_t> boundPort;

  std::thread thread;
  std::atomic<bool> stopping{false};
  // Connection numbers go on across runs, so a late reply from an earlier run matches nothing.
  // Used by the server's thread only.
  std::uint64_t nextConnection = 2;

  // Answers handed over by reply callbacks (none: the handler gave up), and the eventfd that wakes
  // the thread for them and for stop(). The descriptor lives as long as the core, so a late
  // reply never writes to a descriptor that was closed and reused.
  std::mutex replyMutex;
  std::vector<std::pair<std::uint64_t, std::optional<Response>>> replies;
  int wakeFd = -1;

  ~Core() {
    if (wakeFd >= 0) ::close(wakeFd);
  }

  void wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);  // a full counter wakes the thread too
  }

  void deliver(std::uint64_t connection, std::optional<Response> response) {
    std::lock_guard lock(replyMutex);
    replies.emplace_back(connection, std::move(response));
    if (wakeFd >= 0) wake();
  }

  void run(std::weak_ptr<Core> self, std::function<void(Expected<void, StartError>)> report);
};

namespace {
namespace VOSSA_FILE {

// The one answer of a connection: the first call wins; when every copy of the callback is gone
// without a call, the connection is closed without an answer.
struct ReplySlot {
  std::weak_ptr<TabPageServer::Core> core;
  std::uint64_t connection = 0;
  Once once;

  void give(std::optional<TabPageServer::Response> response) {
    if (!once.claim()) return;
    if (auto strong = core.lock()) strong->deliver(connection, std::move(response));
  }
  ~ReplySlot() { give(std::nullopt); }
};

struct Connection {
  enum class State { reading, handling, writing, draining };
  int fd = -1;
  State state = State::reading;
  HTTPParser::RequestReader reader;
  std::string out;
  std::size_t written = 0;
  std::size_t drained = 0;
  Clock::time_point deadline;  // when the connection is closed without progress (not while handling)
};

// The thread's side of the server: the listener, the connections and the epoll set.
class Loop {
 public:
  Loop(TabPageServer::Core& core, std::weak_ptr<TabPageServer::Core> self, int epoll, int listener)
      : core_(core), self_(std::move(self)), epoll_(epoll), listener_(listener) {}
  ~Loop() {
    for (auto& [id, connection] : connections_) ::close(connection.fd);
  }

  void run() {
    epoll_event events[64];
    while (!core_.stopping.load()) {
      int n = epoll_wait(epoll_, events, 64, timeoutMillis());
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      for (int i = 0; i < n; ++i) {
        std::uint64_t id = events[i].data.u64;
        if (id == wakeId)
          takeReplies();
        else if (id == listenerId)
          accept();
        else if (auto it = connections_.find(id); it != connections_.end())
          serve(id, it->second, events[i].events);
      }
      expire();
    }
  }

 private:
  using State = Connection::State;

  int timeoutMillis() const {
    std::optional<Clock::time_point> next = acceptPausedUntil_;
    for (const auto& [id, c] : connections_)
      if (c.state != State::handling && (!next || c.deadline < *next)) next = c.deadline;
    if (!next) return -1;
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
  }

  void watch(std::uint64_t id, int fd, std::uint32_t events, int op) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = id;
    epoll_ctl(epoll_, op, fd, &ev);
  }

  void accept() {
    while (true) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors or memory: stop accepting for a moment instead of spinning on a
          // listener that stays readable.
          watch(listenerId, listener_, 0, EPOLL_CTL_MOD);
          acceptPausedUntil_ = Clock::now() + std::chrono::milliseconds(100);
          return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        continue;  // the peer gave up before it was accepted, or a signal came
      }
      if (connections_.size() >= core_.maxConnections) {
        ::close(fd);
        continue;
      }
      std::uint64_t id = core_.nextConnection++;
      Connection connection{fd, State::reading, HTTPParser::RequestReader(core_.token)};
      connection.deadline = Clock::now() + core_.idleDeadline;
      connections_.emplace(id, std::move(connection));
      watch(id, fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
    }
  }

  void drop(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    ::close(it->second.fd);  // also takes it out of the epoll set
    connections_.erase(it);
  }

  void serve(std::uint64_t id, Connection& c, std::uint32_t events) {
    switch (c.state) {
      case State::reading:
        return read(id, c);
      case State::handling:
        // Nothing is asked for while the handler works; an error or hang-up means the peer is gone.
        if (events & (EPOLLERR | EPOLLHUP)) drop(id);
        return;
      case State::writing:
        if (events & (EPOLLERR | EPOLLHUP)) return drop(id);
        return write(id, c);
      case State::draining:
        return drain(id, c);
    }
  }

  void read(std::uint64_t id, Connection& c) {
    char buffer[VOSSA_FILE::readSize];
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) return drop(id);  // the peer ended before a whole request, or an error
    c.deadline = Clock::now() + core_.idleDeadline;
    auto parsed = c.reader.append(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (!parsed) {
      if (c.reader.size() > bufferLimit) drop(id);
      return;
    }
    if (auto* request = parsed->request()) {
      c.state = State::handling;
      watch(id, c.fd, 0, EPOLL_CTL_MOD);
      auto slot = std::make_shared<ReplySlot>();
      slot->core = self_;
      slot->connection = id;
      core_.handler(std::move(*request), [slot](TabPageServer::Response response) { slot->give(std::move(response)); });
    } else {
      answer(id, c, TabPageServer::Response::forbidden());
    }
  }

  void answer(std::uint64_t id, Connection& c, const TabPageServer::Response& response) {
    c.state = State::writing;
    c.out = response.serialized();
    c.written = 0;
    c.deadline = Clock::now() + core_.idleDeadline;
    watch(id, c.fd, EPOLLOUT, EPOLL_CTL_MOD);
    write(id, c);
  }

  void write(std::uint64_t id, Connection& c) {
    while (c.written < c.out.size()) {
      ssize_t n = ::send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // EPOLLOUT says when to go on
      if (n <= 0) return drop(id);
      c.written += static_cast<std::size_t>(n);
      c.deadline = Clock::now() + core_.idleDeadline;
    }
    // The whole answer is out: end our direction and wait (briefly) for the peer to close.
    std::string().swap(c.out);
    ::shutdown(c.fd, SHUT_WR);
    c.state = State::draining;
    c.deadline = Clock::now() + core_.idleDeadline;
    watch(id, c.fd, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_MOD);
  }

  void drain(std::uint64_t id, Connection& c) {
    char buffer[VOSSA_FILE::readSize];
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    c.drained += n > 0 ? static_cast<std::size_t>(n) : 0;
    if (n <= 0 || c.drained > drainLimit) drop(id);
  }

  void takeReplies() {
    std::uint64_t count = 0;
    [[maybe_unused]] auto r = ::read(core_.wakeFd, &count, sizeof count);
    std::vector<std::pair<std::uint64_t, std::optional<TabPageServer::Response>>> replies;
    {
      std::lock_guard lock(core_.replyMutex);
      replies.swap(core_.replies);
    }
    for (auto& [id, response] : replies) {
      auto it = connections_.find(id);
      if (it == connections_.end() || it->second.state != State::handling) continue;  // closed meanwhile
      if (response)
        answer(id, it->second, *response);
      else
        drop(id);
    }
  }

  void expire() {
    auto now = Clock::now();
    if (acceptPausedUntil_ && *acceptPausedUntil_ <= now) {
      acceptPausedUntil_.reset();
      watch(listenerId, listener_, EPOLLIN, EPOLL_CTL_MOD);
    }
    std::vector<std::uint64_t> late;
    for (const auto& [id, c] : connections_)
      if (c.state != State::handling && c.deadline <= now) late.push_back(id);
    for (auto id : late) drop(id);
  }

  TabPageServer::Core& core_;
  std::weak_ptr<TabPageServer::Core> self_;  // what reply callbacks hold
  int epoll_;
  int listener_;
  std::unordered_map<std::uint64_t, Connection> connections_;
  std::optional<Clock::time_point> acceptPausedUntil_;
};

}  // namespace VOSSA_FILE
}  // namespace

void TabPageServer::Core::run(std::weak_ptr<Core> self, std::function<void(Expected<void, StartError>)> report) {
  using namespace VOSSA_FILE;
  auto fail = [&](const char* what, int error, std::initializer_list<int> fds) {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
    report(unexpected(StartError{errorText(what, error)}));
  };
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) return fail("socket", errno, {});
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return fail("bind", errno, {listener});
  if (::listen(listener, SOMAXCONN) != 0) return fail("listen", errno, {listener});
  socklen_t length = sizeof address;
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return fail("getsockname", errno, {listener});
  int epoll = epoll_create1(EPOLL_CLOEXEC);
  if (epoll < 0) return fail("epoll_create1", errno, {listener});
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = listenerId;
  if (epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &ev) != 0) return fail("epoll_ctl", errno, {listener, epoll});
  ev.data.u64 = wakeId;
  if (epoll_ctl(epoll, EPOLL_CTL_ADD, wakeFd, &ev) != 0) return fail("epoll_ctl", errno, {listener, epoll});
  {
    std::lock_guard lock(portMutex);
    boundPort = ntohs(address.sin_port);
  }
  report({});
  {
    Loop loop(*this, std::move(self), epoll, listener);
    loop.run();
  }
  ::close(listener);
  ::close(epoll);
}

TabPageServer::TabPageServer(MainExecutor& executor, Handler handler, double idleDeadline, std::size_t maxConnections)
    : executor_(executor), token_(VOSSA_FILE::newToken()), core_(std::make_shared<Core>()) {
  core_->handler = std::move(handler);
  core_->token = token_;
  core_->idleDeadline = VOSSA_FILE::seconds(std::isfinite(idleDeadline) && idleDeadline > 0 ? idleDeadline : 0);
  core_->maxConnections = maxConnections;
}

TabPageServer::~TabPageServer() { stop(); }

void TabPageServer::start(StartCompletion completion) {
  auto receiver = lifetime_.weak();
  auto report = [executor = &executor_, receiver, completion = std::move(completion)](Expected<void, StartError> result) {
    executor->post([receiver, completion, result = std::move(result)] {
      if (!receiver.expired()) completion(result);
    });
  };
  if (core_->thread.joinable()) return report(unexpected(StartError{"the tab page server is already running"}));
  {
    std::lock_guard lock(core_->replyMutex);
    core_->replies.clear();
    if (core_->wakeFd < 0) core_->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (core_->wakeFd < 0) return report(unexpected(StartError{VOSSA_FILE::errorText("eventfd", errno)}));
  }
  core_->stopping = false;
  std::weak_ptr<Core> self = core_;
  core_->thread = std::thread([core = core_.get(), self, report = std::move(report)] { core->run(self, report); });
}

void TabPageServer::stop() {
  if (core_->thread.joinable()) {
    if (core_->thread.get_id() == std::this_thread::get_id()) fatal("TabPageServer::stop() called on its own thread");
    core_->stopping = true;
    {
      std::lock_guard lock(core_->replyMutex);
      core_->wake();
    }
    core_->thread.join();
  }
  std::lock_guard lock(core_->portMutex);
  core_->boundPort.reset();
}

std::optional<std::uint16_t> TabPageServer::port() const {
  std::lock_guard lock(core_->portMutex);
  return core_->boundPort;
}

std::optional<std::string> TabPageServer::url(std::string_view path) const {
  auto p = port();
  if (!p) return std::nullopt;
  return "http://127.0.0.1:" + std::to_string(*p) + "/" + token_ + std::string(path);
}

}  // namespace vossa::blocking
