// The status item left alone in a real tray: trayer on a private X server, the live tray host, and
// a seed's model on the Qt event loop. Measured per 60 s: the processor time of the process, its
// voluntary context switches (each a wake-up of an idle thread, timers included) and its resident
// memory; once with a Block running (the `firm` seed: the orb breathes) and once with none (the
// `next` seed: a still glyph), so the animation's cost is the difference.
//
// VOSSA_IDLE_SECONDS sets the measured stretch (300 s unless given).

#include "StatusItemController.h"

#include <VossaAppCore/Seed.h>
#include <VossaAppCore/SeededEnvironment.h>

#include <Platform/QtExecutor.h>
#include <Platform/StatusBarHost.h>
#include <support/PrivateBus.h>
#include <support/PrivateDisplay.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

extern char** environ;

namespace {
namespace VOSSA_FILE {

using namespace vossa;

double idleSeconds() {
  const char* given = std::getenv("VOSSA_IDLE_SECONDS");
  return given ? std::atof(given) : 300.0;
}

double residentMB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The private display with trayer on it, and the application object, once per process.
bool prepareDesktop(benchmark::State& state) {
  static std::string failure;
  static bool ready = [] {
    if (auto display = testsupport::startPrivateDisplay(); !display) {
      failure = "no private X server: " + display.error();
      return false;
    }
    if (auto bus = testsupport::startPrivateBus(); !bus) {
      failure = "no private bus: " + bus.error();
      return false;
    }
    static int argc = 1;
    static char name[] = "StatusItemIdleBench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    pid_t trayer = -1;
    char* args[] = {const_cast<char*>("trayer"), const_cast<char*>("--edge"), const_cast<char*>("top"), nullptr};
    if (::posix_spawnp(&trayer, "trayer", nullptr, nullptr, args, environ) != 0) {
      failure = "trayer did not start";
      return false;
    }
    QElapsedTimer waited;
    waited.start();
    while (!QSystemTrayIcon::isSystemTrayAvailable() && waited.elapsed() < 30000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) failure = "trayer never took the tray";
    return failure.empty();
  }();
  if (!ready) state.SkipWithError(failure.c_str());
  return ready;
}

void statusItemIdle(benchmark::State& state, appcore::Seed seed) {
  if (!prepareDesktop(state)) return;
  for (auto _ : state) {
    platform::QtExecutor executor;
    platform::QtStatusBarHost host;
    appcore::Router router;
    auto model =
        std::make_shared<appcore::AppModel>(appcore::AppEnvironment::seeded(seed, std::nullopt, 1.0), executor);
    model->start(false);
    app::StatusItemController controller(*model, router, executor, host, nullptr, nullptr);
    controller.refresh();
    // Settle, then measure.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(0); });
    QApplication::exec();

    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    QElapsedTimer elapsedTimer;
    elapsedTimer.start();
    QTimer::singleShot(static_cast<int>(idleSeconds() * 1000), [] { QCoreApplication::exit(0); });
    QApplication::exec();
    const double elapsed = static_cast<double>(elapsedTimer.nsecsElapsed()) / 1e9;
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);

    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    const double cpu = seconds(after.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_utime) -
                       seconds(before.ru_stime);
    state.SetIterationTime(elapsed);
    state.counters["animating"] = controller.isAnimating() ? 1 : 0;
    state.counters["cpu_s_per_60s"] = cpu * 60.0 / elapsed;
    state.counters["wakeups_per_60s"] = static_cast<double>(after.ru_nvcsw - before.ru_nvcsw) * 60.0 / elapsed;
    state.counters["rss_MB"] = residentMB();
  }
}

BENCHMARK_CAPTURE(statusItemIdle, firm, appcore::Seed::firm)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(statusItemIdle, noBlock, appcore::Seed::next)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace VOSSA_FILE
}  // namespace
