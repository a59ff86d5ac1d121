// The host reads "widgets.json" anew whenever the application asks it to reload the controls: here
// both controls' currentValue from a file of about 200 KB (a running snapshot of a week of phases,
// the last a focus session), each answer taken on the main thread's next turn. One iteration asks
// both controls; the median of the repetitions is the figure.
// Run: build-release/VossaWidgets/VossaWidgetsHostBench

#include <VossaWidgets/ControlValues.h>

#include <VossaWidgetsUI/WidgetFixtures.h>

#include <SharedState/SharedFile.h>
#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/ManualExecutor.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;
using shared::WidgetSnapshot;

void BM_ControlCurrentValuesFrom200KB(benchmark::State& state) {
  const Calendar calendar;
  const Date now(800'000'000);
  char pattern[] = "/tmp/vossa-controls-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  const shared::SharedFile<WidgetSnapshot> file(WidgetSnapshot::fileName, folder);

  WidgetSnapshot snapshot = WidgetFixtures::snapshot(calendar);
  snapshot.phases.clear();
  // Blocks of 13 minutes with their lists, then a focus session running now.
  Date start = now - 7 * 86400.0;
  while (start < now - 1380) {
    snapshot.phases.push_back(WidgetSnapshot::Phase{
        start, WidgetSnapshot::State::block(WidgetSnapshot::Running(
                   "Morning focus", std::nullopt, WidgetSnapshot::Look{"lavender", "sun.horizon"}, start, start + 780,
                   WidgetSnapshot::Level::firm, {"Social", "News", "Video"}))});
    start = start + 780;
  }
  snapshot.phases.push_back(WidgetSnapshot::Phase{
      now - 600, WidgetSnapshot::State::focus(WidgetSnapshot::Running("Focus", std::nullopt, std::nullopt, now - 600,
                                                                      now + 3000, WidgetSnapshot::Level::gentle, {}))});
  snapshot.horizon = now + 7200;
  if (!file.write(snapshot)) {
    state.SkipWithError("cannot write the snapshot");
    return;
  }
  const auto bytes = std::filesystem::file_size(file.path());

  ManualExecutor executor(now.timeIntervalSinceReferenceDate());
  const ControlValueSource source{file, [now] { return now; }, [calendar] { return calendar; }};
  const BreatheValue breathe(executor, source);
  const FocusValue focus(executor, source);
  int answers = 0;
  for (auto _ : state) {
    breathe.currentValue([&](ControlContent c) { answers += c.isOn ? 2 : 1; });
    focus.currentValue([&](ControlContent c) { answers += c.isOn ? 2 : 1; });
    executor.runUntilIdle();
  }
  benchmark::DoNotOptimize(answers);
  state.counters["fileKB"] = static_cast<double>(bytes) / 1024;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_ControlCurrentValuesFrom200KB)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
