// One widget snapshot at the planner's largest input: 8 running Blocks, each, the focus session and
// the Focus filter naming all 20 lists of 200 apps and 40 websites, plus 100 open unlock grants
// ending 8 s apart, so the planner is stepped the full 96 times the snapshot allows, all within
// the first quarter hour. Every step plans the whole input and resolves the widget state; the
// running focus session is what the widgets show throughout, so the steps make one phase.

#include "support/MaximalModel.h"

#include <benchmark/benchmark.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::appcore;

void BM_WidgetSnapshotAtTheStepCap(benchmark::State& state) {
  modeltest::AppModelKit kit;
  benchmodel::storeMaximalInput(kit);
  const Date ten = kit.origin + benchmodel::untilTen;
  // 100 grants begun 8 s apart within the last quarter hour: 100 distinct ends ahead.
  std::vector<domain::UnlockGrant> grants;
  for (unsigned g = 0; g < 100; ++g) {
    const unsigned list = g % 20;
    domain::UnlockTarget target =
        g % 2 ? domain::UnlockTarget::app(domain::AppID(domain::benchinput::appName(list, g)))
              : domain::UnlockTarget::website(domain::benchinput::siteName(list, g % 40));
    grants.emplace_back(domain::benchinput::numberedID(3, g), std::move(target), std::nullopt, std::nullopt,
                        ten - 8.0 * g, domain::UnlockWindow::fifteen);
  }
  kit.store->set(data::StoredKey<std::vector<domain::UnlockGrant>>::unlockGrants(), grants);
  kit.exec.advance(benchmodel::untilTen);

  auto model = kit.makeModel();
  model->start(false);
  std::size_t phases = 0;
  for (auto _ : state) {
    shared::WidgetSnapshot snapshot = model->widgetSnapshot(true);
    phases = snapshot.phases.size();
    benchmark::DoNotOptimize(snapshot);
  }
  state.counters["sources"] = static_cast<double>(model->plan->sources().size());
  state.counters["grantsInForce"] = static_cast<double>(model->plan->unlocks().size());
  state.counters["phases"] = static_cast<double>(phases);
}

BENCHMARK(BM_WidgetSnapshotAtTheStepCap)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
