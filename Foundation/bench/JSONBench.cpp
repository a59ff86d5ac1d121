/*
 * Times a hundred dates going to ISO 8601 JSON text and back, as one figure.
 */
#include <Foundation/JSON.h>

#include <benchmark/benchmark.h>

using namespace vossa;

static void BM_EncodeDecodeDates(benchmark::State& state) {
  std::vector<Date> dates;
  // The half second gives every other date a fraction.
  for (int i = 0; i < 100; ++i) dates.push_back(Date(789264000.0 + i * 3600.5));
  for (auto _ : state) {
    auto text = json::encode(dates, json::DateStrategy::iso8601);
    auto back = json::decode<std::vector<Date>>(*text, json::DateStrategy::iso8601);
    benchmark::DoNotOptimize(back);
  }
}
BENCHMARK(BM_EncodeDecodeDates);
