// The Blocks section keeps up with the clock: eight Blocks (two running, one Ultra Hard), the page
// on a 1280 pt window with the first Block's page beside the table, offscreen; each iteration is
// one model clock tick (the heartbeat's pass, 60 s on) and the page painted again. No row widget
// may be made by a tick (counted: the run fails when one is).
// Goal: under 10 ms (median). BM_BlocksViewClockTickModelAlone times the model's pass alone.
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=BlocksView

#include <BenchApplication.h>

#include <VossaFeatures/Blocks/BlocksView.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/RecordingAlertPresenter.h>

#include <support/BlockKit.h>

#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/Weekday.h>
#include <VossaDesign/EnvironmentEntry.h>

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using domain::Schedule;
using domain::TimeOfDay;
namespace dt = domain::domaintest;

// The eight Blocks of both benchmarks, over one list.
void useEightBlocks(features::featuretest::BlockKit& kit) {
  const domain::AppList chat = dt::testList({.id = UUID(), .name = "Chat", .websites = {"chat.example"}});
  const auto every = domain::Weekdays::everyDay();
  std::vector<domain::Block> blocks;
  const auto add = [&](std::string name, Schedule schedule, domain::Mode mode, bool ultraHard = false) {
    blocks.push_back(dt::testBlock({.id = UUID(), .name = std::move(name), .lists = {chat.id},
                                    .schedule = std::move(schedule), .mode = mode, .ultraHard = ultraHard}));
  };
  add("Work", Schedule::range(every, TimeOfDay(14, 0), TimeOfDay(18, 0)), domain::Mode::firm);
  add("Focus", Schedule::range(every, TimeOfDay(13, 0), TimeOfDay(20, 0)), domain::Mode::firm, true);
  add("Early", Schedule::range(every, TimeOfDay(6, 0), TimeOfDay(8, 0)), domain::Mode::gentle);
  add("Morning", Schedule::range(every, TimeOfDay(8, 0), TimeOfDay(11, 0)), domain::Mode::gentle);
  add("Evening", Schedule::range(every, TimeOfDay(19, 0), TimeOfDay(22, 0)), domain::Mode::firm);
  add("Night", Schedule::range(every, TimeOfDay(23, 0), TimeOfDay(6, 0)), domain::Mode::gentle);
  add("Weekend", Schedule::allDay({domain::Weekday::saturday, domain::Weekday::sunday}), domain::Mode::gentle);
  add("Reading", Schedule::range({domain::Weekday::sunday}, TimeOfDay(9, 0), TimeOfDay(10, 0)), domain::Mode::gentle);
  kit.use(blocks, {chat});
}

void BM_BlocksViewClockTick(benchmark::State& state) {
  design::bench::ensureApplication();
  features::featuretest::BlockKit kit;
  useEightBlocks(kit);

  auto window = design::bench::hiddenWindow({1060, 760});
  design::setEnvironmentEntry(window.get(), features::mainWindowMetrics, features::MainWindowMetrics{{1280, 800}});
  features::RecordingAlertPresenter alerts;
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  auto* view = new features::BlocksView(kit.model, kit.router, kit.state, &alerts);
  column->addWidget(view);
  design::bench::firstFrame(*window);
  QCoreApplication::processEvents();
  kit.seeded.exec.runUntilIdle();
  const int made = view->rowsMade();

  QImage frame(window->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    kit.seeded.exec.advance(60);
    QCoreApplication::processEvents();
    frame.fill(Qt::transparent);
    window->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(frame.constBits());
  }
  if (view->rowsMade() != made) state.SkipWithError("a clock tick made a row widget");
  if (view->rows().size() != 8) state.SkipWithError("the table does not show the eight Blocks");
  state.counters["rowsMadeByTicks"] = view->rowsMade() - made;
  state.SetLabel("goal: under 10 ms (median)");
}
BENCHMARK(BM_BlocksViewClockTick)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// For comparison: the same tick with no view, the model's pass alone.
void BM_BlocksViewClockTickModelAlone(benchmark::State& state) {
  features::featuretest::BlockKit kit;
  useEightBlocks(kit);
  for (auto _ : state) kit.seeded.exec.advance(60);
  state.SetLabel("the model's share of the tick above");
}
BENCHMARK(BM_BlocksViewClockTickModelAlone)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
