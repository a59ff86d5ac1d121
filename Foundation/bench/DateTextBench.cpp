// The Today and Insights views write their date line, reset day and range text on every rebuild:
// one locale and zone, the formatter already in the thread's cache.
#include <Foundation/DateText.h>

#include <benchmark/benchmark.h>

using namespace vossa;

namespace {
namespace VOSSA_FILE {

const Locale british("en_GB");
const TimeZone london = TimeZone::fromIdentifier("Europe/London").value_or(TimeZone::utc());

// A different day and time on every call, through a little over a year.
Date benchDate(std::int64_t i) { return Date(799000000.0 + static_cast<double>(i % 4096) * 9817.0); }

static void BM_FormatSkeleton(benchmark::State& state) {
  benchmark::DoNotOptimize(formatSkeleton(benchDate(0), "EEEEdMMMM", british, london));  // warms the cache
  std::int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(formatSkeleton(benchDate(i++), "EEEEdMMMM", british, london));
}
BENCHMARK(BM_FormatSkeleton)->Iterations(10000)->Repetitions(9)->ReportAggregatesOnly(true);

static void BM_FormatInterval(benchmark::State& state) {
  benchmark::DoNotOptimize(formatInterval(benchDate(0), benchDate(1), "dMMMM", british, london));
  std::int64_t i = 0;
  for (auto _ : state) {
    const Date start = benchDate(i++);
    benchmark::DoNotOptimize(formatInterval(start, start + 6 * 86400.0 - 1, "dMMMM", british, london));
  }
}
BENCHMARK(BM_FormatInterval)->Iterations(10000)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
