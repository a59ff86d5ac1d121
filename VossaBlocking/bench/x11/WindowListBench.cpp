// WindowList::onScreen(system) on a private Xvfb with openbox: 100 managed windows of 20 processes.

#include <support/PrivateDisplay.h>
#include <support/WindowOwners.h>

#include <VossaBlocking/WindowInfo.h>

#include <Foundation/PollExecutor.h>
#include <Platform/X11WindowSystem.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

namespace {
namespace VOSSA_FILE {

void BM_OnScreen(benchmark::State& state) {
  auto display = vossa::testsupport::startPrivateDisplay();
  if (!display) {
    state.SkipWithError(display.error().c_str());
    return;
  }
  std::vector<pid_t> owners;
  // 20 processes with 5 windows each make the 100 that the wait below counts.
  for (int i = 0; i < 20; ++i) owners.push_back(vossa::testsupport::startWindowOwner(5));
  vossa::PollExecutor loop;
  auto x = vossa::platform::X11Connection::open(loop);
  if (!x) {
    state.SkipWithError(x.error().c_str());
    return;
  }
  // Built on the connection that x owns and, being declared later, destroyed before it.
  auto system = std::make_shared<vossa::platform::X11WindowSystem>(**x);
  // Wait until the window manager manages and shows all of them.
  std::size_t windows = 0;
  // Up to 600 tries with pauses of 50 ms, about 30 s plus the calls themselves; it ends as soon as
  // 100 windows are listed.
  for (int tries = 0; tries < 600 && windows < 100; ++tries) {
    windows = vossa::blocking::WindowList::onScreen(system.get()).size();
    if (windows < 100) ::usleep(50000);
  }
  // No return here: after the skip the timed loop runs no iterations, and control still reaches
  // stopWindowOwners, so the started processes do not stay behind.
  if (windows < 100) state.SkipWithError("the window manager did not show 100 windows");
  for (auto _ : state) benchmark::DoNotOptimize(vossa::blocking::WindowList::onScreen(system.get()));
  state.counters["windows"] = static_cast<double>(vossa::blocking::WindowList::onScreen(system.get()).size());
  vossa::testsupport::stopWindowOwners(owners);
}
BENCHMARK(BM_OnScreen)->Unit(benchmark::kMillisecond);

}  // namespace VOSSA_FILE
}  // namespace
