// Mixing one 20 ms period (48 kHz stereo) as the live engine's write callback does: the voice and
// tones from their decoded-ahead rings, and the ambience looped from its buffer at its own rate.
// Global operator new is counted so the figure shows any allocation in the mixing.

#include <VossaBreathing/LiveAudio.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "../CountingNew.h"

using vossa::bench::allocations;

namespace {
namespace VOSSA_FILE {

using namespace vossa::breathing;

void BM_MixOnePeriod(benchmark::State& state) {
  constexpr std::size_t period = liveOutputRate / 50;
  std::vector<float> out(period * liveOutputChannels);
  std::vector<float> voice(period * liveOutputChannels, 0.25f);
  std::vector<float> tones(period * liveOutputChannels, 0.5f);
  // Ten seconds of stereo ambience at 44.1 kHz, so the loop resamples.
  std::vector<float> ambience(441000 * 2);
  for (std::size_t i = 0; i < ambience.size(); ++i) ambience[i] = static_cast<float>(i % 200) / 200.f - 0.5f;
  double position = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    std::memset(out.data(), 0, out.size() * sizeof(float));
    mixFrames(out.data(), voice.data(), period, 1.0f);
    mixFrames(out.data(), tones.data(), period, 0.8f);
    mixLoop(out.data(), period, ambience.data(), ambience.size() / 2, 2, 44100, position, 0.794f);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.counters["allocations"] = static_cast<double>(allocations.load() - before);
}
BENCHMARK(BM_MixOnePeriod)->Repetitions(20)->ComputeStatistics("p99", [](const std::vector<double>& v) {
  std::vector<double> sorted = v;
  std::sort(sorted.begin(), sorted.end());
  return sorted[static_cast<std::size_t>(0.99 * (sorted.size() - 1))];
});

}  // namespace VOSSA_FILE
}  // namespace
