/*
 * Times five calendar operations in a zone with daylight-saving changes. Each benchmark builds its
 * calendar before the timed loop and feeds it dates from one shared sequence, which starts over
 * after 4096 calls.
 */
#include <Foundation/Calendar.h>

#include <benchmark/benchmark.h>

using namespace vossa;

namespace {
namespace VOSSA_FILE {

// Falls back to UTC when the zone cannot be found; the runs then meet no clock changes.
Calendar berlinCalendar() { return Calendar(TimeZone::fromIdentifier("Europe/Berlin").value_or(TimeZone::utc())); }

// Dates stepping through several years at an odd stride, so every call lands on a different day and
// wall time, daylight-saving changes included.
Date benchDate(std::int64_t i) { return Date(757382400.0 + static_cast<double>(i % 4096) * 37241.0); }


static void BM_CalendarStartOfDay(benchmark::State& state) {
  Calendar calendar = berlinCalendar();
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(calendar.startOfDay(benchDate(i++)));
}
BENCHMARK(BM_CalendarStartOfDay);

// Half past two is skipped in Berlin on the spring change day, giving 03:00, and shown twice in
// autumn, giving the first.
static void BM_CalendarWallTimeOnDay(benchmark::State& state) {
  Calendar calendar = berlinCalendar();
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(calendar.dateBySettingHour(2, 30, 0, benchDate(i++)));
}
BENCHMARK(BM_CalendarWallTimeOnDay);

static void BM_CalendarWeekday(benchmark::State& state) {
  Calendar calendar = berlinCalendar();
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(calendar.component(Calendar::Component::weekday, benchDate(i++)));
}
BENCHMARK(BM_CalendarWeekday);

// Adding a day keeps the wall time, so across a change it spans 23 or 25 hours.
static void BM_CalendarAddOneDay(benchmark::State& state) {
  Calendar calendar = berlinCalendar();
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(calendar.date(Calendar::Component::day, 1, benchDate(i++)));
}
BENCHMARK(BM_CalendarAddOneDay);

static void BM_CalendarMondayWeekInterval(benchmark::State& state) {
  Calendar calendar = berlinCalendar();
  std::int64_t i = 0;
  for (auto _ : state) {
    Calendar monday = calendar;  // as callers do: a Monday-first copy per call
    // 2 is Monday; the copied calendar starts its weeks on Sunday, 1.
    monday.setFirstWeekday(2);
    benchmark::DoNotOptimize(monday.dateInterval(Calendar::Component::weekOfYear, benchDate(i++)));
  }
}
BENCHMARK(BM_CalendarMondayWeekInterval);

}  // namespace VOSSA_FILE
}  // namespace
