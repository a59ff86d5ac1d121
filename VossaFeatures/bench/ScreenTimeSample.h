#pragma once
// The screen time the content benchmarks load: 35 measured days ending with the day of `noon`, each
// with 12 apps of one to twelve minutes (and a few seconds more each day back); and the insights
// benchmarks' model, started at noon 40 days after its first use.

#include <DomainModel/AppID.h>
#include <DomainModel/LocalDay.h>
#include <DomainModel/ScreenTime.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Clocks.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaData/StoredKey.h>

#include <memory>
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

// Pins the kit's clocks at 12:00 UTC of its first day (Monday 2 March 2026) and returns that time.
inline Date pinAtNoon(appcore::modeltest::AppModelKit& kit) {
  const Date noon = kit.origin + 3 * 3600 + 30;
  kit.clocks = std::make_shared<appcore::PinnedClocks>(noon, 1.0, [&kit] { return kit.exec.now(); });
  return noon;
}

// A model of the kit, started at noon (pinAtNoon) 40 days after its first use.
inline std::unique_ptr<appcore::AppModel> startedFortyDaysIn(appcore::modeltest::AppModelKit& kit) {
  const Date noon = pinAtNoon(kit);
  kit.store->set(data::StoredKey<Date>("firstUse"), noon - 40 * 86'400.0);
  auto model = kit.makeModel();
  model->start(false);
  return model;
}

}  // namespace vossa::features::benchsample
