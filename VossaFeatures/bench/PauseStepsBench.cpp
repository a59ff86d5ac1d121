// The pause's player step on a veil, a five-minute breath with a caption on show, on the offscreen
// platform:
// - one frame: the breath moves on by a 30th of a second (the driver stepping the session when a
//   tick falls due), the step shows the session's values (orb, ring, cue, caption, status) and is
//   painted at the veil's scale. Goal: the median under 4 ms.
// - a running step for 60 s of real time on its own 33 ms timeline, the breath's clock following
//   real time: the process's CPU time as a share of one core. Goal: under 10 %.
// Measured on the optimised build: build-release/bench/VossaFeaturesBench --benchmark_filter=PausePlayer

#include <VossaFeatures/Pause/PauseSteps.h>

#include <support/BreathKit.h>

#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/VeilScale.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <sys/resource.h>

#include <memory>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using features::breathtest::BreathKit;

// A gentle pause of Mailbox, 20 s into a five-minute breath with a caption all along, and its
// player step in a window at the veil's scale.
struct RunningPlayer {
  bool application = (design::bench::ensureApplication(), true);  // before any widget
  BreathKit k;
  std::shared_ptr<features::PauseModel> pause;
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  features::PausePlayerStep* step = nullptr;

  explicit RunningPlayer(bool onScreen) {
    k.breathing->length = 300;
    k.breathing->captions = {{0, 300, "Let the shoulders drop. Nothing needs you for a minute."}};
    k.store(features::breathtest::studyBlock(domain::Mode::gentle));
    pause = features::PauseModel::make(features::breathtest::mailboxReach(), k.start(),
                                       features::PauseTiming::immediate);
    pause->select(domain::BreathLength::five);
    pause->begin();
    k.kit.exec.advance(20);
    if (!onScreen) window->setAttribute(Qt::WA_DontShowOnScreen);
    design::setVossaSystemTextScale(window.get(), 1.0);
    design::setEnvironmentEntry(window.get(), design::vossaVeilScale, design::VeilScale::veil);
    step = new features::PausePlayerStep(pause, nullptr, window.get());
    step->adjustSize();
    window->resize(step->size());
    window->show();
    QApplication::processEvents();
  }
};

void BM_PausePlayerFrame(benchmark::State& state) {
  RunningPlayer player(false);
  const int ratio = static_cast<int>(state.range(0));
  QImage image(player.step->size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  for (auto _ : state) {
    player.k.kit.exec.advance(1.0 / 30);
    player.step->drawFrame();
    image.fill(Qt::transparent);
    player.step->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(image.constBits());
  }
  if (!player.pause->player()->session().state().isRunning()) state.SkipWithError("the breath stopped running");
  state.SetLabel("target: median under 4 ms");
}
BENCHMARK(BM_PausePlayerFrame)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

void BM_PausePlayerCpu(benchmark::State& state) {
  for (auto _ : state) {
    RunningPlayer player(true);
    // The breath's clock follows real time closely enough for every frame to see it move.
    QElapsedTimer real;
    real.start();
    qint64 followed = 0;
    QTimer clock;
    clock.setTimerType(Qt::PreciseTimer);
    // Real time on purpose: the figure is CPU per second of wall clock.
    QObject::connect(&clock, &QTimer::timeout, &clock, [&] {
      const qint64 now = real.nsecsElapsed();
      player.k.kit.exec.advance(static_cast<double>(now - followed) / 1e9);
      followed = now;
    });
    clock.start(10);

    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    QElapsedTimer measured;
    measured.start();
    QTimer::singleShot(60'000, &clock, [] { QCoreApplication::exit(0); });
    QApplication::exec();
    const double elapsed = static_cast<double>(measured.nsecsElapsed()) / 1e9;
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                       seconds(before.ru_stime);
    state.SetIterationTime(elapsed);
    state.counters["animating"] = player.step->isAnimating() ? 1 : 0;
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / elapsed;
  }
  state.SetLabel("target: under 10 % of one core");
}
BENCHMARK(BM_PausePlayerCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace VOSSA_FILE
}  // namespace
