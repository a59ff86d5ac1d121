// The Today and list views ask appIcon for every application row on every rebuild: 200 catalogued
// applications whose icons are names in an icon theme (a temporary theme of 200 PNGs), first with
// no image made yet (each name looked up and drawn), then with every image made. Goal: a warm call
// under 2 us (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=AppIcon

#include <VossaFeatures/AppIcons.h>

#include <BenchApplication.h>
#include <support/IconCatalog.h>
#include <support/TempFolder.h>

#include <DomainModel/AppID.h>

#include <QColor>
#include <QDir>
#include <QIcon>
#include <QImage>

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

constexpr int appCount = 200;

// A theme of `appCount` application icons, the catalogue that names them, and their identifiers.
struct ThemedApps {
  ThemedApps() {
    design::bench::ensureApplication();
    const QString theme = QString::fromStdString(folder / "VossaBench");
    QDir().mkpath(theme + "/48x48/apps");
    std::ofstream(folder / "VossaBench/index.theme")
        << "[Icon Theme]\nName=VossaBench\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n";
    for (int i = 0; i < appCount; ++i) {
      const std::string name = "bench-app-" + std::to_string(i);
      QImage icon(48, 48, QImage::Format_ARGB32);
      icon.fill(QColor::fromHsv(i * 360 / appCount, 160, 220));
      icon.save(theme + "/48x48/apps/" + QString::fromStdString(name) + ".png", "PNG");
      const std::string identifier = "org.example.bench.App" + std::to_string(i);
      catalog.add(identifier, appcore::AppIcon{appcore::AppIcon::Kind::themeName, name});
      ids.emplace_back(identifier);
    }
    QIcon::setThemeSearchPaths({QString::fromStdString(folder.path())});
    QIcon::setThemeName(QStringLiteral("VossaBench"));
  }

  testsupport::TempFolder folder{{.prefix = "vossa-appicons-bench"}};
  features::featuretest::IconCatalog catalog;
  std::vector<domain::AppID> ids;
};

ThemedApps& apps() {
  static ThemedApps made;
  return made;
}

// Every application once, with no image made before.
void BM_AppIconCold200(benchmark::State& state) {
  ThemedApps& themed = apps();
  for (auto _ : state) {
    state.PauseTiming();
    features::forgetAppIconImages();
    state.ResumeTiming();
    for (const auto& id : themed.ids) benchmark::DoNotOptimize(features::appIcon(id, themed.catalog));
  }
  state.SetItemsProcessed(state.iterations() * appCount);
}
BENCHMARK(BM_AppIconCold200)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One call, every image already made.
void BM_AppIconWarm(benchmark::State& state) {
  ThemedApps& themed = apps();
  for (const auto& id : themed.ids) features::appIcon(id, themed.catalog);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(features::appIcon(themed.ids[next], themed.catalog));
    next = next + 1 == themed.ids.size() ? 0 : next + 1;
  }
}
BENCHMARK(BM_AppIconWarm)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
