// A sheet must come up at once when the router asks for it (a key, a link, a button): from the
// router's sheet set to the sheet's first frame over the main window, offscreen, with the window
// shown at 1100 x 740 points beforehand. The focus sheet over the running seed, and the edit sheet
// of a Block that uses 20 lists (the Block editor with its chips, summary and mode cards).
// Goal: under 50 ms (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=SheetHost

#include <BenchApplication.h>

#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/SheetPresentation.h>

#include <support/SeededModel.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using Sheet = appcore::Router::Sheet;

void firstPaint(benchmark::State& state, appcore::AppModel& model, const Sheet& sheet) {
  design::bench::ensureApplication();
  appcore::Router router;
  auto window = design::bench::hiddenWindow({1100, 740});
  auto* view = new features::MainWindowView(model, router, features::SectionViews::standard(), features::sheetHost(),
                                            window.get());
  view->setGeometry(0, 0, 1100, 740);
  design::bench::firstFrame(*window);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    router.sheet.set(sheet);
    features::SheetPresentation* shown = view->sheet();
    if (!shown) {
      state.SkipWithError("no sheet was presented");
      break;
    }
    const QImage image = design::bench::firstFrame(*shown);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    router.sheet.set(std::nullopt);
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 50 ms (median)");
}

void BM_SheetHostFocusSheetFirstPaint(benchmark::State& state) {
  design::bench::ensureApplication();
  features::featuretest::SeededModel seeded(appcore::Seed::running, "UTC", 10, 0);
  firstPaint(state, *seeded.model, Sheet::focus());
}
BENCHMARK(BM_SheetHostFocusSheetFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SheetHostBlockEditorTwentyListsFirstPaint(benchmark::State& state) {
  design::bench::ensureApplication();
  features::featuretest::SeededModel seeded(appcore::Seed::fresh, "UTC", 10, 0);
  std::vector<UUID> lists;
  for (int i = 0; i < 20; ++i) {
    const domain::AppList list = appcore::modeltest::testList(
        {.name = "List " + std::to_string(i + 1), .websites = {"site" + std::to_string(i) + ".example"}});
    if (!seeded.model->save(list).has_value()) {
      state.SkipWithError("a list was refused");
      return;
    }
    lists.push_back(list.id);
  }
  const domain::Block block = appcore::modeltest::testBlock({.name = "Twenty", .lists = lists});
  if (!seeded.model->save(block).has_value()) {
    state.SkipWithError("the Block was refused");
    return;
  }
  firstPaint(state, *seeded.model, Sheet::editBlock(block.id));
}
BENCHMARK(BM_SheetHostBlockEditorTwentyListsFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
