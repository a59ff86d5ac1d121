// The first-run window must come up at once and its pages must cross-fade smoothly.
//
// - BM_FirstRunWindowFirstFrame: what the window coordinator does when asked for the first-run
//   window (a new first-run model, the root view over it in a 720 x 560 window) up to the first
//   painted frame of the breath page, offscreen. Goal: under 100 ms (median), like the main window.
// - BM_FirstRunCrossFadeFrame: one frame of the cross-fade from the breath page to setting up this
//   computer, half-way through it (both pages drawn, each through its opacity): a 1/60 s step of
//   the fade on virtual time and the window painted. Goal: the median well under 1/60 s.
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=FirstRun

#include <BenchApplication.h>

#include <VossaFeatures/FirstRun/FirstRunModel.h>
#include <VossaFeatures/FirstRun/FirstRunView.h>

#include <support/BreathKit.h>

#include <VossaAppCore/Router.h>
#include <VossaDesign/Tween.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_FirstRunWindowFirstFrame(benchmark::State& state) {
  design::bench::ensureApplication();
  features::breathtest::BreathKit k;
  k.start();
  appcore::Router router;
  for (auto _ : state) {
    auto window = design::bench::hiddenWindow(features::FirstRunView::contentSize);
    auto firstRun = std::make_unique<features::FirstRunModel>(*k.model);
    auto* view = new features::FirstRunView(*firstRun, *k.model, router, {}, window.get());
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    if (view->size() != features::FirstRunView::contentSize) state.SkipWithError("the view is not 720 x 560");
    window.reset();
    firstRun.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 100 ms (median)");
}
BENCHMARK(BM_FirstRunWindowFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_FirstRunCrossFadeFrame(benchmark::State& state) {
  design::bench::ensureApplication();
  features::breathtest::BreathKit k;
  k.start();
  design::setMotionExecutor(&k.kit.exec);
  appcore::Router router;
  QImage image(features::FirstRunView::contentSize, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    auto window = design::bench::hiddenWindow(features::FirstRunView::contentSize);
    auto firstRun = std::make_unique<features::FirstRunModel>(*k.model);
    auto* view = new features::FirstRunView(*firstRun, *k.model, router, {}, window.get());
    design::bench::firstFrame(*window);
    firstRun->skipBreath();
    k.kit.exec.advance(0.3);
    if (view->screen()->fadingPages() != 1) state.SkipWithError("no cross-fade runs");
    state.ResumeTiming();

    k.kit.exec.advance(1.0 / 60);
    image.fill(Qt::transparent);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());

    state.PauseTiming();
    window.reset();
    firstRun.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  design::setMotionExecutor(nullptr);
  state.SetLabel("goal: the median well under 16 ms");
}
BENCHMARK(BM_FirstRunCrossFadeFrame)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
