// The pause page of one reach, rendered from a model holding the most Blocks the system keeps (8,
// each running and blocking websites of its own, one of them the site reached for) and 2,000
// activity events over the last week: the reach's context, the day's counts, the check-in
// options, the encoded configuration, the palettes and the filled template.

#include <VossaFeatures/Pause/TabPageRenderer.h>

#include "../tests/support/TabPageModel.h"

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/BreathRecord.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using features::featuretest::TabPageModel;

void BM_TabPageHTML(benchmark::State& state) {
  TabPageModel m;
  for (int b = 0; b < 8; ++b) {
    const std::string n = std::to_string(b);
    m.block("Block " + n, b % 2 == 0 ? domain::Mode::gentle : domain::Mode::firm,
            {"site" + n + ".example.com", "news" + n + ".example.org", b == 0 ? "news.example.com" : "x" + n + ".example"});
  }
  // Reaches, breaths and stay-offs, one every five minutes back from now.
  for (int i = 0; i < 2000; ++i) {
    const Date at = m.moment - 300.0 * (2000 - i);
    switch (i % 3) {
      case 0:
        m.model->record(domain::ActivityEvent::reachedFor(domain::UnlockTarget::website("news.example.com"), at));
        break;
      case 1:
        m.model->record(domain::ActivityEvent::breath(
            domain::BreathRecord(UUID(), domain::SessionKey{}, domain::BreathEntry::pause, at, 60, true, std::nullopt)));
        break;
      default:
        m.model->record(domain::ActivityEvent::stayedOff(domain::StayedOffSource::checkIn, at));
    }
  }
  const blocking::Reach reach = TabPageModel::site("news.example.com");
  const blocking::TabPageLinks links = TabPageModel::links();
  std::size_t size = 0;
  for (auto _ : state) {
    std::string page = features::TabPageRenderer::html(reach, links, *m.model);
    size = page.size();
    benchmark::DoNotOptimize(page);
  }
  state.counters["events"] = static_cast<double>(m.model->events->size());
  state.counters["bytes"] = static_cast<double>(size);
  state.SetLabel("target: median under 2000 us");
}

BENCHMARK(BM_TabPageHTML)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
