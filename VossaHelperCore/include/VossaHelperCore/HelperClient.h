#pragma once
// The application's side of the helper daemon: one connection to its socket and the calls the
// application makes while a commitment runs.
//
// The client talks only to a daemon it can trust: the socket's folder must be a real directory
// owned by root that only root may write to, and the process that listens on the socket must run
// as root (SO_PEERCRED uid 0: the daemon itself, or systemd when the socket is activated by it).
// Anything else counts as no connection, and the call is silent at once.
//
// begin, heartbeat and end answer through a completion that runs on the main thread exactly once:
// with the reply, with `silent` as soon as the connection fails, or with `silent` when `timeout`
// has passed. A reply that comes later is dropped. sessionEnding() and endNow() block the calling
// thread instead, for at most 500 ms or the given time.
//
// Confined to the main thread of its executor, which must outlive it. A reader thread per
// connection receives the replies and hands them to the main thread; destroying the client (or
// close()) ends that thread. Completions of calls still open when the client is destroyed are
// never called.

#include <VossaHelperCore/HelperIdentity.h>
#include <VossaHelperCore/HelperStatus.h>

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vossa::helper {

enum class HelperReply {
  holding,     // the helper answered that it holds the commitment
  notHolding,  // it answered that it does not (or, for an end, answered at all)
  silent,      // no answer: no connection, a failed connection, or nothing within the time limit
};

class HelperClient {
 public:
  using Completion = std::function<void(HelperReply)>;

  static constexpr TimeInterval defaultTimeout = 2.0;
  static constexpr TimeInterval sessionEndingWait = 0.5;

  // `socketPath` empty: the daemon's socket for this identity (helperSocketPath).
  HelperClient(HelperIdentity identity, TimeInterval timeout, MainExecutor& executor, std::string socketPath = {});
  ~HelperClient();
  HelperClient(const HelperClient&) = delete;
  HelperClient& operator=(const HelperClient&) = delete;

  // The client of this application: its identity from the main information dictionary
  // (CFBundleIdentifier and VossaTeamID) and a timeout of 2 s; none without a valid identity.
  static std::unique_ptr<HelperClient> forThisApp(MainExecutor& executor);

  const HelperIdentity& identity() const { return identity_; }
  TimeInterval timeout() const { return timeout_; }
  const std::string& socketPath() const { return socketPath_; }
  bool hasConnection() const { return link_ != nullptr; }

  // Asks the helper to hold the bundle at appPath until `until`, started at `started`.
  void begin(const std::string& appPath, Date until, Date started, Completion completion);
  // The application's sign of life; sessionEnding true while the user's session is ending.
  void heartbeat(bool sessionEnding, Completion completion);
  // Asks the helper to end the commitment; any reply means notHolding. Closes the connection
  // once answered.
  void end(Completion completion);
  // Drops the connection; calls still open resolve to silent.
  void close();

  // Blocking: a heartbeat with sessionEnding true, waiting at most 500 ms for its reply.
  void sessionEnding();
  // Blocking: an end, waiting at most `wait` seconds; closes the connection afterwards.
  HelperReply endNow(TimeInterval wait);
  // Blocking: the daemon's status for the calling user; absent when no reply came within `wait`.
  // The application never asks this; it is here for the command-line tool.
  std::optional<HelperStatus> statusNow(TimeInterval wait);

  struct LinkState;

 private:
  enum class Kind { begin, heartbeat, end };
  struct Pending {
    Kind kind;
    Completion completion;
    TimerHandle timer;
    std::shared_ptr<LinkState> link;
  };
  struct Link;

  void call(Kind kind, std::string requestBody, std::uint64_t id, Completion completion);
  std::shared_ptr<LinkState> ensureLink();
  void dropLink();
  void resolve(std::uint64_t id, HelperReply reply);
  void received(const std::shared_ptr<LinkState>& link, std::uint64_t id, std::optional<bool> value);
  void linkEnded(const std::shared_ptr<LinkState>& link);
  void postSilent(Completion completion);

  HelperIdentity identity_;
  TimeInterval timeout_;
  MainExecutor& executor_;
  std::string socketPath_;
  std::unique_ptr<Link> link_;
  std::uint64_t nextID_ = 1;
  std::map<std::uint64_t, Pending> pending_;
  LifetimeToken token_;
};

}  // namespace vossa::helper
