// The orb's pose over a long session script: every redraw asks the script for one pose (a binary
// search, one easing and a few multiplications), which must not touch the heap. Global operator
// new is counted so the figure shows any allocation.

#include <VossaBreathing/SessionScript.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "CountingNew.h"

using vossa::bench::allocations;

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::breathing;

// 300 markers cycling through every phase, some natural, over five minutes.
SessionScript longScript() {
  constexpr BreathPhase cycle[] = {BreathPhase::settle, BreathPhase::inhale, BreathPhase::topUp,
                                   BreathPhase::holdIn, BreathPhase::exhale, BreathPhase::holdOut};
  std::vector<PhaseMarker> markers;
  for (int i = 0; i < 300; ++i) {
    PhaseMarker m{i * 1.0, cycle[i % 6]};
    m.isNatural = i % 7 == 0;
    markers.push_back(m);
  }
  return SessionScript({domain::BreathStyle::reset, domain::BreathLength::five}, 300, std::move(markers), {});
}

// One iteration is 1,000,000 pose calls spread over the whole script.
void BM_MillionPoses(benchmark::State& state) {
  const SessionScript script = longScript();
  const long before = allocations.load();
  for (auto _ : state) {
    for (int i = 0; i < 1'000'000; ++i) {
      const OrbPose pose = script.pose(i * 0.0003);
      benchmark::DoNotOptimize(pose);
    }
  }
  state.counters["allocations"] = static_cast<double>(allocations.load() - before);
  state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_MillionPoses)->Unit(benchmark::kMillisecond);

}  // namespace VOSSA_FILE
}  // namespace
