#include <support/PrivateDisplay.h>
#include <support/RunUntil.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace vossa::testsupport {

namespace {
namespace VOSSA_FILE {

pid_t serverPid = -1;
pid_t managerPid = -1;
std::optional<std::string> display;

void stop(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

void stopAll() {
  stop(managerPid);
  stop(serverPid);
}

// Forks a child that dies with this process and runs `argv`, with `keepFd` (if any) as fd 3.
pid_t startChild(const std::vector<const char*>& argv, int keepFd) {
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != parent) ::_exit(1);
  if (keepFd >= 0) ::dup2(keepFd, 3);  // dup2 clears close-on-exec on the copy
  int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);  // both programs are chatty; their output would mix into the test's
  }
  std::vector<char*> args;
  for (const char* a : argv) args.push_back(const_cast<char*>(a));
  args.push_back(nullptr);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

// Whether a window manager following the desktop conventions owns the screen of `name`.
bool managerIsUp(const std::string& name) {
  xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
  bool up = false;
  if (!xcb_connection_has_error(c)) {
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    static const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kCheck - 1, kCheck), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
      auto* prop = xcb_get_property_reply(
          c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
      up = prop && prop->format == 32 && xcb_get_property_value_length(prop) == 4;
      std::free(prop);
    }
    std::free(atom);
  }
  xcb_disconnect(c);
  return up;
}

// Whether the window manager has finished starting: it takes a new window into its client list.
// Openbox names itself on the root before it handles map requests, and one that reaches it in
// between is lost, so a probe window is mapped (again after a while) until it is managed.
bool managerManages(const std::string& name) {
  xcb_connection_t* c = xcb_connect(name.c_str(), nullptr);
  bool managed = false;
  if (!xcb_connection_has_error(c)) {
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    static const char kList[] = "_NET_CLIENT_LIST";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kList - 1, kList), nullptr);
    const xcb_atom_t list = atom ? atom->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(atom);
    for (int attempt = 0; attempt < 60 && !managed && list != XCB_ATOM_NONE; ++attempt) {
      xcb_window_t probe = xcb_generate_id(c);
      xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                        XCB_COPY_FROM_PARENT, 0, nullptr);
      xcb_map_window(c, probe);
      xcb_flush(c);
      for (int i = 0; i < 10 && !managed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto* prop = xcb_get_property_reply(c, xcb_get_property(c, 0, root, list, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (prop && prop->format == 32) {
          auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(prop));
          const int n = xcb_get_property_value_length(prop) / 4;
          for (int k = 0; k < n; ++k) managed = managed || ids[k] == probe;
        }
        std::free(prop);
      }
      xcb_destroy_window(c, probe);
      xcb_flush(c);
    }
  }
  xcb_disconnect(c);
  return managed;
}

}  // namespace VOSSA_FILE
}  // namespace

Expected<std::string, std::string> startPrivateDisplay() {
  using namespace VOSSA_FILE;
  if (display) return *display;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return unexpected(std::string("pipe: ") + std::strerror(errno));
  serverPid = startChild({"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
                         fds[1]);
  ::close(fds[1]);
  if (serverPid < 0) return unexpected(std::string("fork: ") + std::strerror(errno));
  std::atexit(stopAll);
  // Xvfb writes the display number and a newline once it accepts connections.
  std::string number;
  char c;
  ssize_t n;
  while ((n = ::read(fds[0], &c, 1)) == 1 || (n < 0 && errno == EINTR)) {
    if (n == 1 && c == '\n') break;
    if (n == 1) number += c;
  }
  ::close(fds[0]);
  if (number.empty()) {
    stop(serverPid);
    return unexpected(std::string("Xvfb did not start (is it installed?)"));
  }
  const std::string name = ":" + number;
  ::setenv("DISPLAY", name.c_str(), 1);
  managerPid = startChild({"openbox", "--sm-disable"}, -1);
  // Wait (generously: the machine may be busy) until openbox has taken the screen.
  bool exited = false;
  eventually(
      [&] {
        int status = 0;
        exited = ::waitpid(managerPid, &status, WNOHANG) == managerPid;
        return exited || managerIsUp(name);
      },
      30, [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
  if (exited) {
    managerPid = -1;
    stopAll();
    return unexpected(std::string("openbox exited at start (is it installed?)"));
  }
  if (!managerIsUp(name) || !managerManages(name)) {
    stopAll();
    return unexpected(std::string("openbox did not take the screen"));
  }
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  display = name;
  return name;
}

pid_t windowManagerPid() { return VOSSA_FILE::managerPid; }

int runTestsOnPrivateDisplay(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest's discovery) needs no display.
  if (!::testing::GTEST_FLAG(list_tests)) {
    auto started = startPrivateDisplay();
    if (!started) {
      std::fprintf(stderr, "private display: %s\n", started.error().c_str());
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}

}  // namespace vossa::testsupport
