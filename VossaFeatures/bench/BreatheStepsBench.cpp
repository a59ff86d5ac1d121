// The breathe window must show its picker at once: building the step stack over a window model on
// the picker and painting its first frame, offscreen at the window's first size of 520 x 560
// points. Goal: under 40 ms (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=BreathePicker

#include <BenchApplication.h>

#include <VossaFeatures/Breathe/BreatheSteps.h>

#include <VossaAppCore/Router.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_BreathePickerBuildAndFirstPaint520x560(benchmark::State& state) {
  design::bench::ensureApplication();
  appcore::modeltest::AppModelKit kit;
  appcore::AppModel model(kit.environment(), kit.exec);
  appcore::Router router;
  for (auto _ : state) {
    features::BreatheWindowModel breathe(model, std::nullopt);
    auto window = design::bench::hiddenWindow({520, 560});
    auto* view = new features::BreatheStepStack(breathe, router, nullptr, window.get());
    view->setGeometry(0, 0, 520, 560);
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    if (!dynamic_cast<features::BreathePickerStep*>(view->current())) state.SkipWithError("the picker does not show");
    window.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 40 ms (median)");
}
BENCHMARK(BM_BreathePickerBuildAndFirstPaint520x560)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
