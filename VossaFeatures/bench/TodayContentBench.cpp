// One build of the Today section's content, which the Today view makes on every change of the
// model: 8 Blocks (running, over, ended early, still to come, overnight, all day, disabled), 100
// unlock grants, 20,000 activity events over the last 35 days (an ended-early event in every
// hundred) and 35 measured days of screen time over 12 apps, at Monday 2 March 2026 12:00 UTC.

#include <VossaFeatures/Today/TodayContent.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include "ScreenTimeSample.h"

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/Block.h>
#include <DomainModel/UnlockGrant.h>
#include <VossaData/StoredKey.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using domain::Schedule;
using domain::TimeOfDay;

// Builds a fixture Block through the test kit. Each one blocks the same single website, so the
// Blocks differ only in name, schedule, mode and whether they are enabled.
domain::Block block(std::string name, Schedule schedule, domain::Mode mode, bool enabled = true) {
  return domain::domaintest::testBlock({.name = std::move(name),
                                        .websites = {"news.example"},
                                        .schedule = std::move(schedule),
                                        .mode = mode,
                                        .enabled = enabled});
}

void BM_TodayContent(benchmark::State& state) {
  appcore::modeltest::AppModelKit kit;
  // The offset is 10,830 s, so with noon at 12:00 the kit's origin falls at 08:59:30.
  const Date noon = kit.origin + 3 * 3600 + 30;  // 12:00
  // The callback keeps a reference to `kit`, so these clocks must not be read after `kit` has
  // gone.
  kit.clocks = std::make_shared<appcore::PinnedClocks>(noon, 1.0, [&kit] { return kit.exec.now(); });
  const auto every = domain::Weekdays::everyDay();
  // Order matters: the ended-early events below take their names from the first three entries, and
  // every grant takes the id of the first. At noon, Night's end lies before its start, so it runs
  // past midnight, and Paused would cover this moment were it not disabled.
  const std::vector<domain::Block> blocks{
      block("Work", Schedule::range(every, TimeOfDay(9, 0), TimeOfDay(17, 0)), domain::Mode::firm),
      block("Early", Schedule::range(every, TimeOfDay(6, 0), TimeOfDay(8, 0)), domain::Mode::gentle),
      block("Morning", Schedule::range(every, TimeOfDay(8, 0), TimeOfDay(11, 0)), domain::Mode::gentle),
      block("Evening", Schedule::range(every, TimeOfDay(18, 0), TimeOfDay(22, 0)), domain::Mode::firm),
      block("Night", Schedule::range(every, TimeOfDay(23, 0), TimeOfDay(6, 0)), domain::Mode::gentle),
      block("Everything", Schedule::allDay({domain::Weekday::monday}), domain::Mode::gentle),
      block("Weekend", Schedule::allDay({domain::Weekday::saturday, domain::Weekday::sunday}), domain::Mode::gentle),
      block("Paused", Schedule::range(every, TimeOfDay(12, 0), TimeOfDay(13, 0)), domain::Mode::firm, false),
  };
  for (const domain::Block& b : blocks) kit.store->save(b);
  // Forty days back puts the first use before the oldest event, which is 35 days old.
  kit.store->set(data::StoredKey<Date>("firstUse"), noon - 40 * 86'400.0);
  auto model = kit.makeModel();
  model->start(false);

  std::vector<domain::ActivityEvent> events;
  events.reserve(20'000);
  const double span = 35 * 86'400.0;
  for (int i = 0; i < 20'000; ++i) {
    // Events run oldest first, 3,024,000 s / 20,000 = 151.2 s apart: the first is exactly 35 days
    // before noon, the last 151.2 s before it. `span` is a double, so the division keeps its
    // fraction.
    const Date at = noon - span + span * i / 20'000;
    if (i % 100 == 0)
      events.push_back(domain::ActivityEvent::endedEarly(blocks[static_cast<std::size_t>(i / 100) % 3].name, at));
    else
      events.push_back(domain::ActivityEvent::reachedFor(domain::UnlockTarget::website("news.example"), at));
  }
  appcore::AppModelTestAccess::assign(model->events, std::move(events));

  std::vector<domain::UnlockGrant> grants;
  // Grants start a minute apart going backwards, from 12:00 for i = 0 to 10:21 for i = 99, each
  // for a different site.
  for (int i = 0; i < 100; ++i)
    grants.emplace_back(UUID(), domain::UnlockTarget::website("site" + std::to_string(i) + ".example"), blocks[0].id,
                        std::nullopt, noon - 60.0 * i, domain::UnlockWindow::fifteen);
  appcore::AppModelTestAccess::assign(model->grants, std::move(grants));

  appcore::AppModelTestAccess::assign(model->screenTime,
                                      features::benchsample::thirtyFiveMeasuredDays(noon, kit.environment().calendar()));

  // Only building and destroying the content is timed; the model is filled once before the loop
  // and reused by its iterations.
  for (auto _ : state) {
    features::TodayContent content(*model);
    benchmark::DoNotOptimize(content);
  }
}

BENCHMARK(BM_TodayContent)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
