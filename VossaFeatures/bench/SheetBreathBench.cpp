// One frame of a sheet's live breath: the view's 1/60 s redraw fires on virtual time (a BreathFrame
// built from the session's live values) and the view, 472 points wide as in a 520-point sheet, is
// painted offscreen at a device pixel ratio of 2 in the dark appearance: ring, orb, cue, caption
// and time line. The breath is an hour-long script cycling in, hold and out every 4 s under a
// caption, so every frame shows a cue. Goal: the median frame under 5 ms (a display frame is
// 16.7 ms).
// Measured: taskset -c 0,1 build-release/bench/VossaFeaturesBench --benchmark_filter=SheetBreath

#include <BenchApplication.h>

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/SheetScaffold.h>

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

void BM_SheetBreathFrame(benchmark::State& state) {
  design::bench::ensureApplication();
  features::breathtest::BreathKit k;
  k.breathing->scriptFor = features::breathtest::hourOfBreaths;
  appcore::AppModel& model = k.start();
  auto player = features::BreathPlayerModel::make({domain::BreathStyle::calm, domain::BreathLength::three},
                                                  domain::BreathEntry::endEarly, model);
  player->session().setCaptionsOn(true);
  player->start();
  auto window = design::bench::hiddenWindow({472, 400});
  design::setColorScheme(window.get(), design::ColorScheme::dark);
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  auto* view = new features::SheetBreath(player, std::nullopt);
  column->addWidget(view);
  window->show();
  QApplication::processEvents();

  QImage image(view->size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  for (auto _ : state) {
    k.kit.exec.advance(features::SheetBreath::redrawInterval);
    image.fill(Qt::transparent);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
  }
  if (!view->currentLook().frame.cue || !view->currentLook().frame.caption)
    state.SkipWithError("the breath shows no cue or caption");
  state.SetLabel("goal: the median under 5 ms");
}
BENCHMARK(BM_SheetBreathFrame)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
