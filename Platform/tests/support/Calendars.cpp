/*
 * Turns zone names and ISO 8601 texts into values for tests, stopping in fatal() on a bad one, so
 * the optional dereferenced afterwards always holds a value.
 */
#include "Calendars.h"

#include <Foundation/Fatal.h>
#include <Foundation/JSON.h>
#include <Foundation/TimeZone.h>

#include <string>

namespace vossa::testsupport {

Calendar zonedCalendar(const char* zoneIdentifier) {
  auto zone = TimeZone::fromIdentifier(zoneIdentifier);
  if (!zone) vossa::fatal(std::string("unknown time zone in a test: ") + zoneIdentifier);
  return Calendar(*zone);
}

Date isoDate(const char* text) {
  auto date = json::parseISO8601(text);
  if (!date) vossa::fatal(std::string("not an ISO 8601 date in a test: ") + text);
  return *date;
}

}  // namespace vossa::testsupport
