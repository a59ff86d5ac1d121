#pragma once
// Processes that own plain mapped X windows, for benchmarks that need many managed windows on the
// private display.

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace vossa::testsupport {

// A process with its own X connection (DISPLAY) and `windows` mapped 200x150 windows, alive until
// the parent ends or stopWindowOwners() kills it.
inline pid_t startWindowOwner(int windows) {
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

inline void stopWindowOwners(const std::vector<pid_t>& owners) {
  for (pid_t p : owners) {
    ::kill(p, SIGKILL);
    ::waitpid(p, nullptr, 0);
  }
}

}  // namespace vossa::testsupport
