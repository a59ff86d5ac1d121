// The Breathe section's recent rows, which the section builds again on every change of the
// model's settings, events and clock: 5,000 activity events over the last 35 days, 2,000 of them
// breaths (every other one started from a pause) and 3,000 reach-fors of twelve targets, at
// Monday 2 March 2026 12:00 UTC. The reaches lie 200 s apart from the breaths' starts, farther
// than the reach window, so every pause breath among the newest walks every event for its reach:
// the slowest case.

#include <VossaFeatures/Breathe/BreatheSection.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include "ScreenTimeSample.h"

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/UnlockGrant.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_RecentBreathRows(benchmark::State& state) {
  appcore::modeltest::AppModelKit kit;
  auto model = features::benchsample::startedFortyDaysIn(kit);
  const Date noon = kit.wall();

  constexpr int total = 5'000;
  std::vector<domain::ActivityEvent> events;
  events.reserve(total);
  const double span = 35 * 86'400.0;
  int breaths = 0;
  for (int i = 0; i < total; ++i) {
    const Date at = noon - span + span * i / total;
    if (i % 5 < 2) {
      const domain::BreathEntry entry = breaths++ % 2 ? domain::BreathEntry::breathe : domain::BreathEntry::pause;
      events.push_back(domain::ActivityEvent::breath(domain::BreathRecord(
          UUID(), domain::SessionKey{domain::BreathStyle::calm, domain::BreathLength::three}, entry, at, 180, true,
          std::nullopt)));
    } else {
      const std::string n = std::to_string(i % 12);
      events.push_back(domain::ActivityEvent::reachedFor(domain::UnlockTarget::app(domain::AppID("com.example.app" + n)),
                                                         at - 200));
    }
  }
  appcore::AppModelTestAccess::assign(model->events, std::move(events));

  for (auto _ : state) {
    std::vector<features::RecentBreaths::Row> rows = features::RecentBreaths::rows(*model, features::RecentBreaths::cardLimit);
    benchmark::DoNotOptimize(rows);
  }
}

BENCHMARK(BM_RecentBreathRows)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
