// The planner on the largest input the system allows (support/MaximalInput.h). One reconcile
// pass plans, asks when to look again and reads the plan's status; blocking then asks open-tests.
// The figures with a target say it in their label.

#include <DomainModel/BlockPlanner.h>

#include "support/MaximalInput.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;
using namespace vossa::domain::benchinput;

// One reconcile pass: the plan, the next wall change and the plan's status queries.
void passOver(benchmark::State& state, unsigned listsPerBlock, bool withRuns, const char* label = nullptr) {
  const Calendar calendar(TimeZone::fromIdentifier("Europe/Berlin").value());
  const BlockInput input = maximalInput(listsPerBlock, withRuns);
  const Moment now{benchNow, benchTrusted};
  const AppID probe(appName(3, 17));
  std::size_t sources = 0;
  for (auto _ : state) {
    BlockPlan plan = BlockPlanner::plan(input, now, calendar);
    auto next = BlockPlanner::nextWallChange(input, now.wall, calendar);
    benchmark::DoNotOptimize(next);
    benchmark::DoNotOptimize(plan.strictness());
    benchmark::DoNotOptimize(plan.isBlocking());
    benchmark::DoNotOptimize(plan.isUltraHardRunning());
    benchmark::DoNotOptimize(plan.source(std::optional<AppID>(probe), std::nullopt));
    benchmark::DoNotOptimize(plan.source(std::string_view("www.site3.list7.com")));
    benchmark::DoNotOptimize(plan.unlockTarget("www.site3.list7.com"));
    sources = plan.sources().size();
  }
  state.counters["sources"] = static_cast<double>(sources);
  if (label) state.SetLabel(label);
}

void BM_PlanPass(benchmark::State& state) { passOver(state, 1, true); }
void BM_PlanPassFirstLook(benchmark::State& state) { passOver(state, 1, false); }
void BM_PlanPassFourListsEach(benchmark::State& state) { passOver(state, 4, true); }
// The true maximum: every Block, the session and the filter name all 20 lists.
void BM_PlanPassEveryBlockAllLists(benchmark::State& state) {
  passOver(state, 20, true, "target: median under 1000 us");
}

// 200 open-tests against a maximal plan: 100 applications and 100 hosts, blocked and not.
void openTestsOn(benchmark::State& state, unsigned listsPerBlock) {
  const Calendar calendar(TimeZone::fromIdentifier("Europe/Berlin").value());
  const BlockPlan plan =
      BlockPlanner::plan(maximalInput(listsPerBlock, true), Moment{benchNow, benchTrusted}, calendar);
  std::vector<AppID> apps;
  std::vector<std::string> hosts;
  for (unsigned i = 0; i < 100; ++i) {
    apps.emplace_back(appName(i % 25, i * 7 % 200));
    hosts.push_back((i % 3 ? "www." : "") + siteName(i % 25, i % 45));
  }
  const std::optional<AppCategory> category = AppCategory("public.app-category.productivity");
  for (auto _ : state) {
    int open = 0;
    for (const auto& app : apps) open += plan.isOpen(app, category);
    for (const auto& host : hosts) open += plan.isOpen(std::string_view(host));
    benchmark::DoNotOptimize(open);
  }
  state.SetLabel("target: median under 100 us");
}

void BM_OpenTests200(benchmark::State& state) { openTestsOn(state, 4); }
void BM_OpenTests200EveryBlockAllLists(benchmark::State& state) { openTestsOn(state, 20); }

BENCHMARK(BM_PlanPass)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlanPassFirstLook)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlanPassFourListsEach)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlanPassEveryBlockAllLists)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenTests200)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenTests200EveryBlockAllLists)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
