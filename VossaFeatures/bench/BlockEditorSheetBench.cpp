// The Block sheet opens on a key or a double click: building it for a stored Block with eight
// lists and a schedule of two lines (weekdays plus Saturday, 08:30 to 17:45), and painting its
// first frame at 560 x 820 pt, offscreen. Each iteration makes the draft and the sheet anew.
// Goal: under 50 ms (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=BlockEditorSheet

#include <BenchApplication.h>

#include <VossaFeatures/Blocks/BlockEditorDraft.h>
#include <VossaFeatures/Blocks/BlockEditorSheet.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/RecordingAlertPresenter.h>

#include <support/BlockKit.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
namespace dt = domain::domaintest;

void BM_BlockEditorSheetFirstPaint(benchmark::State& state) {
  design::bench::ensureApplication();
  features::featuretest::BlockKit kit;
  std::vector<domain::AppList> lists;
  std::vector<UUID> ids;
  for (int i = 1; i <= 8; ++i) {
    lists.push_back(dt::testList({.id = UUID(),
                                  .name = "List " + std::to_string(i),
                                  .websites = {"site" + std::to_string(i) + ".example"}}));
    ids.push_back(lists.back().id);
  }
  domain::WeekdaySet days = domain::Weekdays::weekdays();
  days.insert(domain::Weekday::saturday);
  const domain::Block work = dt::testBlock({.id = UUID(),
                                            .name = "Work",
                                            .lists = ids,
                                            .schedule = domain::Schedule::range(days, domain::TimeOfDay(8, 30),
                                                                                domain::TimeOfDay(17, 45)),
                                            .mode = domain::Mode::firm});
  kit.use({work}, lists);
  features::RecordingAlertPresenter alerts;

  std::size_t chips = 0;
  for (auto _ : state) {
    auto window = design::bench::hiddenWindow({560, 820});
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* sheet = new features::BlockEditorSheet(
        kit.model, [] {}, std::make_unique<features::BlockEditorDraft>(kit.model, work.id, std::nullopt), false,
        &alerts);
    column->addWidget(sheet);
    const QImage image = design::bench::firstFrame(*window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    chips = sheet->listChips()->chips().size();
    window.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  if (chips != 8) state.SkipWithError("the sheet does not show the eight lists");
  state.SetLabel("goal: under 50 ms (median)");
}
BENCHMARK(BM_BlockEditorSheetFirstPaint)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
