// Each tab of the settings window must show at once: building a settings pane's view over an app
// model and painting its first frame, offscreen, at 600 points wide and the height it asks for.
// Goal: under 40 ms (median) for every pane.
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=SettingsPane

#include <BenchApplication.h>

#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/RawValue.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using Pane = appcore::Router::SettingsPane;

void BM_SettingsPaneBuildAndFirstPaint(benchmark::State& state) {
  design::bench::ensureApplication();
  const auto pane = static_cast<Pane>(state.range(0));
  appcore::modeltest::AppModelKit kit;
  appcore::AppModel model(kit.environment(), kit.exec);
  appcore::modeltest::RecordingRouter router;
  for (auto _ : state) {
    auto window = design::bench::hiddenWindow({features::SettingsPaneContent::width, 1});
    auto* view = new features::SettingsPaneView(pane, model, router, nullptr, window.get());
    window->resize(view->sizeHint());
    view->setGeometry(QRect(QPoint(0, 0), view->sizeHint()));
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    if (image.width() != features::SettingsPaneContent::width) state.SkipWithError("the pane is not 600 wide");
    window.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel(std::string(domain::rawValue(pane)) + "; goal: under 40 ms (median)");
}
BENCHMARK(BM_SettingsPaneBuildAndFirstPaint)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
