// runningApplications() on a private Xvfb with openbox: 100 managed windows of 20 processes.

#include <support/PrivateDisplay.h>

#include <Foundation/PollExecutor.h>
#include <Platform/X11Workspace.h>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// A process with its own X connection and five mapped windows, alive until the parent ends.
pid_t startWindowOwner(int windows) {
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(1);
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  for (int i = 0; i < windows; ++i) {
    xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 10 * i, 10 * i, 200, 150, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    static const char kClass[] = "bench\0Bench";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof kClass, kClass);
    xcb_map_window(c, w);
  }
  xcb_flush(c);
  for (;;) ::pause();
}

void BM_RunningApplications(benchmark::State& state) {
  auto display = vossa::testsupport::startPrivateDisplay();
  if (!display) {
    state.SkipWithError(display.error().c_str());
    return;
  }
  std::vector<pid_t> owners;
  for (int i = 0; i < 20; ++i) owners.push_back(startWindowOwner(5));
  vossa::PollExecutor loop;
  auto x = vossa::platform::X11Connection::open(loop);
  if (!x) {
    state.SkipWithError(x.error().c_str());
    return;
  }
  vossa::platform::X11Workspace workspace(**x, loop, vossa::platform::ApplicationDirectory({}, "C"));
  // Wait until the window manager manages all of them.
  std::size_t windows = 0;
  for (int tries = 0; tries < 600 && windows < 100; ++tries) {
    windows = 0;
    for (auto& s : workspace.snapshot()) windows += s.windows.size();
    if (windows < 100) ::usleep(50000);
  }
  if (windows < 100) state.SkipWithError("the window manager did not manage 100 windows");
  for (auto _ : state) benchmark::DoNotOptimize(workspace.runningApplications());
  state.counters["apps"] = static_cast<double>(workspace.runningApplications().size());
  for (pid_t p : owners) {
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
  }
}
BENCHMARK(BM_RunningApplications)->Unit(benchmark::kMillisecond);

}  // namespace
