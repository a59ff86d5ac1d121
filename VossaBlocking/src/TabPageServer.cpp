#include <VossaBlocking/HTTPParser.h>
#include <VossaBlocking/Once.h>
#include <VossaBlocking/TabPageServer.h>

#include <Foundation/Fatal.h>
#include <Foundation/PollExecutor.h>
#include <Foundation/Random.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// A request that has not ended by this size is given up.
constexpr std::size_t bufferLimit = 1'000'000;
constexpr std::size_t readSize = 65536;
// Connections taken from the listener in one turn of the loop at most, so that those already taken
// are read in between: a request that has arrived is read before later connections can push it out.
constexpr int acceptBatch = 16;
// After the answer, what the peer still sends is read and dropped (so that closing does not reset
// the connection and lose the answer), but no more than this.
constexpr std::size_t drainLimit = 1'000'000;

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

}  // namespace VOSSA_FILE
}  // namespace

TabPageServer::Response TabPageServer::Response::notFound() { return {404, "text/plain", "Not found"}; }
TabPageServer::Response TabPageServer::Response::forbidden() { return {403, "text/plain", "Forbidden"}; }
TabPageServer::Response TabPageServer::Response::badRequest() { return {400, "text/plain", "Bad request"}; }
TabPageServer::Response TabPageServer::Response::text(std::string_view text, std::string_view type) {
  return {200, std::string(type), std::string(text)};
}

std::string TabPageServer::Response::serialized() const {
  const char* reason = status == 200   ? "OK"
                       : status == 400 ? "Bad Request"
                       : status == 403 ? "Forbidden"
                                       : "Not Found";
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
  Handler handler;
  std::string token;
  double idleDeadline = 0;
  std::size_t maxConnections = 0;

  mutable std::mutex portMutex;
  std::optional<std::uint16_t> boundPort;

  std::thread thread;
  // Connection numbers go on across runs, so a late reply from an earlier run matches nothing.
  // Used by the server's thread only.
  std::uint64_t nextConnection = 1;

  // The server thread's executor while its loop runs (posts reach it from reply callbacks on any
  // thread) and what takes an answer there, and whether the owner asked the thread to end.
  std::mutex loopMutex;
  PollExecutor* loop = nullptr;
  std::function<void(std::uint64_t, std::optional<Response>)> take;
  bool stopping = false;

  // Hands an answer (none: the handler gave up) to the server's thread; dropped when no loop runs.
  void deliver(std::uint64_t connection, std::optional<Response> response);
  // Ends the server's thread (from the owner's thread).
  void stop();

  // The server thread: serves `listener` (bound to `port`) until stop().
  void run(std::weak_ptr<Core> self, std::function<void(Expected<void, StartError>)> report, int listener,
           std::uint16_t port);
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
  std::string out{};
  std::size_t written = 0;
  std::size_t drained = 0;
  bool started = false;  // the request's first byte came
  WatchHandle watch{};
  // Closes the connection: a request not whole within the deadline from its first byte (or from
  // the connection, while it sends nothing), an answer that makes no progress for as long; none
  // while the handler works.
  TimerHandle deadline{};
};

// The thread's side of the server: the listener and the connections, on the thread's executor.
class Loop {
 public:
  Loop(TabPageServer::Core& core, std::weak_ptr<TabPageServer::Core> self, PollExecutor& executor, int listener)
      : core_(core), self_(std::move(self)), executor_(executor), listener_(listener) {
    listen();
  }
  ~Loop() {
    listenWatch_.cancel();
    for (auto& [id, connection] : connections_) {
      connection.watch.cancel();
      ::close(connection.fd);
    }
  }

  // An answer the handler gave (none: it gave up), for a connection that may be gone by now.
  void answered(std::uint64_t id, std::optional<TabPageServer::Response> response) {
    auto it = connections_.find(id);
    if (it == connections_.end() || it->second.state != State::handling) return;  // closed meanwhile
    if (response)
      answer(id, it->second, *response);
    else
      drop(id);
  }

 private:
  using State = Connection::State;

  void listen() {
    listenWatch_ = executor_.watchReadable(listener_, [this] { accept(); });
  }

