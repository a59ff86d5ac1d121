#pragma once
// The daemon around the helper engine: the listening socket, one HelperConnection per accepted
// connection, the 2 s tick with the idle exit, and SIGTERM.
//
// Everything runs on the executor's main thread. The service never exits the process itself: it
// records the exit code and stops the executor, and the daemon entry returns that code.

#include "HelperSocket.h"

#include <VossaHelperCore/HelperEngine.h>
#include <VossaHelperCore/HelperIdentity.h>
#include <VossaHelperCore/PeerVerifier.h>
#include <VossaHelperCore/VossaHelperXPC.h>

#include <Foundation/Logger.h>
#include <Foundation/PollExecutor.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vossa::helper {

class HelperService;

// One accepted connection: its socket, its peer (fixed for the connection's life) and the frames
// it has sent so far. Implements the four calls against the service's engine.
class HelperConnection final : public VossaHelperXPC {
 public:
  HelperConnection(HelperService& service, int fd, HelperPeer peer);
  ~HelperConnection() override;
  HelperConnection(const HelperConnection&) = delete;
  HelperConnection& operator=(const HelperConnection&) = delete;

  const HelperPeer& peer() const { return peer_; }
  int fd() const { return fd_; }

  // Reads what arrived and serves every complete request; false when the connection is over
  // (closed by the client, a broken or malformed frame, a reply that could not be sent).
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
  frames::FrameReader reader_;
  bool broken_ = false;
};

class HelperService {
 public:
  static constexpr TimeInterval idleExitAfter = 30;
  static constexpr TimeInterval tickLeeway = 0.2;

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
  // Set once the service has asked the executor to stop.
  std::optional<int> exitCode() const { return exitCode_; }

 private:
  void acceptConnections();
  void closeConnection(HelperConnection* connection);
  void watchListener();
  void exitWith(int code);

  HelperIdentity identity_;
  PollExecutor& executor_;
  HelperEngine engine_;
  std::unique_ptr<PeerVerifier> verifier_;
  std::optional<ListeningSocket> listener_;
  WatchHandle listenerWatch_;
  std::int64_t connections_ = 0;
  TimeInterval busySince_;
  TimerHandle timer_;
  WatchHandle terminate_;
  std::map<HelperConnection*, std::unique_ptr<HelperConnection>> open_;
  std::optional<int> exitCode_;
  Logger log_;
};

}  // namespace vossa::helper
