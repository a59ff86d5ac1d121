// The room's backing under a breathing orb: one paint of a 1440 x 900 pt room scrim and room light
// at a device pixel ratio of 2, in the dark appearance, one paint per iteration (clearing the image
// between paints is not timed). Wall-clock time: Qt may hand parts of large fills to its threads.

#include <VossaDesign/VeilScale.h>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {
namespace VOSSA_FILE {

using namespace vossa::design;

void BM_RoomLightAndScrim1440x900At2x(benchmark::State& state) {
  const QRectF room(0, 0, 1440, 900);
  QImage image(2880, 1800, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  EnvironmentValues environment;
  environment.colorScheme = ColorScheme::dark;
  for (auto _ : state) {
    state.PauseTiming();
    image.fill(Qt::transparent);
    state.ResumeTiming();
    QPainter p(&image);
    RoomScrim::paint(p, room, environment);
    VeilLight::paint(p, room, VeilLight::Placement::room, environment);
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetLabel("goal: under 8 ms a paint");
}
BENCHMARK(BM_RoomLightAndScrim1440x900At2x)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace VOSSA_FILE
}  // namespace
