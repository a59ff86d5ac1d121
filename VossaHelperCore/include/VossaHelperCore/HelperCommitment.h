#pragma once
// The helper's one commitment: an application bundle that stays in place and is reopened until
// a requested end, and never longer than 24 hours after the start.
//
// The end is never stored as a date. The record keeps the seconds that were left at a
// checkpoint reading and counts the time passed since from a later reading: by the monotonic
// clock within one boot session, by the wall clock across a restart (never less than the time
// since the new boot, never less than zero). Every operation is a pure function of the record
// and a reading.

#include <VossaHelperCore/ClockReading.h>

#include <Foundation/Date.h>

#include <cstdint>
#include <string>

namespace vossa::helper {

struct HelperCommitment {
  // The longest a commitment may run, counted from startedWall.
  static constexpr double maximum = 86400;

  std::string appPath;    // the committed application bundle
  std::uint32_t uid = 0;  // the user who began the commitment
  Date startedWall;       // the start by the wall clock; the 24-hour ceiling counts from it
  double remaining = 0;     // seconds left at the checkpoint until the requested end
  double capRemaining = 0;  // seconds left at the checkpoint until the 24-hour ceiling
  ClockReading checkpoint;  // the reading at which remaining and capRemaining were brought up to date
  bool locked = false;      // the helper set the file flag on the bundle for this commitment

  HelperCommitment() = default;
  HelperCommitment(std::string appPath, std::uint32_t uid, Date startedWall, double remaining,
                   double capRemaining, ClockReading checkpoint, bool locked)
      : appPath(std::move(appPath)), uid(uid), startedWall(startedWall), remaining(remaining),
        capRemaining(capRemaining), checkpoint(std::move(checkpoint)), locked(locked) {}

  bool operator==(const HelperCommitment&) const = default;

  // Time passed from the checkpoint to the reading.
  double elapsed(const ClockReading& now) const;
  // Time of the commitment left at the reading; zero or less means over.
  double timeLeft(const ClockReading& now) const;
  // The commitment still holds at the reading (time left strictly above zero).
  bool isLive(const ClockReading& now) const;
  // The wall-clock end, seen from the reading (in the past once the time is over).
  Date ends(const ClockReading& now) const;
  // The same commitment with its checkpoint moved to the reading; the time left at that
  // reading does not change.
  HelperCommitment rebased(const ClockReading& now) const;

  // The reading lies in the checkpoint's boot session and the monotonic clock has not gone back.
  bool continues(const ClockReading& now) const;
  // What the wall clock says is left of the 24 hours at the reading.
  double wallCeiling(const ClockReading& now) const;

  // JSON: the seven fields under their own names, "checkpoint" as a ClockReading.
  static HelperCommitment fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;
};

}  // namespace vossa::helper

template <>
struct std::hash<vossa::helper::HelperCommitment> {
  std::size_t operator()(const vossa::helper::HelperCommitment& c) const noexcept;
};
