// The keyboard-shortcuts window must show its map at once: building the map view over an app
// model and painting its first frame, offscreen at the window's first size of 1180 x 900 points
// (three runs of three cards). Goal: under 50 ms (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=KeyboardMap

#include <BenchApplication.h>

#include <VossaFeatures/KeyboardMapView.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_KeyboardMapBuildAndFirstPaint1180x900(benchmark::State& state) {
  design::bench::ensureApplication();
  appcore::modeltest::AppModelKit kit;
  appcore::AppModel model(kit.environment(), kit.exec);
  for (auto _ : state) {
    auto window = design::bench::hiddenWindow({1180, 900});
    auto* view = new features::KeyboardMapView(model, window.get());
    view->setGeometry(0, 0, 1180, 900);
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    if (view->columnCount() != 3) state.SkipWithError("the map does not show three columns");
    window.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 50 ms (median)");
}
BENCHMARK(BM_KeyboardMapBuildAndFirstPaint1180x900)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
