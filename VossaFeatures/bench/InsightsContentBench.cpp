// One build of the Insights section's content for the last 30 days, which the Insights view makes
// on every change of the model: 20,000 activity events over the last 35 days (reach-fors of twelve
// targets, stay-offs, and breaths with moods) and 35 measured days of screen time over 12 apps, at
// Monday 2 March 2026 12:00 UTC, 40 days after the first use.

#include <VossaFeatures/Insights/InsightsContent.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include "ScreenTimeSample.h"

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/Insights.h>
#include <DomainModel/UnlockGrant.h>
#include <VossaData/StoredKey.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_InsightsContentThirtyDays(benchmark::State& state) {
  appcore::modeltest::AppModelKit kit;
  auto model = features::benchsample::startedFortyDaysIn(kit);
  const Date noon = kit.wall();  // 12:00

  std::vector<domain::ActivityEvent> events;
  events.reserve(20'000);
  const double span = 35 * 86'400.0;
  const domain::Mood moods[] = {domain::Mood::calmer, domain::Mood::same, domain::Mood::restless};
  for (int i = 0; i < 20'000; ++i) {
    const Date at = noon - span + span * i / 20'000;
    if (i % 10 == 0) {
      events.push_back(domain::ActivityEvent::breath(domain::BreathRecord(
          UUID(), domain::SessionKey{domain::BreathStyle::calm, domain::BreathLength::one}, domain::BreathEntry::pause, at,
          60, true, moods[static_cast<std::size_t>(i / 10) % 3])));
    } else if (i % 10 == 1) {
      events.push_back(domain::ActivityEvent::stayedOff(domain::StayedOffSource::picker, at));
    } else {
      const std::string n = std::to_string(i % 12);
      events.push_back(domain::ActivityEvent::reachedFor(
          i % 2 ? domain::UnlockTarget::website("site" + n + ".example")
                : domain::UnlockTarget::app(domain::AppID("com.example.app" + n)),
          at));
    }
  }
  appcore::AppModelTestAccess::assign(model->events, std::move(events));

  appcore::AppModelTestAccess::assign(model->screenTime,
                                      features::benchsample::thirtyFiveMeasuredDays(noon, kit.environment().calendar()));

  for (auto _ : state) {
    features::InsightsContent content(*model, domain::InsightsRange::thirtyDays);
    benchmark::DoNotOptimize(content);
  }
}

BENCHMARK(BM_InsightsContentThirtyDays)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
