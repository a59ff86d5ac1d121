#pragma once
// Fixed sample data for the widgets: one moment for each kind of content and one snapshot, all
// on 12 October 2026 of the calendar the caller passes (a Monday in the Gregorian calendar), so
// the same pictures come out on every machine and in every time zone. The host shows the `now`
// sample as its placeholder.
//
// Names: date(_:_:day:calendar:), moment(_:calendar:) and snapshot(calendar:) keep their base names.

#include <VossaWidgetsUI/WidgetContent.h>

#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

namespace vossa::widgets::WidgetFixtures {

// hour:minute on `day` October 2026, the components resolved by the calendar in its own time
// zone; the current date when the calendar cannot form that date.
Date date(int hour, int minute, int day, const Calendar& calendar);

// The sample moment for a kind of content:
//   now, breathe  10:48, the sample Block "Deep Work" (9:00 to 12:00, gentle, lavender book) runs
//   next          12:05, "Wind Down" (mauve moon, firm) comes from 22:00 to 07:00 the next day
//   focus         10:52, a firm focus session from 10:40 to 11:30 over Social and Chat
//   paused        10:48, the sample Block, but the application is not running
//   none          10:48, no Blocks at all and an all-zero week
// Today counts 4 breaths, 9 minutes and 6 stayed off (paused 1, 1, 0; none 0, 0, 0); the six
// days before count v breaths, 2v minutes and v stayed off for v = 3, 5, 2, 6, 4, 1. Three Blocks
// (none: 0), a one-minute calm breath and 50 focus minutes.
shared::WidgetMoment moment(WidgetContent::State state, const Calendar& calendar);

// The `now` moment as a running snapshot: one phase from its date, a horizon a day later, its
// week as the days, no lists and no Blocks.
shared::WidgetSnapshot snapshot(const Calendar& calendar);

}  // namespace vossa::widgets::WidgetFixtures
