// A veil's pause must show at once when the user reaches for a blocked app: building a PauseView
// over an app model (its pause model, the screen and the picker step) and painting its first
// frame, offscreen, at 800 x 600 points. Goal: under 30 ms (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=PauseView

#include <BenchApplication.h>

#include <VossaFeatures/Pause/PauseView.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaBlocking/Reach.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_PauseViewBuildAndFirstPaint(benchmark::State& state) {
  design::bench::ensureApplication();
  appcore::modeltest::AppModelKit kit;
  appcore::AppModel model(kit.environment(), kit.exec);
  const blocking::Reach reach{UUID(),
                              blocking::ReachTarget::app(blocking::AppIdentity{"com.example.mailbox", "Mailbox", 4242,
                                                                               std::nullopt}),
                              blocking::Reach::Presentation::veil(), Date(0)};
  for (auto _ : state) {
    auto window = design::bench::hiddenWindow({800, 600});
    auto* view = new features::PauseView(reach, model, nullptr, window.get());
    view->setGeometry(0, 0, 800, 600);
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    if (image.width() != 800) state.SkipWithError("the pause is not 800 wide");
    window.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 30 ms (median)");
}
BENCHMARK(BM_PauseViewBuildAndFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
