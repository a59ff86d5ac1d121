// The Today section must come up at once and follow the model without a stall: the main window on
// Today over the running seed's app model, built, laid out and painted for its first frame
// offscreen at 1280 x 800 points (two columns); and one change of the model (the heartbeat's pass
// with the clock a minute on) with the Today view's rebuild, its layout and its paint.
// Goals: first paint under 50 ms, a rebuild under 10 ms (medians).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=Today

#include <BenchApplication.h>

#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/Today/TodayView.h>

#include <support/SeededModel.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/EnvironmentEntry.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_TodayFirstPaintRunningSeed(benchmark::State& state) {
  design::bench::ensureApplication();
  features::featuretest::SeededModel seeded(appcore::Seed::running, "UTC", 10, 0);
  appcore::Router router;
  bool twoColumns = true;
  for (auto _ : state) {
    auto window = design::bench::hiddenWindow({1280, 800});
    auto* view = new features::MainWindowView(*seeded.model, router, features::SectionViews::standard(),
                                              features::sheetHost(), window.get());
    view->setGeometry(0, 0, 1280, 800);
    // The window's size reaches the view through its environment: the rebuild that follows runs
    // before the first frame, as the event loop runs it.
    window->show();
    seeded.exec.runUntilIdle();
    QCoreApplication::processEvents();
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    auto* today = dynamic_cast<features::TodayView*>(view->content()->view());
    if (!today || today->currentLayout().columns != 2) twoColumns = false;
    window.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  if (!twoColumns) state.SkipWithError("Today is not in two columns");
  state.SetLabel("goal: under 50 ms (median)");
}
BENCHMARK(BM_TodayFirstPaintRunningSeed)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_TodayRebuildAfterOneModelChange(benchmark::State& state) {
  design::bench::ensureApplication();
  features::featuretest::SeededModel seeded(appcore::Seed::running, "UTC", 10, 0);
  appcore::Router router;
  features::MainWindowState windowState;
  auto window = design::bench::hiddenWindow({1280, 800});
  design::setEnvironmentEntry(window.get(), features::mainWindowState, &windowState);
  design::setEnvironmentEntry(window.get(), features::mainWindowMetrics, features::MainWindowMetrics{{1280, 800}});
  auto* view = new features::TodayView(*seeded.model, router, windowState, nullptr, window.get());
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(view);
  benchmark::DoNotOptimize(design::bench::firstFrame(*window).constBits());
  seeded.exec.runUntilIdle();
  bool oneRebuild = true;
  for (auto _ : state) {
    const int before = view->rebuilds();
    // The heartbeat's pass (a new moment, then `changed`), the one rebuild it asks for, the
    // layout and the paint.
    seeded.exec.advance(60);
    seeded.exec.runUntilIdle();
    QCoreApplication::processEvents();
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    if (view->rebuilds() != before + 1) oneRebuild = false;
  }
  if (!oneRebuild) state.SkipWithError("not one rebuild per change");
  state.SetLabel("goal: under 10 ms (median)");
}
BENCHMARK(BM_TodayRebuildAfterOneModelChange)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
