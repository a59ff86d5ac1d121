/*
 * Judges from a saved record whether the app should be relaunched, may open, or was bypassed, and
 * maps that record to JSON in the group container.
 */
#include <SharedState/KeepAliveState.h>

#include <SharedState/AppGroup.h>

#include <Foundation/Files.h>

namespace vossa::shared {

bool KeepAliveState::shouldRelaunch(Date now) const {
  return !clean && commitmentUntil && *commitmentUntil > now;
}

bool KeepAliveState::mayOpen(std::string_view bundlePath) const {
  if (!isInBin(bundlePath)) return true;
  return ultraHard && !appReleased;
}

// Tests the last update, not now, against the commitment, so a bypass is still reported after the
// commitment has ended. With a commitment until 1000 and a last update at 400, it holds once now
// exceeds 400 plus bypassGap; a last update at 1000 never counts.
bool KeepAliveState::wasBypassed(bool relaunchedByAgent, Date now) const {
  if (clean) return false;
  if (!ultraHard || relaunchedByAgent) return false;
  if (!commitmentUntil) return false;
  if (!(now - updatedAt > bypassGap)) return false;
  return updatedAt < *commitmentUntil;
}

KeepAliveState KeepAliveState::fromJSON(const json::Decoder& d) {
  KeepAliveState s;
  s.pid = d.decode<std::int32_t>("pid");
  s.appPath = d.decode<std::string>("appPath");
  s.clean = d.decode<bool>("clean");
  s.commitmentUntil = d.decodeIfPresent<Date>("commitmentUntil");
  s.ultraHard = d.decode<bool>("ultraHard");
  // Records without these two keys still decode, with both read as false.
  s.appReleased = d.decodeIfPresent<bool>("appReleased").value_or(false);
  s.bypassNoted = d.decodeIfPresent<bool>("bypassNoted").value_or(false);
  s.updatedAt = d.decode<Date>("updatedAt");
  return s;
}

void KeepAliveState::toJSON(json::Encoder& e) const {
  e.encode("pid", pid);
  e.encode("appPath", appPath);
  e.encode("clean", clean);
  e.encodeIfPresent("commitmentUntil", commitmentUntil);
  e.encode("ultraHard", ultraHard);
  e.encode("appReleased", appReleased);
  e.encode("bypassNoted", bypassNoted);
  e.encode("updatedAt", updatedAt);
}

const SharedFile<KeepAliveState>& KeepAliveState::file() {
  static const SharedFile<KeepAliveState> f(fileName, AppGroup::container());
  return f;
}

}  // namespace vossa::shared
