// Advancing the screen-time record across clock jumps of years: a corrected clock, a dead clock
// battery, a reset to 1970. The record must stay small and the step quick.

#include <DomainModel/ScreenTime.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::domain;

// Advances a running record from `from` to `to` with an application in front. With `inputAt` the
// user's last input is that many seconds before `from`: within the idle limit the seconds after
// it are credited to the day the jump started from, which re-enters that day after the walk; at
// or past the limit nothing is credited and only the walked days remain.
void advanceAcrossAJump(benchmark::State& state, Date from, Date to, double inputBefore, std::size_t maximumDays) {
  const Calendar calendar(TimeZone::fromIdentifier("Europe/Berlin").value());
  const AppID app("com.example.Editor");
  ScreenTime base;
  base.record(ScreenTimeEvent::started(from - inputBefore), calendar);
  base.record(ScreenTimeEvent::frontmost(app, from - inputBefore), calendar);
  base.record(ScreenTimeEvent::activity(from - inputBefore, from - inputBefore), calendar);
  base.advance(from, calendar);

  std::size_t days = 0;
  for (auto _ : state) {
    ScreenTime record = base;
    record.advance(to, calendar);
    days = record.days.size();
    benchmark::DoNotOptimize(record);
  }
  state.counters["days"] = static_cast<double>(days);
  if (days > maximumDays) state.SkipWithError(("the record kept " + std::to_string(days) + " days").c_str());
}

constexpr Date june2015 = Date(456055200);  // 2015-06-15 10:00 UTC
constexpr Date june2025 = Date(771674400);  // 2025-06-15 10:00 UTC

// The clock jumps ten years ahead while the user is idle: the 61 days up to the new day remain.
void BM_ScreenTimeTenYearClockJump(benchmark::State& state) {
  advanceAcrossAJump(state, june2015, june2025, ScreenTime::idleLimit, 61);
}
BENCHMARK(BM_ScreenTimeTenYearClockJump)->Unit(benchmark::kMillisecond);

// The same jump right after input: the day the jump started from gets its last seconds back.
void BM_ScreenTimeTenYearClockJumpAfterInput(benchmark::State& state) {
  advanceAcrossAJump(state, june2015, june2025, 10, 62);
}
BENCHMARK(BM_ScreenTimeTenYearClockJumpAfterInput)->Unit(benchmark::kMillisecond);

// A clock reset to 1970-01-01 and put right in 2025.
void BM_ScreenTimeClockResetTo1970(benchmark::State& state) {
  advanceAcrossAJump(state, Date::fromTimeIntervalSince1970(ScreenTime::idleLimit), june2025, ScreenTime::idleLimit, 61);
}
BENCHMARK(BM_ScreenTimeClockResetTo1970)->Unit(benchmark::kMillisecond);

// An ordinary step: 30 seconds later on the same day, after input.
void BM_ScreenTimeOrdinaryStep(benchmark::State& state) {
  advanceAcrossAJump(state, june2025, june2025 + 30, 10, 1);
}
BENCHMARK(BM_ScreenTimeOrdinaryStep)->Unit(benchmark::kMicrosecond);

}  // namespace VOSSA_FILE
}  // namespace
