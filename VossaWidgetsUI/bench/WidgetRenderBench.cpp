// The widget host repaints every placed widget when its timeline moves on: here one large status
// widget (the running Block sample, dusk) drawn offscreen at two device pixels per point, and one
// small status widget in the clear look once the orb's bitmap is cached. Each iteration draws one
// widget from its content; the median of the repetitions is the figure. Measured on two cores:
// taskset -c 0,1 build-release/bench/VossaWidgetsUIBench --benchmark_filter=Render

#include <VossaWidgetsUI/WidgetContent.h>
#include <VossaWidgetsUI/WidgetFixtures.h>
#include <VossaWidgetsUI/WidgetLook.h>
#include <VossaWidgetsUI/WidgetOrb.h>
#include <VossaWidgetsUI/WidgetSize.h>
#include <VossaWidgetsUI/WidgetViews.h>

#include <VossaDesign/LanguageType.h>

#include <Foundation/Calendar.h>
#include <Foundation/Locale.h>
#include <Foundation/TimeZone.h>

#include <QApplication>
#include <QColor>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;

void ensureApplication() {
  static int argc = 1;
  static char name[] = "VossaWidgetsUIBench";
  static char* argv[] = {name, nullptr};
  static const bool made = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
    design::registerSystemFonts();
    return true;
  }();
  (void)made;
}

WidgetContent sample() {
  const Calendar calendar(*TimeZone::fromIdentifier("Europe/Berlin"));
  return WidgetContent(WidgetFixtures::moment(WidgetContent::State::now, calendar), Locale("en_GB"), calendar);
}

void BM_RenderLargeWidget(benchmark::State& state) {
  ensureApplication();
  const WidgetContent content = sample();
  for (auto _ : state) {
    QImage image = renderWidget(content, WidgetSize::large, WidgetLook::dusk, QColor(Qt::white), 2);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_RenderLargeWidget)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RenderSmallClearWidgetCached(benchmark::State& state) {
  ensureApplication();
  const WidgetContent content = sample();
  WidgetOrb::clearImage(40);  // the cache is warm before the first iteration
  for (auto _ : state) {
    QImage image = renderWidget(content, WidgetSize::small, WidgetLook::clear, QColor(80, 160, 255), 2);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_RenderSmallClearWidgetCached)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
