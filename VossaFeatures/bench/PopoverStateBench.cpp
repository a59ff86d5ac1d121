// One build of the popover's state, which the popover makes every second while it is open, over the
// planner's largest input: 8 Blocks each naming all 20 lists of 200 apps, a focus session running,
// the Focus filter, and 2,000 activity events of the last day, at 10:00 on the kit's launch day.

#include <VossaFeatures/PopoverState.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/UnlockGrant.h>
#include <VossaFeatures/KeyText.h>

#include "../../VossaAppCore/bench/support/MaximalModel.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_PopoverState(benchmark::State& state) {
  appcore::modeltest::AppModelKit kit;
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

  for (auto _ : state) {
    features::PopoverState popover(*model, ten, features::KeyText::Style::names);
    benchmark::DoNotOptimize(popover);
  }
}

BENCHMARK(BM_PopoverState)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
