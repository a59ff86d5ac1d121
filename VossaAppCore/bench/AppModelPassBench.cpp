// One reconcile pass of the app model at the planner's largest input: 8 running Blocks, each, the
// focus session and the Focus filter naming all 20 lists of 200 apps and 40 websites, and 50
// grants, over the in-memory store and the recording services of the model's tests. The pass
// plans, saves what changed, tells the blocking service and arms its timer.

#include "support/MaximalModel.h"

#include <benchmark/benchmark.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::appcore;

void BM_ModelPassEveryBlockAllLists(benchmark::State& state) {
  modeltest::AppModelKit kit;
  // The planner's input moved to the kit's launch time, so the same Blocks run and the same
  // grants are open; the model makes its own Ultra Hard runs in its first pass.
  domain::BlockInput input = benchmodel::storeMaximalInput(kit);
  kit.store->set(data::StoredKey<std::vector<domain::UnlockGrant>>::unlockGrants(), input.grants);
  kit.exec.advance(benchmodel::untilTen);

  auto model = kit.makeModel();
  model->start(false);
  std::size_t sources = 0;
  for (auto _ : state) {
    model->refresh();
    sources = model->plan->sources().size();
    kit.blocking->calls.clear();
  }
  state.counters["sources"] = static_cast<double>(sources);
  state.SetLabel("target: median under 1000 us");
}

BENCHMARK(BM_ModelPassEveryBlockAllLists)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
