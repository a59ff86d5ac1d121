#pragma once
// The popover benchmarks' app model: the planner's largest input (8 Blocks each naming all 20
// lists of 200 apps, a focus session running, the Focus filter) at 10:00 on the kit's launch day,
// with 2,000 reaches in the day before.

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/UnlockGrant.h>

#include "../../VossaAppCore/bench/support/MaximalModel.h"

#include <memory>
#include <utility>
#include <vector>

namespace vossa::features::bench {

inline std::unique_ptr<appcore::AppModel> popoverModel(appcore::modeltest::AppModelKit& kit) {
  appcore::benchmodel::storeMaximalInput(kit);
  auto model = kit.makeModel();
  model->start(false);
  kit.exec.advance(appcore::benchmodel::untilTen);
  const Date ten = model->now->wall;
  std::vector<domain::ActivityEvent> events;
  events.reserve(2'000);
  for (int i = 0; i < 2'000; ++i)
    events.push_back(domain::ActivityEvent::reachedFor(domain::UnlockTarget::website("news.example"), ten - 40.0 * i));
  appcore::AppModelTestAccess::assign(model->events, std::move(events));
  return model;
}

}  // namespace vossa::features::bench
