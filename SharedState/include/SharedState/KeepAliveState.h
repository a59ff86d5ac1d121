#pragma once
// The keep-alive state: what the application tells the keep-alive agent (and its own next launch)
// through "keepalive.json" in the shared container, with the three rules its readers apply.
//
// JSON (sorted keys, ISO 8601 dates, unknown keys ignored):
//   {"appPath": s, "appReleased": b?, "bypassNoted": b?, "clean": b, "commitmentUntil": date?,
//    "pid": int32, "ultraHard": b, "updatedAt": date}
// "appReleased" and "bypassNoted" read as false when missing; "commitmentUntil" is left out when
// absent. A missing required key or a value of the wrong type reads as no state at all.
//
// Names: shouldRelaunch(at:), mayOpen(fromBin:) and wasBypassed(relaunchedByAgent:at:) are
// shouldRelaunch, mayOpen and wasBypassed.

#include <SharedState/SharedFile.h>

#include <Foundation/Date.h>
#include <Foundation/JSON.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::shared {

struct KeepAliveState {
  std::int32_t pid = 0;                  // the application process that wrote the file
  std::string appPath;                   // the running application's bundle
  bool clean = false;                    // true only when written as the application quits with permission
  std::optional<Date> commitmentUntil;   // the end of the current refusal to quit; absent when quitting is allowed
  bool ultraHard = false;                // whether that refusal is Ultra Hard
  bool appReleased = false;              // whether the user released the application from the app guard
  bool bypassNoted = false;              // an Ultra Hard bypass was already noted in this commitment
  Date updatedAt;                        // the writer's wall-clock time when it built the state

  // The seconds that must pass after "updatedAt" before a launch counts as a bypass.
  static constexpr TimeInterval bypassGap = 120;

  // The application should be brought back: the last run did not end cleanly and its commitment
  // still holds (strictly later than now).
  bool shouldRelaunch(Date now) const;
  // The bundle at `bundlePath` may be opened: any bundle outside the Bin; one in the Bin only under
  // an Ultra Hard commitment the user has not released.
  bool mayOpen(std::string_view bundlePath) const;
  // The previous run was stopped under an Ultra Hard commitment that still held when it last wrote,
  // more than 120 s ago, and this launch was not a relaunch by the agent or the helper.
  bool wasBypassed(bool relaunchedByAgent, Date now) const;

  bool operator==(const KeepAliveState&) const = default;

  static KeepAliveState fromJSON(const json::Decoder& d);
  void toJSON(json::Encoder& e) const;

  // "keepalive.json" in the shared container; its path is worked out once per process.
  static const SharedFile<KeepAliveState>& file();
  static constexpr const char* fileName = "keepalive.json";
};

}  // namespace vossa::shared
