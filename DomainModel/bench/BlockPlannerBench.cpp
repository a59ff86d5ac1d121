// The planner on the largest input the system allows: 8 Blocks, 20 lists of 200 apps and 40
// websites, 50 grants, 40 Ultra Hard runs, a focus session and a Focus filter, each Block, the
// session and the filter naming 1, 4 or all 20 lists. One reconcile pass plans, asks when to look
// again and reads the plan's status; blocking then asks open-tests. The figures with a target say
// it in their label.

#include <DomainModel/BlockPlanner.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;

UUID numberedID(unsigned kind, unsigned n) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%04X%08X", kind, n);
  return *UUID::parse(text);
}

std::string appName(unsigned list, unsigned n) {
  return "com.example.vendor" + std::to_string(list) + ".Application" + std::to_string(n);
}

std::string siteName(unsigned list, unsigned n) { return "site" + std::to_string(n) + ".list" + std::to_string(list) + ".com"; }

// Monday 5 January 2026, 10:00 UTC.
const Date benchNow = Date(789300000);
const TrustedInstant benchTrusted{400000};

// listsPerBlock: how many of the 20 lists each Block, the session and the filter name.
BlockInput maximalInput(unsigned listsPerBlock, bool withRuns) {
  BlockInput in;
  for (unsigned l = 0; l < 20; ++l) {
    std::vector<AppRef> apps;
    for (unsigned a = 0; a < 200; ++a) apps.push_back(AppRef{AppID(appName(l, a)), "App " + std::to_string(a)});
    std::vector<std::string> sites;
    for (unsigned s = 0; s < 40; ++s) sites.push_back(siteName(l, s));
    in.lists.emplace_back(numberedID(1, l), "List " + std::to_string(l), Look{}, std::nullopt, std::move(apps),
                          std::set<AppCategory>{}, std::move(sites), Date(0));
  }
  auto listsFrom = [&](unsigned first) {
    std::vector<UUID> ids;
    for (unsigned k = 0; k < listsPerBlock; ++k) ids.push_back(numberedID(1, (first + k) % 20));
    return ids;
  };
  for (unsigned b = 0; b < 8; ++b) {
    const bool ultraHard = b < 4;
    const Mode mode = b < 6 ? Mode::firm : Mode::gentle;
    // Every Block is running at 10:00; they end at different times.
    Schedule schedule = Schedule::range(Weekdays::everyDay(), TimeOfDay(8 + b % 2, 0), TimeOfDay(11 + b, 30));
    in.blocks.emplace_back(numberedID(2, b), "Block " + std::to_string(b), Look{}, listsFrom(b * 2),
                           std::vector<AppRef>{}, std::vector<std::string>{}, std::move(schedule), mode, ultraHard,
                           std::nullopt, true, std::nullopt, Date(0));
  }
  for (unsigned g = 0; g < 50; ++g) {
    UnlockTarget target = g % 2 ? UnlockTarget::app(AppID(appName(g % 20, g))) : UnlockTarget::website(siteName(g % 20, g % 40));
    in.grants.emplace_back(numberedID(3, g), std::move(target), std::nullopt, std::nullopt, benchNow - 60.0 * g,
                           UnlockWindow::fifteen);
  }
  if (withRuns) {
    // This morning's runs of the four Ultra Hard Blocks, and older ones of the days before.
    for (unsigned r = 0; r < 40; ++r) {
      const unsigned b = r % 4;
      const double daysBack = r / 4;
      const Date start = benchNow - 3600.0 * (2 - b % 2) - 86400.0 * daysBack;
      const TrustedInstant trustedStart = benchTrusted - (benchNow - start);
      in.runs.emplace_back(RunSource::block(numberedID(2, b), start), trustedStart, 3600.0 * (3 + b) + 1800,
                           trustedStart, start);
    }
    in.lastLook = benchTrusted - 30;
    in.clockSteady = true;
  }
  in.focus = FocusSession(numberedID(4, 0), benchNow - 600, FocusSession::Duration::long_, listsFrom(5), Mode::firm,
                          false, std::nullopt);
  in.focusFilter = FocusFilter{listsFrom(11), Mode::gentle, benchNow - 7200};
  for (unsigned a = 0; a < 10; ++a) in.alwaysOpen.insert(AppID(appName(a, a)));
  in.focusName = "Focus";
  in.focusFilterName = "Focus filter";
  return in;
}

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
