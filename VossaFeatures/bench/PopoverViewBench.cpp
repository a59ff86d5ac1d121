// The status item's popover must open at once and cost next to nothing while it stays open:
// - opening: building the popover view over the planner's largest input (8 Blocks of 20 lists of
//   200 apps, a focus session, the Focus filter, 2,000 events of the day) and painting its first
//   frame, offscreen. Goal: under 25 ms (median).
// - staying open: the once-a-second rebuild of its state and the repaint it causes; 60 of them
//   make a minute shown, so the processor's share of one core is the time of one tick over 1 s.
//   Goal: under 1 % (a tick under 10 ms).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=Popover

#include <BenchApplication.h>

#include <VossaFeatures/PopoverView.h>

#include "PopoverBenchModel.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_PopoverOpenAndFirstPaint(benchmark::State& state) {
  design::bench::ensureApplication();
  appcore::modeltest::AppModelKit kit;
  auto model = features::bench::popoverModel(kit);
  appcore::modeltest::RecordingRouter router;
  for (auto _ : state) {
    auto window = design::bench::hiddenWindow({320, 1});
    auto* view = new features::PopoverView(*model, router, {}, window.get());
    window->resize(view->sizeHint());
    view->setGeometry(QRect(QPoint(0, 0), view->sizeHint()));
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    if (image.width() != 320) state.SkipWithError("the popover is not 320 wide");
    window.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 25 ms (median)");
}
BENCHMARK(BM_PopoverOpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PopoverTickWhileShown(benchmark::State& state) {
  design::bench::ensureApplication();
  appcore::modeltest::AppModelKit kit;
  auto model = features::bench::popoverModel(kit);
  appcore::modeltest::RecordingRouter router;
  auto window = design::bench::hiddenWindow({320, 1});
  auto* view = new features::PopoverView(*model, router, {}, window.get());
  window->resize(view->sizeHint());
  view->setGeometry(QRect(QPoint(0, 0), view->sizeHint()));
  design::bench::firstFrame(*window);
  for (auto _ : state) {
    // One second on: the tick rebuilds the state; the repaint follows.
    kit.exec.advance(1.0);
    QCoreApplication::processEvents();
    const QImage frame = window->grab().toImage();
    benchmark::DoNotOptimize(frame.constBits());
  }
  if (view->screen().rebuilds() < 2) state.SkipWithError("the popover did not tick");
  state.SetLabel("one tick of a second shown; share of a core = this time / 1 s; goal: under 1 %");
}
BENCHMARK(BM_PopoverTickWhileShown)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
