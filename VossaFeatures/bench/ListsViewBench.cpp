// The Lists section follows the search as it is typed: 20 lists of 200 catalogued applications and
// 40 websites each, on a window of 1280 x 800 points; each key of the ten-character query
// "tube video" sets the search, which finds the visible lists again, orders the table, updates the
// rows and the detail, and paints the window once. Goal: under 5 ms per key (median). Across 100
// redraws the icon shown for an application is the image made the first time (its pixmap keeps
// its cache key): reported as the counter `remadeIcons`, which must be 0.
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=ListsView

#include <VossaFeatures/Lists/ListsView.h>

#include <BenchApplication.h>
#include <support/IconCatalog.h>
#include <support/SeededModel.h>
#include <support/TempFolder.h>

#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MainWindowView.h>

#include <QColor>
#include <QImage>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

constexpr int listCount = 20;
constexpr int appsPerList = 200;
constexpr int websitesPerList = 40;
const std::string query = "tube video";

// The model over a catalogue whose shown applications have icon files, and the section over it.
// Each benchmark makes its own and lets it go before it returns, while the application runs: a
// page destroyed by the exit handlers (a static fixture) outlives Qt's per-thread state, and its
// search field's clear button then reaches freed memory as it goes.
struct Section {
  Section() {
    design::bench::ensureApplication();
    auto catalog = std::make_shared<features::featuretest::IconCatalog>();
    std::vector<domain::AppList> lists;
    for (int l = 0; l < listCount; ++l) {
      std::vector<domain::AppRef> apps;
      for (int a = 0; a < appsPerList; ++a) {
        const std::string identifier = "org.example.l" + std::to_string(l) + ".App" + std::to_string(a);
        std::optional<appcore::AppIcon> icon;
        if (a < 5) {  // the ones a row shows
          QImage image(48, 48, QImage::Format_ARGB32);
          image.fill(QColor::fromHsv((l * 5 + a) * 3 % 360, 160, 220));
          const std::string file = folder.path() + "/" + identifier + ".png";
          image.save(QString::fromStdString(file), "PNG");
          icon = appcore::AppIcon{appcore::AppIcon::Kind::file, file};
        }
        catalog->add(identifier, icon);
        apps.push_back({domain::AppID(identifier), "Application " + std::to_string(l) + "-" + std::to_string(a)});
      }
      std::vector<std::string> websites;
      for (int w = 0; w < websitesPerList; ++w)
        websites.push_back("site" + std::to_string(w) + ".list" + std::to_string(l) + ".example");
      if (l % 4 == 0) websites.back() = "youtube" + std::to_string(l) + ".example";
      lists.emplace_back(UUID(), "List " + std::to_string(l) + (l % 3 == 0 ? " video" : ""), domain::Look{},
                         std::nullopt, std::move(apps), std::set<domain::AppCategory>{}, std::move(websites), Date(0));
    }
    appcore::AppEnvironment env = seeded.env;
    env.catalog = catalog;
    model = std::make_unique<appcore::AppModel>(env, seeded.exec);
    model->start(false);
    appcore::AppModelTestAccess::setLists(*model, std::move(lists));
    window = design::bench::hiddenWindow({1280, 800});
    design::setEnvironmentEntry(window.get(), features::mainWindowMetrics, features::MainWindowMetrics{{1280, 800}});
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    view = new features::ListsView(*model, router, state);
    column->addWidget(view);
    frame();
  }

  QImage frame() { return design::bench::firstFrame(*window); }

  // The cache key of each shown icon, by row and position.
  std::map<std::string, qint64> iconKeys() const {
    std::map<std::string, qint64> keys;
    for (features::ListTableRow* row : view->rows()) {
      const auto& icons = row->value().icons;
      for (std::size_t i = 0; i < icons.size(); ++i)
        if (const auto* image = icons[i].as<design::AppIcon::Image>()) keys[row->list().name + "#" + std::to_string(i)] = image->image.cacheKey();
    }
    return keys;
  }

  testsupport::TempFolder folder{{.prefix = "vossa-lists-bench"}};
  features::featuretest::SeededModel seeded{appcore::Seed::empty, "UTC", 10, 0};
  std::unique_ptr<appcore::AppModel> model;
  appcore::Router router;
  features::MainWindowState state;
  std::unique_ptr<QWidget> window;
  features::ListsView* view = nullptr;
};


void BM_ListsViewSearchKey(benchmark::State& state) {
  Section s;
  std::size_t typed = 0;
  for (auto _ : state) {
    typed = typed == query.size() ? 1 : typed + 1;
    s.router.listSearch.set(query.substr(0, typed));
    const QImage image = s.frame();
    benchmark::DoNotOptimize(image.constBits());
  }
  s.router.listSearch.set("");
  state.SetLabel("goal: under 5 ms (median)");
}
BENCHMARK(BM_ListsViewSearchKey)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same keys on a window of 1100 points: the table alone, without the selected list's page
// (200 application rows and 40 websites), to show what the page beside the table costs.
void BM_ListsViewSearchKeyTableOnly(benchmark::State& state) {
  Section s;
  design::setEnvironmentEntry(s.window.get(), features::mainWindowMetrics, features::MainWindowMetrics{{1100, 800}});
  s.window->resize(1100, 800);
  std::size_t typed = 0;
  for (auto _ : state) {
    typed = typed == query.size() ? 1 : typed + 1;
    s.router.listSearch.set(query.substr(0, typed));
    const QImage image = s.frame();
    benchmark::DoNotOptimize(image.constBits());
  }
  s.router.listSearch.set("");
  design::setEnvironmentEntry(s.window.get(), features::mainWindowMetrics, features::MainWindowMetrics{{1280, 800}});
  s.window->resize(1280, 800);
}
BENCHMARK(BM_ListsViewSearchKeyTableOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The rules alone for each key: the visible lists and the table's order.
void BM_ListsViewSearchKeyRulesOnly(benchmark::State& state) {
  Section s;
  std::size_t typed = 0;
  for (auto _ : state) {
    typed = typed == query.size() ? 1 : typed + 1;
    const auto visible = features::visibleLists(*s.model->lists, query.substr(0, typed));
    benchmark::DoNotOptimize(features::tableOrder(visible).data());
  }
}
BENCHMARK(BM_ListsViewSearchKeyRulesOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ListsViewIconsAcross100Redraws(benchmark::State& state) {
  Section s;
  int remade = 0;
  for (auto _ : state) {
    s.router.listSearch.set("");
    const std::map<std::string, qint64> first = s.iconKeys();
    for (int i = 0; i < 100; ++i) {
      s.router.listSearch.set(i % 2 ? "list" : "");
      benchmark::DoNotOptimize(s.frame().constBits());
    }
    for (const auto& [where, key] : s.iconKeys())
      if (first.count(where) && first.at(where) != key) ++remade;
  }
  state.counters["remadeIcons"] = remade;
  if (remade != 0) state.SkipWithError("an icon image was made again");
}
BENCHMARK(BM_ListsViewIconsAcross100Redraws)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace VOSSA_FILE
}  // namespace
