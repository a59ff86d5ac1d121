// One frame of the first run's breath: the page's 1/30 s redraw fires on virtual time (reading
// the session's live values into the ring, the orb, the cue and the caption) and the page is
// painted offscreen at a device pixel ratio of 2, in the dark appearance, 640 x 520 points. The
// breath is an hour-long script cycling in, hold and out every 4 s under a caption, so every
// frame shows a cue. Goal: the median frame well under 1/30 s on one of two cores, so that 30
// frames a second leave room on two cores.
// Measured: taskset -c 0,1 build-release/bench/VossaFeaturesBench --benchmark_filter=FirstRunBreathing

#include <BenchApplication.h>

#include <VossaFeatures/FirstRun/FirstRunBreathSteps.h>
#include <VossaFeatures/FirstRun/FirstRunModel.h>

#include <support/BreathKit.h>

#include <VossaBreathing/SessionScript.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_FirstRunBreathingFrame(benchmark::State& state) {
  design::bench::ensureApplication();
  features::breathtest::BreathKit k;
  k.breathing->scriptFor = features::breathtest::hourOfBreaths;
  k.start();
  features::FirstRunModel firstRun(*k.model);
  firstRun.begin();
  auto window = design::bench::hiddenWindow({640, 520});
  design::setColorScheme(window.get(), design::ColorScheme::dark);
  auto* column = new QVBoxLayout(window.get());
  auto* page = new features::FirstRunBreathingStep(firstRun);
  column->addWidget(page);
  window->show();
  QApplication::processEvents();

  QImage image(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  for (auto _ : state) {
    k.kit.exec.advance(features::FirstRunBreathingStep::redrawInterval);
    image.fill(Qt::transparent);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
  }
  if (!page->currentLook() || !page->currentLook()->cue) state.SkipWithError("the breath shows no cue");
  state.SetLabel("goal: the median well under 33 ms");
}
BENCHMARK(BM_FirstRunBreathingFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
