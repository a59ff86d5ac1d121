// A flow of list chips must follow a window being resized: a width change re-lays out 40 chips
// (the height the new width asks for, then every chip placed). Goal: under 1 ms (median).
// Measured: build-release/bench/VossaFeaturesBench --benchmark_filter=FlowLayout

#include <VossaFeatures/EditorControls/FlowLayout.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>

#include <VossaDesign/Environment.h>

#include <BenchApplication.h>

#include <QRect>
#include <QString>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {
namespace VOSSA_FILE {

using namespace vossa;

void BM_FlowLayoutOf40ChipsFollowsAWidthChange(benchmark::State& state) {
  design::bench::ensureApplication();
  auto window = std::make_unique<QWidget>();
  window->setAttribute(Qt::WA_DontShowOnScreen);
  design::setVossaSystemTextScale(window.get(), 1.0);
  auto* flow = new features::FlowLayout(8, 8, window.get());
  for (int i = 0; i < 40; ++i)
    flow->addWidget(new features::ListChip(QStringLiteral("List %1").arg(i * 7919 % 1000), true, [] {}, window.get()));
  window->show();
  int width = 600;
  for (auto _ : state) {
    width = width == 600 ? 601 : 600;
    flow->setGeometry(QRect(0, 0, width, flow->heightForWidth(width)));
  }
}
BENCHMARK(BM_FlowLayoutOf40ChipsFollowsAWidthChange)->Unit(benchmark::kMicrosecond);

}  // namespace VOSSA_FILE
}  // namespace
