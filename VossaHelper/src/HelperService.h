#pragma once
// The daemon around the helper engine: the listening socket, one HelperConnection per admitted
// connection, the 2 s tick with the idle exit, and SIGTERM.
//
// Admission: each accepted connection goes to the AdmissionQueue, whose thread checks the
// connecting process while the loop goes on serving; a refused one is closed, counted nowhere
// and logged nowhere. An admitted connection stays tied to the process that was checked: every
// chunk read from it must come from that process (SO_PASSCRED: the kernel tags each chunk with
// its sender), before each call that changes state the process is checked again for foreign code
// (PeerIntegrity.h), and when it exits its connections close. Connections are capped per process
// and in all; over a cap the connection that has been idle longest goes.
//
// Everything else runs on the executor's main thread. The service never exits the process
// itself: it records the exit code and stops the executor, and the daemon entry returns that
// code.

#include "AdmissionQueue.h"
#include "HelperSocket.h"

#include <VossaHelperCore/HelperEngine.h>
#include <VossaHelperCore/HelperIdentity.h>
#include <VossaHelperCore/PeerVerifier.h>
#include <VossaHelperCore/PinnedProcess.h>
#include <VossaHelperCore/VossaHelperXPC.h>

#include <Foundation/Logger.h>
#include <Foundation/PollExecutor.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::helper {

class HelperService;
class HelperConnection;

// An admitted process, pinned, and its open connections.
struct PeerProcess {
  PinnedProcess process;
  std::vector<HelperConnection*> connections;
  WatchHandle exitWatch;
};

// One admitted connection: its socket, its peer and process (fixed for the connection's life)
// and the frames it has sent so far. Implements the four calls against the service's engine.
class HelperConnection final : public VossaHelperXPC {
 public:
  HelperConnection(HelperService& service, int fd, HelperPeer peer, PeerProcess& process);
  ~HelperConnection() override;
  HelperConnection(const HelperConnection&) = delete;
  HelperConnection& operator=(const HelperConnection&) = delete;

  const HelperPeer& peer() const { return peer_; }
  int fd() const { return fd_; }
  PeerProcess& process() const { return process_; }
  // When the connection last had something to do, in the service's order of events.
  std::uint64_t lastActive() const { return lastActive_; }

  // Reads what arrived and serves every complete request; false when the connection is over
  // (closed by the client, a broken or malformed frame, a reply that could not be sent, bytes
  // from another process, a process found running foreign code).
  bool readAndServe();

  void beginWithAppPath(const std::string& appPath, Date until, Date started,
                        std::function<void(bool)> reply) override;
  void heartbeatWithSessionEnding(bool sessionEnding, std::function<void(bool)> reply) override;
  void endWithReply(std::function<void(bool)> reply) override;
  void statusWithReply(std::function<void(const HelperStatus&)> reply) override;

  WatchHandle watch;

 private:
  bool send(const HelperResponse& response);

  HelperService& service_;
  int fd_;
  HelperPeer peer_;
  PeerProcess& process_;
  std::uint64_t lastActive_ = 0;
  frames::FrameReader reader_;
  bool broken_ = false;
};

class HelperService {
 public:
  static constexpr TimeInterval idleExitAfter = 30;
  static constexpr TimeInterval tickLeeway = 0.2;
  // Open connections of one process, and of all processes together. The service unit's
  // LimitNOFILE leaves room for these, a pidfd per process and the pending checks.
  static constexpr std::size_t connectionsPerProcess = 8;
  static constexpr std::size_t connectionsInAll = 1000;
  // Accepted connections waiting for their check or in it, in all and of one process.
  static constexpr std::size_t pendingAdmissions = 64;
  static constexpr std::size_t pendingAdmissionsPerProcess = 4;

  // Builds the engine with the live ports and the listening socket (taken from systemd, or bound
  // at the identity's socket path).
  HelperService(HelperIdentity identity, PollExecutor& executor, std::string helperExecutable,
                std::unique_ptr<PeerVerifier> verifier);
  HelperService(const HelperService&) = delete;
  HelperService& operator=(const HelperService&) = delete;
  ~HelperService();

  // Recovers the stored commitment, then accepts connections, watches SIGTERM and starts the tick.
  void start();
  void tick();

  HelperEngine& engine() { return engine_; }
  const HelperIdentity& identity() const { return identity_; }
  std::int64_t connections() const { return connections_; }
  // The next value of the service's order of events.
  std::uint64_t nextActivity() { return ++activity_; }
  // Set once the service has asked the executor to stop.
  std::optional<int> exitCode() const { return exitCode_; }

 private:
  void acceptConnections();
  void admit(int fd, std::optional<Admission> admission);
  // The process's record, made for a newly admitted one.
  PeerProcess& processFor(PinnedProcess process);
  void closeConnection(HelperConnection* connection);
  void closeProcess(pid_t pid);
  // Closes the connection idle longest among `candidates`, sparing `keep`.
  void closeIdlest(const std::vector<HelperConnection*>& candidates, const HelperConnection* keep);
  void watchListener();
  void exitWith(int code);

  HelperIdentity identity_;
  PollExecutor& executor_;
  HelperEngine engine_;
  std::optional<AdmissionQueue> admissions_;
  std::optional<ListeningSocket> listener_;
  WatchHandle listenerWatch_;
  std::int64_t connections_ = 0;
  TimeInterval busySince_;
  TimerHandle timer_;
  WatchHandle terminate_;
  std::map<HelperConnection*, std::unique_ptr<HelperConnection>> open_;
  std::map<pid_t, std::unique_ptr<PeerProcess>> processes_;
  std::uint64_t activity_ = 0;
  std::optional<int> exitCode_;
  Logger log_;
};

}  // namespace vossa::helper
