// The breathing orb's drawing cost: a room-player orb (280 pt) with its pool, painted offscreen at
// a device pixel ratio of 2, one paint per iteration, the pose moving through an inhale. Measured
// on two cores: taskset -c 0,1 build-release/bench/VossaDesignBench

#include <VossaDesign/Orb.h>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa::design;

void BM_OrbPaint280At2x(benchmark::State& state) {
  constexpr double size = OrbSize::roomPlayer;
  const int side = static_cast<int>(size * OrbDisc::poolRatio * 1.1) + 2;
  QImage image(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  const OrbLook look{true, false, false};
  int frame = 0;
  for (auto _ : state) {
    image.fill(Qt::transparent);
    QPainter p(&image);
    const OrbPose pose = OrbPose::breathing(BreathMotion::inhale, (frame++ % 100) / 99.0);
    Orb::paint(p, QPointF(side / 2.0, side / 2.0), size, pose, true, look);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("target: 100 paints under 500 ms on 2 cores (taskset -c 0,1)");
}
BENCHMARK(BM_OrbPaint280At2x)->Unit(benchmark::kMillisecond);

}  // namespace VOSSA_FILE
}  // namespace
