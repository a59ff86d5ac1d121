// One build of the popover's state, which the popover makes every second while it is open, over the
// planner's largest input: 8 Blocks each naming all 20 lists of 200 apps, a focus session running,
// the Focus filter, and 2,000 activity events of the last day, at 10:00 on the kit's launch day.

#include <VossaFeatures/PopoverState.h>

#include <VossaFeatures/KeyText.h>

#include "PopoverBenchModel.h"

#include <benchmark/benchmark.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_PopoverState(benchmark::State& state) {
  appcore::modeltest::AppModelKit kit;
  auto model = features::bench::popoverModel(kit);
  const Date ten = model->now->wall;

  for (auto _ : state) {
    features::PopoverState popover(*model, ten, features::KeyText::Style::names);
    benchmark::DoNotOptimize(popover);
  }
}

BENCHMARK(BM_PopoverState)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
