#pragma once
// The screen time the content benchmarks load: 35 measured days ending with the day of `noon`, each
// with 12 apps of one to twelve minutes (and a few seconds more each day back).

#include <DomainModel/AppID.h>
#include <DomainModel/LocalDay.h>
#include <DomainModel/ScreenTime.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

#include <string>

namespace vossa::features::benchsample {

inline domain::ScreenTime thirtyFiveMeasuredDays(Date noon, const Calendar& calendar) {
  domain::ScreenTime record;
  for (int d = 0; d < 35; ++d) {
    auto& day = record.days[domain::LocalDay(noon - d * 86'400.0, calendar)];
    for (int a = 0; a < 12; ++a) day[domain::AppID("com.example.app" + std::to_string(a))] = 60.0 * (a + 1) + d;
  }
  return record;
}

}  // namespace vossa::features::benchsample