  void accept() {
    for (int taken = 0; taken < acceptBatch; ++taken) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors or memory: stop accepting for a moment instead of spinning on a
          // listener that stays readable.
          listenWatch_.cancel();
          acceptPause_ = executor_.oneShot(0.1, 0, [this] { listen(); });
          return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        continue;  // the peer gave up before it was accepted, or a signal came
      }
      // When full, the connection whose request began first and is still not whole makes room:
      // peers that trickle bytes cannot keep the page from its owner. Requests being handled or
      // answered keep their place.
      if (connections_.size() >= core_.maxConnections && !dropOldestUnread()) {
        ::close(fd);
        continue;
      }
      std::uint64_t id = core_.nextConnection++;
      Connection& c = connections_.emplace(id, Connection{.fd = fd, .reader = HTTPParser::RequestReader(core_.token)})
                          .first->second;
      c.watch = executor_.watchReadable(fd, [this, id] { serve(id); });
      progressed(id, c);
    }
  }

  // Closes the reading connection that began first (ids grow with every connection); whether
  // there was one.
  bool dropOldestUnread() {
    std::optional<std::uint64_t> oldest;
    for (const auto& [id, connection] : connections_)
      if (connection.state == State::reading && (!oldest || id < *oldest)) oldest = id;
    if (!oldest) return false;
    drop(*oldest);
    return true;
  }

  // The executor holds one watch per descriptor: the connection's earlier watch ends before the
  // next is asked for, which would otherwise be refused and leave the connection unwatched.
  template <class Make>
  static void rewatch(Connection& c, Make make) {
    c.watch.cancel();
    c.watch = make();
  }

  // The connection moved on: its deadline starts again.
  void progressed(std::uint64_t id, Connection& c) {
    c.deadline = executor_.oneShot(core_.idleDeadline, 0, [this, id] { drop(id); });
  }

  void drop(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    it->second.watch.cancel();
    ::close(it->second.fd);
    connections_.erase(it);
  }

  void serve(std::uint64_t id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = it->second;
    switch (c.state) {
      case State::reading:
        return read(id, c);
      case State::handling:
        // Nothing is asked for while the handler works; an error or hang-up means the peer is gone.
        return drop(id);
      case State::writing: return write(id, c);
      case State::draining:
        return drain(id, c);
    }
  }

  void read(std::uint64_t id, Connection& c) {
    char buffer[VOSSA_FILE::readSize];
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) return drop(id);  // the peer ended before a whole request, or an error
    if (!c.started) {
      // From its first byte the request has the deadline to be whole, however it trickles in.
      c.started = true;
      progressed(id, c);
    }
    auto parsed = c.reader.append(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (!parsed) {
      if (c.reader.size() > bufferLimit) drop(id);
      return;
    }
    if (auto* request = parsed->request()) {
      c.state = State::handling;
      c.deadline.cancel();
      rewatch(c, [&] { return executor_.watchHangUp(c.fd, [this, id] { serve(id); }); });
      auto slot = std::make_shared<ReplySlot>();
      slot->core = self_;
      slot->connection = id;
      core_.handler(std::move(*request), [slot](TabPageServer::Response response) { slot->give(std::move(response)); });
    } else {
      const bool unreadable = std::get<HTTPParser::Refused>(parsed->value).status == 400;
      answer(id, c, unreadable ? TabPageServer::Response::badRequest() : TabPageServer::Response::forbidden());
    }
  }

  void answer(std::uint64_t id, Connection& c, const TabPageServer::Response& response) {
    c.state = State::writing;
    c.out = response.serialized();
    c.written = 0;
    progressed(id, c);
    rewatch(c, [&] { return executor_.watchWritable(c.fd, [this, id] { serve(id); }); });
    write(id, c);
  }

  void write(std::uint64_t id, Connection& c) {
    while (c.written < c.out.size()) {
      ssize_t n = ::send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the watch says when to go on
      if (n <= 0) return drop(id);
      c.written += static_cast<std::size_t>(n);
      progressed(id, c);
    }
    // The whole answer is out: end our direction and wait (briefly) for the peer to close.
    std::string().swap(c.out);
    ::shutdown(c.fd, SHUT_WR);
    c.state = State::draining;
    progressed(id, c);
    rewatch(c, [&] { return executor_.watchReadable(c.fd, [this, id] { serve(id); }); });
  }

  void drain(std::uint64_t id, Connection& c) {
    char buffer[VOSSA_FILE::readSize];
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    c.drained += n > 0 ? static_cast<std::size_t>(n) : 0;
    if (n <= 0 || c.drained > drainLimit) drop(id);
  }

  TabPageServer::Core& core_;
  std::weak_ptr<TabPageServer::Core> self_;  // what reply callbacks hold
  PollExecutor& executor_;
  int listener_;
  WatchHandle listenWatch_;
  TimerHandle acceptPause_;
  std::unordered_map<std::uint64_t, Connection> connections_;
};

}  // namespace VOSSA_FILE
}  // namespace

