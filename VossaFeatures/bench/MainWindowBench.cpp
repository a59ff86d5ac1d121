// The main window must come up at once: building its root view (sidebar, toolbar row, section,
// toast layer) over the running seed's app model, laying it out and painting its first frame,
// offscreen at the window's first size of 1100 x 740 points, with the standard sections.
// Goal: under 100 ms (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=MainWindow

#include <BenchApplication.h>

#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/SidebarView.h>

#include <support/SeededModel.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_MainWindowFirstShowRunningSeed(benchmark::State& state) {
  design::bench::ensureApplication();
  features::featuretest::SeededModel seeded(appcore::Seed::running, "UTC", 10, 0);
  appcore::Router router;
  for (auto _ : state) {
    auto window = design::bench::hiddenWindow({1100, 740});
    auto* view = new features::MainWindowView(*seeded.model, router, features::SectionViews::standard(),
                                              features::sheetHost(), window.get());
    view->setGeometry(0, 0, 1100, 740);
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    if (view->sidebar()->width() != features::MainWindowView::sidebarIdeal)
      state.SkipWithError("the sidebar is not at its first width");
    window.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 100 ms (median)");
}
BENCHMARK(BM_MainWindowFirstShowRunningSeed)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
