#pragma once
// Calendars and dates for tests, named by zone identifier and ISO 8601 text.

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

namespace vossa::testsupport {

// The Gregorian calendar in the zone; a zone identifier ICU does not know is a mistake in the test
// and aborts with its name.
Calendar zonedCalendar(const char* zoneIdentifier);
// The instant of an ISO 8601 text ("2026-01-05T09:30:00Z"); text that does not parse aborts.
Date isoDate(const char* text);

}  // namespace vossa::testsupport
