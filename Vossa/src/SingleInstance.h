#pragma once
// One application per user: the process that holds `flock` on "instance.lock" in the runtime
// folder is the primary for as long as it holds it, and listens on "instance.sock" beside it. Any
// later launch hands its arguments to the primary over that socket and ends.
//
// The hand-over is one frame: a 4-byte big-endian length, then a JSON array of strings of at most
// 64 KiB. The primary answers a frame it took with one byte (1) and closes the connection; it
// closes without answering a peer of another user, a larger or malformed frame, and a sender that
// has not finished its frame after 0.5 s (a launch sends it whole at once). At most 8 connections
// wait at once: a new one pushes out the oldest that has sent nothing (else the oldest), so a
// process that holds idle connections cannot keep launches out, and a launch whose connection was
// closed unanswered tries once more before it gives up. Nothing in the arguments is trusted: they
// are data, which the application reads as links and flags only.

#include <Foundation/Expected.h>
#include <Foundation/Logger.h>
#include <Foundation/MainExecutor.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vossa::app {

inline constexpr std::size_t maxHandOverFrame = 64 * 1024;
// How long a sender may take over its frame.
inline constexpr double handOverPatience = 0.5;
// How long a later launch waits for the primary to take its arguments. The primary answers between
// turns of its event loop, and its start-up builds every service in one turn, so a launch that
// meets a primary still starting may wait that long.
inline constexpr double launchPatience = 15.0;
inline constexpr char handOverAccepted = 1;

// The frame for the arguments; refused when their JSON is larger than maxHandOverFrame (or is not
// UTF-8).
Expected<std::string, std::string> encodeHandOver(const std::vector<std::string>& arguments);
// The arguments in a frame's JSON; none unless it is an array of strings.
std::optional<std::vector<std::string>> decodeHandOver(std::string_view json);

// The primary's side: accepts connections on a listening socket and hands each accepted
// frame's arguments to `onHandOver`, on the executor's thread.
class HandOverServer {
 public:
  using Handler = std::function<void(std::vector<std::string> arguments)>;
  // Takes over `listener` (a listening, non-blocking Unix stream socket) and closes it at the end.
  HandOverServer(int listener, MainExecutor& executor, Handler onHandOver);
  ~HandOverServer();
  HandOverServer(const HandOverServer&) = delete;
  HandOverServer& operator=(const HandOverServer&) = delete;

  // Connections being read now (at most 8; a further one pushes out the oldest idle one).
  std::size_t pendingConnections() const { return connections_.size(); }

 private:
  struct Peer;
  void accept();
  // Reads what arrived; whether the connection still waits for the rest of its frame.
  bool read(int fd);
  void drop(int fd);

  int listener_;
  MainExecutor& executor_;
  Handler onHandOver_;
  WatchHandle listenWatch_;
  std::map<int, std::unique_ptr<Peer>> connections_;
  std::uint64_t nextSerial_ = 0;
  Logger logger_;
};

// The lock and the socket of the primary.
class SingleInstance {
 public:
  // A later launch's arguments reached the primary.
  struct HandedOver {};
  // Neither primary nor handed over: the reason, for one line on standard error.
  struct Failed {
    std::string reason;
  };
  using Settled = std::variant<std::unique_ptr<SingleInstance>, HandedOver, Failed>;

  // Takes the lock in `folder` and listens (this process is the primary), or hands `arguments` to
  // the process that holds it. A holder that is still starting, or that lets go meanwhile, is
  // waited for up to launchPatience seconds.
  static Settled settle(const std::string& folder, const std::vector<std::string>& arguments);
  // The lock alone, for a program that must not work beside a running application: null when
  // another process holds it. Nobody is served, and no later launch can become the primary until
  // the result ends.
  static Expected<std::unique_ptr<SingleInstance>, std::string> holdLock(const std::string& folder);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Hands every accepted hand-over to `onHandOver` from now on.
  void serve(MainExecutor& executor, HandOverServer::Handler onHandOver);

  // Lets go of the lock and the socket, so that another launch becomes the primary (a copy of the
  // application started from elsewhere).
  void giveUp();
  // Takes the lock back after giveUp() and serves as before; false when another process holds it
  // now or the socket cannot be made.
  bool takeBack();
  bool isPrimary() const { return lockFd_ >= 0; }

  const std::string& folder() const { return folder_; }
  std::string socketPath() const { return folder_ + "/instance.sock"; }

 private:
  explicit SingleInstance(std::string folder) : folder_(std::move(folder)) {}
  // The lock when no one holds it; else false. Refusals of the file itself give the reason.
  Expected<bool, std::string> tryLock();
  Expected<void, std::string> listen();

  std::string folder_;
  int lockFd_ = -1;
  int listenFd_ = -1;  // until serve() hands it to the server
  MainExecutor* executor_ = nullptr;
  HandOverServer::Handler handler_;
  std::unique_ptr<HandOverServer> server_;
};

}  // namespace vossa::app
