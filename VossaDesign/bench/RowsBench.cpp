// The Lists section rebuilds its card as lists change: building a rows card of 20 list rows with
// five icons each and painting it the first time, offscreen at a device pixel ratio of 2. The
// icons are new pixmaps every time (as after a rescan of the installed applications), so none of
// their scaled copies is cached yet; the surface it is painted on is made beforehand, as a
// window's backing store is. Goal: under 30 ms (median).
// Measured on two cores: taskset -c 0,1 build-release/bench/VossaDesignBench --benchmark_filter=RowsCard

#include <VossaDesign/Rows.h>

#include "BenchApplication.h"

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa::design;

using vossa::design::bench::ensureApplication;

constexpr int listCount = 20;
constexpr int iconsPerList = 5;
constexpr int width = 620;  // points, a Lists section's card

// Icons as an application's would arrive: 64 px images, one per app.
std::vector<std::vector<AppIcon>> makeIcons() {
  std::vector<std::vector<AppIcon>> lists;
  for (int l = 0; l < listCount; ++l) {
    std::vector<AppIcon> icons;
    for (int i = 0; i < iconsPerList; ++i) {
      QPixmap pixmap(64, 64);
      pixmap.fill(QColor::fromHsv((l * 37 + i * 71) % 360, 160, 220));
      icons.push_back(AppIcon::image(pixmap));
    }
    lists.push_back(std::move(icons));
  }
  return lists;
}

void BM_RowsCardOfTwentyListsBuildAndFirstPaintAt2x(benchmark::State& state) {
  ensureApplication();
  QImage image(QSize(width, 1200) * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::vector<AppIcon>> icons = makeIcons();
    image.fill(Qt::transparent);
    state.ResumeTiming();
    auto card = std::make_unique<RowsCard>([&icons] {
      std::vector<QWidget*> rows;
      for (int l = 0; l < listCount; ++l)
        rows.push_back(new ListRow({std::move(icons[static_cast<std::size_t>(l)]), QStringLiteral("and 4 more"),
                                    QStringLiteral("List %1").arg(l + 1), QStringLiteral("9 apps, 2 websites · in Deep Work"),
                                    RowState{l == 0, false}, std::nullopt}));
      return rows;
    });
    card->setAttribute(Qt::WA_DontShowOnScreen);
    card->resize(width, card->heightForWidth(width));
    card->show();
    card->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
    state.PauseTiming();
    card.reset();
    QCoreApplication::processEvents();  // deferred deletions
    state.ResumeTiming();
  }
  state.SetLabel("goal: under 30 ms (median)");
}
BENCHMARK(BM_RowsCardOfTwentyListsBuildAndFirstPaintAt2x)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace VOSSA_FILE
}  // namespace
