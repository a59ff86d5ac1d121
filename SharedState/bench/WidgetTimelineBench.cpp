// A widget timeline from the fullest snapshot the application writes: the first phase and 96 more,
// one every 15 minutes over the 24 hours, alternating running Blocks, focus sessions and Blocks
// due next, read in a zone with daylight saving, with the widget host's span and limit.

#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Calendar.h>
#include <Foundation/TimeZone.h>

#include <benchmark/benchmark.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::shared;
using Snap = WidgetSnapshot;

// Monday 5 January 2026, 10:00 UTC.
const Date benchNow = Date(789300000);

Snap fullestSnapshot() {
  Snap s;
  s.writtenAt = benchNow;
  s.isRunning = true;
  s.blockCount = 8;
  s.horizon = benchNow + 86400;
  for (int i = 0; i < 97; ++i) {
    const Date start = benchNow + 900.0 * i;
    Snap::Running running("Block " + std::to_string(i), std::nullopt, Snap::Look{"sage", "leaf"}, start,
                          start + 1800, Snap::Level::firm, {});
    switch (i % 3) {
      case 0: s.phases.push_back({start, Snap::State::block(running)}); break;
      case 1: s.phases.push_back({start, Snap::State::focus(running)}); break;
      default:
        s.phases.push_back({start, Snap::State::next(Snap::Upcoming{"Next", std::nullopt, start + 900, start + 4500,
                                                                    Snap::Level::gentle})});
    }
  }
  s.breathe = Snap::Breath{"calm", 1};
  s.focusMinutes = 50;
  return s;
}

void BM_TimelineDates97Phases(benchmark::State& state) {
  const Snap s = fullestSnapshot();
  const Calendar calendar(*TimeZone::fromIdentifier("Europe/Berlin"));
  for (auto _ : state) {
    auto dates = s.timelineDates(benchNow + 30, calendar, 10800, 240);
    benchmark::DoNotOptimize(dates);
  }
}
BENCHMARK(BM_TimelineDates97Phases)->Unit(benchmark::kMicrosecond);

}  // namespace VOSSA_FILE
}  // namespace