void TabPageServer::Core::deliver(std::uint64_t connection, std::optional<Response> response) {
  std::lock_guard lock(loopMutex);
  if (!loop) return;
  // Posted calls run only inside the loop's run(), while what takes them exists.
  loop->post(
      [take = take, connection, response = std::move(response)]() mutable { take(connection, std::move(response)); });
}

void TabPageServer::Core::stop() {
  std::lock_guard lock(loopMutex);
  stopping = true;
  if (loop) loop->stop();
}

namespace {
namespace VOSSA_FILE {

using Listener = Expected<std::pair<int, std::uint16_t>, TabPageServer::StartError>;

// A listening socket on 127.0.0.1 at a port the kernel picks, and that port.
Listener openListener() {
  auto fail = [](const char* what, int error, int fd) -> Listener {
    if (fd >= 0) ::close(fd);
    return unexpected(TabPageServer::StartError{errorText(what, error)});
  };
  int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) return fail("socket", errno, -1);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return fail("bind", errno, listener);
  if (::listen(listener, SOMAXCONN) != 0) return fail("listen", errno, listener);
  socklen_t length = sizeof address;
  if (::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return fail("getsockname", errno, listener);
  return std::pair<int, std::uint16_t>{listener, ntohs(address.sin_port)};
}

}  // namespace VOSSA_FILE
}  // namespace

void TabPageServer::Core::run(std::weak_ptr<Core> self, std::function<void(Expected<void, StartError>)> report,
                              int listener, std::uint16_t port) {
  using namespace VOSSA_FILE;
  auto executor = PollExecutor::make();
  if (!executor) {
    report(unexpected(StartError{errorText("the server's loop", errno)}));
    ::close(listener);
    return;
  }
  {
    Loop connections(*this, std::move(self), *executor, listener);
    bool stopped = false;
    {
      std::lock_guard lock(loopMutex);
      loop = executor.get();
      take = [&connections](std::uint64_t id, std::optional<Response> response) {
        connections.answered(id, std::move(response));
      };
      stopped = stopping;
    }
    {
      std::lock_guard lock(portMutex);
      boundPort = port;
    }
    report({});
    if (!stopped) executor->run();
    std::lock_guard lock(loopMutex);
    loop = nullptr;
    take = nullptr;
  }
  executor.reset();
  ::close(listener);
}

TabPageServer::TabPageServer(MainExecutor& executor, Handler handler, double idleDeadline, std::size_t maxConnections)
    : executor_(executor), token_(VOSSA_FILE::newToken()), core_(std::make_shared<Core>()) {
  core_->handler = std::move(handler);
  core_->token = token_;
  core_->idleDeadline = std::isfinite(idleDeadline) && idleDeadline > 0 ? idleDeadline : 0;
  core_->maxConnections = maxConnections;
}

TabPageServer::~TabPageServer() { stop(); }

void TabPageServer::start(StartCompletion completion) {
  auto report = [executor = &executor_,
                 completion = guarded(lifetime_, std::move(completion))](Expected<void, StartError> result) {
    executor->post([completion, result = std::move(result)]() mutable { completion(result); });
  };
  if (core_->thread.joinable()) return report(unexpected(StartError{"the tab page server is already running"}));
  // The listener is opened here, so that a server that cannot have one says so from the start.
  auto listener = VOSSA_FILE::openListener();
  if (!listener) return report(unexpected(listener.error()));
  {
    std::lock_guard lock(core_->loopMutex);
    core_->stopping = false;
  }
  std::weak_ptr<Core> self = core_;
  core_->thread = std::thread([core = core_.get(), self, report = std::move(report), opened = *listener] {
    core->run(self, report, opened.first, opened.second);
  });
}

void TabPageServer::stop() {
  if (core_->thread.joinable()) {
    if (core_->thread.get_id() == std::this_thread::get_id()) fatal("TabPageServer::stop() called on its own thread");
    core_->stop();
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
