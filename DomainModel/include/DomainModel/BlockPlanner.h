#pragma once
// The planner: what is blocked at one moment, and when that can next change.
//
// plan brings the Ultra Hard runs up to date, then makes a source for every enabled Block with
// content that is held by an active Ultra Hard run of a non-ended occurrence (Ultra Hard, kept past
// the schedule's wall end until the run ends on the trusted clock) or that has a running, not ended
// occurrence (gentle or firm); then the focus session the same way; then the Focus filter (from the
// earlier of its start and now to the distant future, never Ultra Hard). Sources go strictest
// first; among equals the Focus filter last, then the later end first, then the order of making.
// A grant counts while active and while no firm or Ultra Hard source began after it was given.
//
// nextWallChange gives the first wall date after `date` at which an enabled Block's occurrence ends
// or begins, a pending Ultra Hard turn-off falls due, an active grant ends or the running focus
// session ends; none when there is no such date.
//
// Names: plan(_:at:calendar:) is plan(input, moment, calendar); nextWallChange(_:at:calendar:) is
// nextWallChange(input, date, calendar).

#include <DomainModel/BlockInput.h>
#include <DomainModel/BlockPlan.h>
#include <DomainModel/TrustedTime.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

#include <optional>

namespace vossa::domain::BlockPlanner {

BlockPlan plan(const BlockInput& input, const Moment& moment, const Calendar& calendar);

std::optional<Date> nextWallChange(const BlockInput& input, Date date, const Calendar& calendar);

}  // namespace vossa::domain::BlockPlanner
