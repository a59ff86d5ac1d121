// The status widget's timeline as the host asks for it: reading and decoding "widgets.json", then
// 240 entries, each with its moment. The snapshot holds 97 phases: a focus session running now for
// three hours (a countdown step every minute), then 96 phases every 15 minutes. The figures are
// the median time per timeline and, as the counter "heldBytes", the memory the timeline holds once
// made (every heap block it keeps, counted by this program's allocator).
// Run: build-release/VossaWidgets/VossaWidgetsHostBench --benchmark_filter=Timeline

#include <VossaWidgets/VossaProvider.h>

#include <SharedState/SharedFile.h>
#include <SharedState/WidgetSnapshot.h>

#include <Foundation/CalendarSource.h>
#include <Foundation/Date.h>
#include <Foundation/TimeZone.h>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace {
namespace VOSSA_FILE {

std::atomic<long long> liveBytes{0};

}  // namespace VOSSA_FILE
}  // namespace

// Every heap block of the program is counted while it lives.
void* operator new(std::size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  VOSSA_FILE::liveBytes += static_cast<long long>(malloc_usable_size(block));
  return block;
}
void operator delete(void* block) noexcept {
  if (!block) return;
  VOSSA_FILE::liveBytes -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;
using Snap = shared::WidgetSnapshot;

// Monday 4 May 2026, 08:00:45 UTC.
const Date benchNow = Date(799574445);

Snap focusThenPhases() {
  Snap s;
  s.writtenAt = benchNow - 60;
  s.isRunning = true;
  s.blockCount = 8;
  s.horizon = benchNow + 2 * 86400;
  const Date focusEnd = benchNow + 10800;
  s.phases.push_back({benchNow - 60, Snap::State::focus(Snap::Running("Focus", std::nullopt, std::nullopt,
                                                                      benchNow - 60, focusEnd, Snap::Level::firm,
                                                                      {"Social", "News", "Video"}))});
  for (int i = 0; i < 96; ++i) {
    const Date start = focusEnd + 900.0 * i;
    Snap::Running running("Block " + std::to_string(i), std::nullopt, Snap::Look{"sage", "leaf"}, start,
                          start + 900, Snap::Level::gentle, {"Social"});
    s.phases.push_back({start, i % 2 ? Snap::State::block(running)
                                     : Snap::State::next(Snap::Upcoming{"Wind Down", std::nullopt, start + 900,
                                                                        start + 4500, Snap::Level::gentle})});
  }
  for (int d = 6; d >= 0; --d) s.days.push_back({benchNow - 86400.0 * d - 28845, 3, 6, 2});
  s.breathe = {"calm", 1};
  s.focusMinutes = 50;
  return s;
}

void BM_Timeline97PhasesRunningFocus(benchmark::State& state) {
  char pattern[] = "/tmp/vossa-timeline-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const shared::SharedFile<Snap> file(Snap::fileName, folder);
  if (!file.write(focusThenPhases())) {
    state.SkipWithError("the snapshot could not be written");
    return;
  }
  const VossaProvider provider(
      std::make_shared<FixedCalendarSource>(Calendar(*TimeZone::fromIdentifier("Europe/Berlin")), Locale("en_GB")),
      file.path(), [] { return benchNow; });
  long long held = 0;
  std::size_t entries = 0;
  for (auto _ : state) {
    const long long before = liveBytes.load();
    VossaTimeline timeline = provider.timeline(benchNow);
    held = liveBytes.load() - before;
    entries = timeline.entries.size();
    benchmark::DoNotOptimize(timeline);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["heldBytes"] = static_cast<double>(held);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Timeline97PhasesRunningFocus)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
