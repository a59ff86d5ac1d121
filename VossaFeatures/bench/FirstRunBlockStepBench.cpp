// Building the first Block's page with all five ready-made lists over a catalogue of 500 installed
// applications (a tenth of them games, which the games list covers by category, and the chat and
// video lists' own apps): the coverage worked out (five transient lists, one catalogue query per
// list, one installed-check per app), the chips, the add menu, the coverage line with its icons and
// the mode control made, and the page laid out at the first-run window's page width. The page
// works the coverage out again on every change of the draft, so this is also the cost of a click
// on a chip. Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=FirstRunBlockStep

#include <VossaFeatures/FirstRun/FirstRunSteps.h>

#include <BenchApplication.h>
#include <support/SeededModel.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/Seed.h>

#include <DomainModel/ReadyMade.h>

#include <QApplication>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

constexpr int appCount = 500;

void BM_FirstRunBlockStepAllListsOver500Apps(benchmark::State& state) {
  design::bench::ensureApplication();
  features::featuretest::SeededModel seeded(appcore::Seed::fresh, "Europe/Berlin", 10, 0);
  std::vector<appcore::InstalledApp> apps;
  for (int i = 0; i < appCount; ++i) {
    const std::string identifier = "org.example.App" + std::to_string(i);
    std::optional<domain::AppCategory> category;
    if (i % 10 == 0) category = domain::AppCategory::games();
    apps.push_back({domain::AppID(identifier), "App " + std::to_string(i),
                    "/usr/share/applications/" + identifier + ".desktop", category});
  }
  for (domain::ReadyMadeListID list : {domain::ReadyMadeListID::chat, domain::ReadyMadeListID::video})
    for (const domain::AppRef& app : domain::ReadyMadeCatalog::list(list).apps)
      apps.push_back({app.id, app.name, "/Applications/" + app.name + ".app", std::nullopt});
  appcore::AppEnvironment env = seeded.env;
  env.catalog = std::make_shared<appcore::FakeAppCatalog>(std::move(apps));
  appcore::AppModel model(env, seeded.exec);
  model.start(false);
  features::FirstRunModel firstRun(model, features::FirstRunModel::Step::block);
  firstRun.editDraft([](features::FirstBlockDraft& draft) {
    for (domain::ReadyMadeListID list : {domain::ReadyMadeListID::video, domain::ReadyMadeListID::news,
                                         domain::ReadyMadeListID::games})
      draft.toggle(list);
  });
  auto window = design::bench::hiddenWindow({624, 444});
  auto* column = new QVBoxLayout(window.get());
  window->show();
  QApplication::processEvents();

  std::size_t icons = 0;
  for (auto _ : state) {
    auto* page = new features::FirstRunBlockStep(firstRun);
    column->addWidget(page);
    page->adjustSize();
    column->activate();
    icons = page->currentLook().icons.size();
    benchmark::DoNotOptimize(page);
    state.PauseTiming();
    delete page;
    state.ResumeTiming();
  }
  if (firstRun.draft().lists().size() != 5 || icons == 0) state.SkipWithError("not all five lists, or nothing found");
  state.SetLabel("the coverage runs on every rebuild");
}
BENCHMARK(BM_FirstRunBlockStepAllListsOver500Apps)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
