// A minute of breathing on a veil: a player on the veil scale fed 600 updates (progress, orb pose
// and cue opacity at 10 Hz) and painted offscreen after each, at device pixel ratios of 1 and 2. Goal:
// the 600 under 300 ms on two cores, with no child widget made or dropped after the first show.
// Measured on two cores: taskset -c 0,1 build-release/bench/VossaDesignBench --benchmark_filter=VeilPlayer

#include <VossaDesign/Orb.h>
#include <VossaDesign/VeilSteps.h>

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <cmath>

namespace {
namespace VOSSA_FILE {

using namespace vossa::design;

using vossa::design::bench::ensureApplication;

void BM_VeilPlayer600Updates(benchmark::State& state) {
  ensureApplication();
  constexpr int updates = 600;
  const auto value = [](int i) {
    const double t = i / 10.0;  // seconds at 10 Hz
    const double phase = std::fmod(t, 4.0) / 4.0;
    return VeilPlayer::Value{
        t / 60.0,
        OrbPose::breathing(static_cast<int>(t / 4) % 2 ? BreathMotion::exhale : BreathMotion::inhale, phase),
        QStringLiteral("Breathe in"),
        std::sin(phase * 3.14159265),
        QStringLiteral("Let the shoulders drop. Nothing needs you for a minute."),
        QStringLiteral("2 of 5 breaths")};
  };
  VeilPlayer player(value(0));
  setColorScheme(&player, ColorScheme::dark);
  player.setAttribute(Qt::WA_DontShowOnScreen);
  player.resize(520, player.heightForWidth(520));
  player.show();
  QApplication::processEvents();
  const auto children = player.findChildren<QWidget*>().size();
  const int ratio = static_cast<int>(state.range(0));
  QImage image(player.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  for (auto _ : state) {
    for (int i = 0; i < updates; ++i) {
      player.set(value(i));
      image.fill(Qt::transparent);
      player.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    benchmark::DoNotOptimize(image.constBits());
  }
  if (player.findChildren<QWidget*>().size() != children) state.SkipWithError("the player made or dropped children");
  state.counters["children"] = static_cast<double>(children);
  state.SetLabel("target: 600 updates and paints under 300 ms on 2 cores (taskset -c 0,1)");
}
BENCHMARK(BM_VeilPlayer600Updates)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace VOSSA_FILE
}  // namespace
