#pragma once
// The clock time at which a running source stops blocking, as the editors name it: the end of the
// Ultra Hard run that holds it when one does, else the end of its occurrence, in the application's
// locale and the time zone of its calendar.

#include <VossaAppCore/AppEnvironment.h>

#include <DomainModel/BlockPlan.h>
#include <VossaCopy/Format.h>

#include <string>

namespace vossa::features {

inline std::string sourceEndTime(const domain::ActiveSource& source, const appcore::AppEnvironment& env) {
  const Date end = source.ultraHardUntil.value_or(source.interval.end());
  return copy::Format::time(end, env.locale(), env.calendar().timeZone());
}

}  // namespace vossa::features
