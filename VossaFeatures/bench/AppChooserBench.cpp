// The list editor's app chooser over 1,000 installed applications: opening it (the catalogue read,
// the rows kept and the first frame painted) and each key of the six-letter filter "sketch" (the
// rows kept again and the chooser painted). Goal: under 16 ms per step (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=AppChooser

#include <VossaFeatures/Lists/ListEditorSheet.h>

#include <BenchApplication.h>
#include <support/SeededModel.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaAppCore/Seed.h>

#include <QImage>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

constexpr int appCount = 1000;
const std::string filter = "sketch";

// A model whose catalogue holds 1,000 applications, a tenth of them with "Sketch" in their name,
// and a hidden window to paint the chooser in.
struct Catalogue {
  Catalogue() {
    design::bench::ensureApplication();
    const char* words[] = {"Mail", "Notes", "Paint", "Music", "Maps", "Sketch", "Photos", "Terminal", "Books", "Chat"};
    std::vector<appcore::InstalledApp> apps;
    for (int i = 0; i < appCount; ++i) {
      const std::string identifier = "org.example.App" + std::to_string(i);
      apps.push_back({domain::AppID(identifier), std::string(words[i % 10]) + " " + std::to_string(i),
                      "/usr/share/applications/" + identifier + ".desktop", std::nullopt});
    }
    appcore::AppEnvironment env = seeded.env;
    env.catalog = std::make_shared<appcore::FakeAppCatalog>(std::move(apps));
    model = std::make_unique<appcore::AppModel>(env, seeded.exec);
    model->start(false);
    window = design::bench::hiddenWindow({300, 360});
    column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
  }

  features::AppChooser* open() {
    auto* chooser = new features::AppChooser(*model, {}, [](const appcore::InstalledApp&) {});
    column->addWidget(chooser);
    return chooser;
  }

  features::featuretest::SeededModel seeded{appcore::Seed::empty, "UTC", 10, 0};
  std::unique_ptr<appcore::AppModel> model;
  std::unique_ptr<QWidget> window;
  QVBoxLayout* column = nullptr;
};

void BM_AppChooserOpen(benchmark::State& state) {
  Catalogue c;
  for (auto _ : state) {
    features::AppChooser* chooser = c.open();
    const QImage image = design::bench::firstFrame(*c.window);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    delete chooser;
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 16 ms (median)");
}
BENCHMARK(BM_AppChooserOpen)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_AppChooserFilterKey(benchmark::State& state) {
  Catalogue c;
  features::AppChooser* chooser = c.open();
  design::bench::firstFrame(*c.window);
  std::size_t typed = 0;
  for (auto _ : state) {
    typed = typed == filter.size() ? 1 : typed + 1;
    chooser->setFilter(filter.substr(0, typed));
    const QImage image = design::bench::firstFrame(*c.window);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel("goal: under 16 ms (median)");
}
BENCHMARK(BM_AppChooserFilterKey)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
