#pragma once
// The loopback HTTP/1.1 server that serves the browser pause page, its resources and its events
// to blocked browser tabs.
//
// One server per run of the browser watcher. It listens on 127.0.0.1 at a port the kernel picks,
// reads one request per connection, and hands it to the route handler only when the request is
// addressed to the loopback host (Host "127.0.0.1" or "localhost") and its path begins with "/"
// and the server's secret token. Everything else is answered 403 without reaching the handler.
// The answer closes the connection: there is no keep-alive.
//
// Threads: the owner creates, starts and stops the server on the main thread. A thread of the
// server's own (an epoll loop) accepts, reads, parses and writes; the handler is called on that
// thread and must not block: it replies through its callback, from any thread and at any time, so
// several requests can be in flight. A connection whose request is not whole `idleDeadline`
// seconds after its first byte (or after it was accepted, while it sends nothing), or that makes no
// progress for as long while taking its answer, is closed without an answer. At most
// `maxConnections` are open at once: when full, a new connection closes the one whose request
// began first and is still not whole (one being handled or answered keeps its place; with only
// such ones, the new connection is closed), so slow peers of any user cannot keep the owner's
// requests out.

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::blocking {

class TabPageServer {
 public:
  // What the handler is given.
  struct Request {
    std::string method;                         // the request line's first piece, case kept
    std::string path;                           // percent-decoded, without "/" + token; "/" when nothing is left
    std::map<std::string, std::string> query;   // decoded items; a later name replaces an earlier one
    std::string body;                           // bytes: exactly Content-Length of them
    bool operator==(const Request&) const = default;
  };

  // What the handler answers.
  struct Response {
    int status = 200;
    std::string contentType;
    std::string body;  // bytes

    static Response notFound();  // 404, "text/plain", "Not found"
    static Response forbidden();  // 403, "text/plain", "Forbidden"
    static Response badRequest();  // 400, "text/plain", "Bad request"
    // 200 with the given content type and the text's bytes.
    static Response text(std::string_view text, std::string_view type);

    // The bytes on the wire: status line, the six header lines, a blank line and the body.
    std::string serialized() const;
    bool operator==(const Response&) const = default;
  };

  // Answers a request. Call it once, from any thread; later calls are ignored. Dropping every
  // copy without calling it closes the connection without an answer.
  using Reply = std::function<void(Response)>;
  using Handler = std::function<void(Request, Reply)>;

  struct StartError {
    std::string description;  // what failed and why, for the log
  };
  using StartCompletion = std::function<void(Expected<void, StartError>)>;

  static constexpr double defaultIdleDeadline = 10;
  static constexpr std::size_t defaultMaxConnections = 64;

  // Draws the token; no listener, no port yet. Never fails.
  TabPageServer(MainExecutor& executor, Handler handler, double idleDeadline = defaultIdleDeadline,
                std::size_t maxConnections = defaultMaxConnections);
  // Stops the server: no listening socket is left behind.
  ~TabPageServer();
  TabPageServer(const TabPageServer&) = delete;
  TabPageServer& operator=(const TabPageServer&) = delete;

  // Opens the listener and starts the server's thread. `completion` runs once on the main
  // executor: when the listener is ready (the port is then set) or with the error that kept it
  // from starting. A start while the server runs completes with an error and changes nothing.
  void start(StartCompletion completion);
  // Closes the listener and every connection and waits for the server's thread to end; the port
  // is cleared. Harmless when the server is not running. Not from the server's own thread.
  void stop();

  // The port of the ready listener; none before it is ready and after stop().
  std::optional<std::uint16_t> port() const;
  // 32 lower-case hexadecimal digits, drawn for this server and fixed for its life.
  const std::string& token() const { return token_; }
  // "http://127.0.0.1:<port>/<token>" followed by `path` (which begins with "/" and may carry a
  // query); none while there is no port.
  std::optional<std::string> url(std::string_view path) const;

  struct Core;

 private:
  MainExecutor& executor_;
  std::string token_;
  std::shared_ptr<Core> core_;
  LifetimeToken lifetime_;
};

}  // namespace vossa::blocking
