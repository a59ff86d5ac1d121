// The tray's popup must show its content at once after a click: building a popover's content
// (the Breathe Now button, a row standing for the now row, four rows, three numbers and a footer)
// and painting it the first time, offscreen at a device pixel ratio of 2. Goal: under 16 ms.
// Measured on two cores: taskset -c 0,1 build-release/bench/VossaDesignBench --benchmark_filter=Popover

#include <VossaDesign/Numbers.h>
#include <VossaDesign/Popover.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <memory>

namespace {
namespace VOSSA_FILE {

using namespace vossa::design;

using vossa::design::bench::ensureApplication;

std::unique_ptr<PopoverContent> makePopover() {
  std::vector<QWidget*> parts{
      new BreatheNowButton({QStringLiteral("Breathe now"), QStringLiteral("1 min"), QStringLiteral("⌃⌥⌘B"),
                            BreatheNowPlacement::popover, [] {}}),
      // The now row's place: a row of the same height with a title and a trailing text.
      new PopoverRow({QStringLiteral("Evening · until 21:30"), QStringLiteral("Firm"), [] {}}),
      new PopoverRow({QStringLiteral("Start a focus session"), QStringLiteral("⌘F"), [] {}}),
      new PopoverRow({QStringLiteral("Pause blocking for 5 minutes"), std::nullopt, [] {}}),
      new PopoverRow({QStringLiteral("Open Vossa"), QStringLiteral("⌘O"), [] {}}),
      new PopoverRow({QStringLiteral("Quit"), QStringLiteral("⌘Q"), [] {}}),
      new TodayNumbers({{{QStringLiteral("min"), QStringLiteral("12"), QStringLiteral("min breathed")},
                         {QStringLiteral("breaths"), QStringLiteral("84"), QStringLiteral("breaths")},
                         {QStringLiteral("stayed"), std::nullopt, QStringLiteral("times you stayed off")}},
                        NumbersStyle::popover, QStringLiteral("12 minutes breathed, 84 breaths")}),
      new PopoverFooter({QStringLiteral("Vossa keeps blocking while this popover is closed.")}),
  };
  auto content = std::make_unique<PopoverContent>(parts);
  setColorScheme(content.get(), ColorScheme::dark);
  return content;
}

void BM_PopoverContentBuildAndFirstPaintAt2x(benchmark::State& state) {
  ensureApplication();
  for (auto _ : state) {
    auto content = makePopover();
    content->setAttribute(Qt::WA_DontShowOnScreen);
    content->show();
    content->adjustSize();
    QImage image(content->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    content->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    content.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 16 ms (median)");
}
BENCHMARK(BM_PopoverContentBuildAndFirstPaintAt2x)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
