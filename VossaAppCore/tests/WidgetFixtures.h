#pragma once
// Widget snapshots for the feed's and publisher's tests: small, with two phases, and told apart by
// their Block count.

#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Date.h>

#include <cstdint>

namespace vossa::appcore::widget_fixtures {

// Written at `writtenAt`, reaching a day ahead: nothing scheduled from then, a Block coming an
// hour later.
inline shared::WidgetSnapshot sampleSnapshot(std::int64_t blockCount, Date writtenAt = Date(800'000'000)) {
  using Snap = shared::WidgetSnapshot;
  Snap s;
  s.writtenAt = writtenAt;
  s.isRunning = true;
  s.blockCount = blockCount;
  s.phases = {{writtenAt, Snap::State::nothingScheduled()},
              {writtenAt + 3600, Snap::State::next(Snap::Upcoming{"Deep work", std::nullopt, writtenAt + 3600,
                                                                  writtenAt + 7200, Snap::Level::firm})}};
  s.horizon = writtenAt + 86400;
  s.breathe = {"calm", 3};
  s.focusMinutes = 50;
  return s;
}

}  // namespace vossa::appcore::widget_fixtures
