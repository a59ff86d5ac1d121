// Resizing the main window repaints the Insights section's chart card: one paint of the 30-day
// chart card (card surface, title row, 30 bars with their dots, legend) offscreen at 2 device
// pixels per point, as wide as the reading column of a 1280-point window (976 points), 200 points
// tall, with 35 measured days of screen time and breaths on most days. Goal: under 5 ms (median).
// A second run (argument 1) paints the card's contents alone, without its surface and shadows.
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=InsightsChart

#include <BenchApplication.h>

#include "ScreenTimeSample.h"

#include <VossaFeatures/Insights/InsightsContent.h>
#include <VossaFeatures/Insights/InsightsView.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_InsightsChartPaintThirtyDays1280(benchmark::State& state) {
  design::bench::ensureApplication();
  appcore::modeltest::AppModelKit kit;
  auto model = features::benchsample::startedFortyDaysIn(kit);
  const Date noon = kit.wall();  // 12:00
  std::vector<domain::ActivityEvent> events;
  for (int day = 0; day < 30; ++day)
    for (int i = 0; i < day % 4; ++i)
      events.push_back(domain::ActivityEvent::breath(domain::BreathRecord(
          UUID(), domain::SessionKey{domain::BreathStyle::calm, domain::BreathLength::one}, domain::BreathEntry::pause,
          noon - day * 86'400.0 - i * 600.0, 60, true, std::nullopt)));
  appcore::AppModelTestAccess::assign(model->events, std::move(events));
  appcore::AppModelTestAccess::assign(model->screenTime,
                                      features::benchsample::thirtyFiveMeasuredDays(noon, kit.environment().calendar()));
  const features::InsightsContent content(*model, domain::InsightsRange::thirtyDays);

  auto window = design::bench::hiddenWindow({1000, 400});
  auto* chart = new features::ScreenTimeChart(content, features::InsightsView::tallChart);
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(12, 12, 12, 12);
  column->addWidget(chart, 0, Qt::AlignTop);
  window->resize(976 + 24, chart->heightForWidth(976) + 24);
  window->show();
  QApplication::processEvents();
  if (content.phase != features::InsightsContent::Phase::data || chart->areaGeometry().columns.size() != 30)
    state.SkipWithError("the chart does not show 30 bars");

  QImage image(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  for (auto _ : state) {
    image.fill(Qt::transparent);
    // Argument 1 leaves out the card's surface and shadows (drawn by its companion in the window).
    QWidget& painted = state.range(0) ? static_cast<QWidget&>(*chart) : *window;
    painted.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel(state.range(0) ? "the chart without the card surface" : "goal: under 5 ms (median)");
}
BENCHMARK(BM_InsightsChartPaintThirtyDays1280)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
