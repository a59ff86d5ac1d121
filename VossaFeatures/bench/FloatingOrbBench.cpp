// The floating orb's live face over a minute of a running breath: 1800 frames of its 33 ms
// timeline fire on virtual time (the face built from the session's live values: ring, pose, cue
// and time left) and each frame paints the 160 x 160 card offscreen at a device pixel ratio of 2,
// as a display of that density would. The breath is an hour-long script cycling in, hold and out
// every 4 s, so every frame shows a cue. The figure that matters is `core`: the share of one core
// the orb takes at 30 frames a second (the CPU time of the minute's frames over 60 s).
// Goal: `core` under 0.05 (5 % of one core); Google Benchmark prints 0.0056 as "5.6m".
// Measured: taskset -c 0,1 build-release/bench/VossaFeaturesBench --benchmark_filter=FloatingOrb
// (load 10: median 338 ms CPU for the minute, core 0.0056, i.e. 0.6 % of one core)

#include <BenchApplication.h>

#include <VossaFeatures/Breathe/BreatheWindowModel.h>
#include <VossaFeatures/Breathe/FloatingOrbView.h>
#include <VossaFeatures/Pause/PauseSteps.h>

#include <support/BreathKit.h>

#include <VossaAppCore/Router.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_FloatingOrbLiveMinute(benchmark::State& state) {
  design::bench::ensureApplication();
  features::breathtest::BreathKit k;
  k.breathing->scriptFor = features::breathtest::hourOfBreaths;
  appcore::AppModel& model = k.start();
  appcore::Router router;
  features::BreatheWindowModel breathe(model, domain::SessionKey{domain::BreathStyle::calm, domain::BreathLength::five});
  auto window = design::bench::hiddenWindow({160, 160});
  auto* view = new features::FloatingOrbView(breathe, router, false, window.get());
  view->setGeometry(0, 0, 160, 160);
  window->show();
  QApplication::processEvents();
  if (!view->isAnimating()) state.SkipWithError("the live face does not run");

  constexpr int frames = 60 * 30;
  QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  for (auto _ : state) {
    for (int i = 0; i < frames; ++i) {
      k.kit.exec.advance(features::pauseFrameInterval / 1000.0);
      image.fill(Qt::transparent);
      view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
      benchmark::DoNotOptimize(image.constBits());
    }
  }
  if (!view->face().live || view->face().line.startsWith(QStringLiteral(" ·")))
    state.SkipWithError("the orb shows no live cue");
  // CPU seconds per minute of frames: the share of one core.
  state.counters["core"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 60, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel("goal: core under 0.05");
}
BENCHMARK(BM_FloatingOrbLiveMinute)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
