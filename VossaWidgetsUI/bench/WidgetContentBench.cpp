// The widget host builds one content per timeline entry, and a timeline holds at most 240: here 240
// moments of a snapshot with a running focus session of four hours, one a minute as its countdown
// runs, each content made in en_GB and Europe/Berlin. One iteration builds all 240; the median of the
// repetitions is the figure. Measured on two cores: taskset -c 0,1 build-release/bench/VossaWidgetsUIBench

#include <VossaWidgetsUI/WidgetContent.h>
#include <VossaWidgetsUI/WidgetFixtures.h>

#include <SharedState/WidgetSnapshot.h>

#include <Foundation/Calendar.h>
#include <Foundation/Locale.h>
#include <Foundation/TimeZone.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;
using shared::WidgetMoment;
using shared::WidgetSnapshot;

void BM_WidgetContentFor240FocusMoments(benchmark::State& state) {
  const Calendar calendar(*TimeZone::fromIdentifier("Europe/Berlin"));
  const Locale locale("en_GB");
  // The sample snapshot with a focus session over two lists from its date for four hours.
  WidgetSnapshot snapshot = WidgetFixtures::snapshot(calendar);
  const Date from = snapshot.writtenAt;
  snapshot.phases = {WidgetSnapshot::Phase{
      from, WidgetSnapshot::State::focus(WidgetSnapshot::Running("Focus", std::nullopt, std::nullopt, from, from + 14400,
                                                                 WidgetSnapshot::Level::firm, {"Social", "Chat"}))}};
  std::vector<WidgetMoment> moments;
  for (int minute = 0; minute < 240; ++minute) moments.push_back(snapshot.moment(from + 60.0 * minute, calendar));
  for (auto _ : state) {
    for (const WidgetMoment& moment : moments) {
      WidgetContent content(moment, locale, calendar);
      benchmark::DoNotOptimize(content);
    }
  }
  state.counters["moments"] = static_cast<double>(moments.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(moments.size()));
}
BENCHMARK(BM_WidgetContentFor240FocusMoments)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
