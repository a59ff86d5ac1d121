#pragma once
// The privileged helper's commitment holder.
//
// The engine holds at most one commitment: one user's application bundle at one path stays in
// place and keeps running until a requested end, and never longer than 24 hours after the
// commitment's start. While it holds, it keeps the system-immutable flag on the bundle when the
// bundle may be locked, reopens the application as the console user when it stops, and keeps
// the commitment in its store so that it survives the daemon's exit, a crash and a restart.
//
// The daemon creates one engine with the live ports, calls startup() once before it accepts
// connections, forwards every request to begin/heartbeat/end/status, calls tick() every
// Timing::tick seconds and terminate() at SIGTERM. Everything runs on the daemon's main thread;
// there is no lock.
//
// Two time bases: the commitment counts itself from clock readings (HelperCommitment); the
// engine's own timers are plain seconds of the monotonic clock (a reading's sinceBoot), kept in
// memory only and started afresh with every run.

#include <VossaHelperCore/AppOpener.h>
#include <VossaHelperCore/CommitmentStore.h>
#include <VossaHelperCore/FileFlags.h>
#include <VossaHelperCore/HelperClock.h>
#include <VossaHelperCore/HelperCommitment.h>
#include <VossaHelperCore/HelperPeer.h>
#include <VossaHelperCore/HelperStatus.h>
#include <VossaHelperCore/SessionProbe.h>

#include <Foundation/Date.h>
#include <Foundation/Logger.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::helper {

class HelperEngine {
 public:
  // Why a commitment was let go.
  enum class Lift {
    ended,                // its owner ended it, or asked for a begin that left no time
    deadline,             // its time ran out while the daemon ran
    expiredAtStartup,     // the stored commitment had run out when the daemon started
    unreadableAtStartup,  // the stored commitment could not be decoded at start-up
  };
  // The case name, as written to the log.
  static std::string_view name(Lift lift);

  // Seconds.
  struct Timing {
    static constexpr double tick = 2;              // how often the daemon calls tick()
    static constexpr double silence = 6;           // quiet time before asking whether the app runs
    static constexpr double reopenGap = 15;        // least time between two requests to open it
    static constexpr double sessionEndGrace = 90;  // leave the app alone after the session ends
    static constexpr double checkpoint = 60;       // least time between two checkpoints in tick()
  };

  // The exit status terminate() gives while a commitment still holds (EX_TEMPFAIL).
  static constexpr std::int32_t exitWhileHolding = 75;

  // Takes one clock reading and asks the session probe for the console user; the store is not
  // read until startup().
  HelperEngine(std::unique_ptr<HelperClock> clock, std::unique_ptr<FileFlags> flags,
               std::unique_ptr<CommitmentStore> store, std::unique_ptr<SessionProbe> session,
               std::unique_ptr<AppOpener> opener);
  HelperEngine(const HelperEngine&) = delete;
  HelperEngine& operator=(const HelperEngine&) = delete;

  // Recovers the stored commitment; called once, right after creation.
  void startup();

  // Holds a commitment for the calling bundle until `until`, never longer than 24 hours after
  // `started` (or after now, when `started` lies in the future). True when the engine now holds
  // a commitment for this request.
  bool begin(const std::string& appPath, Date until, Date started, const HelperPeer& peer);
  // The owner's sign of life; true while the owner's commitment still holds.
  bool heartbeat(bool sessionEnding, const HelperPeer& peer);
  // Ends the owner's commitment; true when it was ended.
  bool end(const HelperPeer& peer);
  // The asking user's live commitment, or idle. Changes nothing.
  HelperStatus status(const HelperPeer& peer);

  // Checkpoints, the deadline, relocking and keeping the application running.
  void tick();
  // Saves the commitment, releases the flag for the stop and gives the exit status.
  std::int32_t terminate();

  bool isIdle() const { return !commitment_.has_value(); }
  const std::optional<HelperCommitment>& commitment() const { return commitment_; }
  const std::optional<Lift>& lastLift() const { return lastLift_; }

 private:
  void letGo(Lift lift);
  void relock(const HelperCommitment& c);
  void keepAppRunning(const HelperCommitment& c, double now);

  std::optional<HelperCommitment> commitment_;
  std::optional<Lift> lastLift_;
  std::unique_ptr<HelperClock> clock_;
  std::unique_ptr<FileFlags> flags_;
  std::unique_ptr<CommitmentStore> store_;
  std::unique_ptr<SessionProbe> session_;
  std::unique_ptr<AppOpener> opener_;
  Logger log_;
  double startedAt_ = 0;
  std::optional<double> lastHeartbeat_;
  std::optional<double> lastSeenRunning_;
  std::optional<std::uint32_t> console_;
  double consoleSince_ = 0;
  std::optional<double> sessionEndingAt_;
  std::optional<double> lastOpen_;
  std::optional<double> lastCheckpoint_;
};

}  // namespace vossa::helper
