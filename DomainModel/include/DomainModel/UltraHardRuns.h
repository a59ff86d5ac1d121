#pragma once
// The Ultra Hard run bookkeeping: every running Ultra Hard occurrence of a Block, and a running Ultra
// Hard focus session, gets one run on the trusted clock, so that it holds for its whole length
// whatever the wall clock does, and no chain of back-to-back Ultra Hard time holds for more than
// 24 hours of trusted time.
//
// update brings the stored run list up to date for a moment; the planner calls it first in every
// plan, and the app model stores the result when it changed:
//  1. Runs still active, or ended at most 48 hours ago on the trusted clock, are kept in order.
//     When the input has no previous look (the trusted clock started afresh, so stored runs belong
//     to an older time base and cannot be compared with the moment) every stored run is dropped.
//  2. Running Ultra Hard occurrences (enabled, firm, Ultra Hard without a turn-off in effect, not
//     ended early, with content) and a running firm Ultra Hard focus session not ended early are
//     taken earliest start first.
//  3. One without a run gets a new one; one whose run ended while the wall clock was later set back
//     into the occurrence (its projected wall end more than 30 seconds before the occurrence's
//     start) gets a new run in the old one's place; others are left alone.
//  A new run is credited with the wall time already served, at most the trusted time since the
//  previous look when the clock was not steady; its stretch reaches back over adjacent runs and
//  over back-to-back Ultra Hard occurrences found by walking back through the schedules; it ends at
//  the occurrence's end or 24 hours after its stretch start, whichever comes first (length 0 when
//  the stretch has already held 24 hours).
//
// Names: update(_:at:calendar:) is update(input, moment, calendar).

#include <DomainModel/BlockInput.h>
#include <DomainModel/TrustedTime.h>
#include <DomainModel/UltraHardRun.h>

#include <Foundation/Calendar.h>

#include <vector>

namespace vossa::domain::UltraHardRuns {

// The longest a stretch of back-to-back Ultra Hard time holds on the trusted clock: 24 hours.
inline constexpr double maximumStretch = 86400;
// An ended run is dropped once its trusted end lies more than this far behind the moment.
inline constexpr double keepAfterEnd = 172800;
// A run that ended at most this long before a new run's start continues its stretch; a run whose
// projected wall end lies at most this long before its occurrence's start counts as served.
inline constexpr double adjacencyMargin = 30;
// The walk back over earlier occurrences looks at most this many steps back.
inline constexpr int walkBackLimit = 16;

// The new ordered run list for the moment. Never fails.
std::vector<UltraHardRun> update(const BlockInput& input, const Moment& moment, const Calendar& calendar);

}  // namespace vossa::domain::UltraHardRuns
