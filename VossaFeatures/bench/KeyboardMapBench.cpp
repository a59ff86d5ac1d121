// The keyboard-shortcuts window must show its map at once: building the map view over an app
// model and painting its first frame, offscreen at the window's first size of 1180 x 900 points
// (three runs of three cards). Goal: under 50 ms (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=KeyboardMap

#include <VossaFeatures/KeyboardMapView.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/LanguageType.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

// One application object for the process, on the offscreen platform, with the design's faces.
void ensureApplication() {
  static int argc = 1;
  static char name[] = "VossaFeaturesBench";
  static char* argv[] = {name, nullptr};
  static const bool made = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
    design::registerSystemFonts();
    return true;
  }();
  (void)made;
}

void BM_KeyboardMapBuildAndFirstPaint1180x900(benchmark::State& state) {
  ensureApplication();
  appcore::modeltest::AppModelKit kit;
  appcore::AppModel model(kit.environment(), kit.exec);
  for (auto _ : state) {
    auto window = std::make_unique<QWidget>();
    window->setAttribute(Qt::WA_DontShowOnScreen);
    design::setVossaSystemTextScale(window.get(), 1.0);
    window->resize(1180, 900);
    auto* view = new features::KeyboardMapView(model, window.get());
    view->setGeometry(0, 0, 1180, 900);
    window->show();
    QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    window->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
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
