/*
 * Forks a dbus-daemon, reads the address it prints through a pipe on descriptor 3, and publishes
 * that address in the environment. The daemon's pid and the address are process-wide state shared
 * by start, stop and the exit handler. The test entry point starts the bus before running
 * anything, so clients created by the tests already see the variables.
 */
#include <support/PrivateBus.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vossa::testsupport {

namespace {
namespace VOSSA_FILE {

pid_t daemonPid = -1;
std::optional<std::string> address;

void stopDaemon() {
  // An explicit stop may be followed by the exit handler, which then finds -1 and does nothing;
  // kill with -1 would signal every process it may.
  if (daemonPid <= 0) return;
  ::kill(daemonPid, SIGTERM);
  while (::waitpid(daemonPid, nullptr, 0) < 0 && errno == EINTR) {
  }
  daemonPid = -1;
}

}  // namespace VOSSA_FILE
}  // namespace

Expected<std::string, std::string> startPrivateBus() {
  using namespace VOSSA_FILE;
  // The address outlives the daemon: starting again after a stop gives the old address and
  // launches nothing.
  if (address) return *address;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return unexpected(std::string("pipe: ") + std::strerror(errno));
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) return unexpected(std::string("fork: ") + std::strerror(errno));
  if (pid == 0) {
    // The daemon ends with the test process, even when that one is killed or aborts.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would ever come, so a changed parent
    // ends the child here.
    if (::getppid() != parent) ::_exit(1);
    ::dup2(fds[1], 3);  // dup2 clears close-on-exec on the copy
    ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string line;
  char c;
  ssize_t n;
  // Reads up to the newline. With the parent's write end closed, a child that exits early causes
  // end of file instead of a hang, and line stays empty.
  while ((n = ::read(fds[0], &c, 1)) == 1 || (n < 0 && errno == EINTR)) {
    if (n == 1 && c == '\n') break;
    if (n == 1) line += c;
  }
  ::close(fds[0]);
  if (line.empty()) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return unexpected(std::string("dbus-daemon did not start (is it installed?)"));
  }
  daemonPid = pid;
  std::atexit(stopDaemon);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", line.c_str(), 1);
  address = line;
  return line;
}

void stopPrivateBus() { VOSSA_FILE::stopDaemon(); }

int runTestsOnPrivateBus(int argc, char** argv) {
  return runTestsOnPrivateBus(argc, argv, [] { return RUN_ALL_TESTS(); });
}

int runTestsOnPrivateBus(int argc, char** argv, const std::function<int()>& run) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest's discovery) needs no bus.
  if (!::testing::GTEST_FLAG(list_tests)) {
    auto bus = startPrivateBus();
    if (!bus) {
      std::fprintf(stderr, "private bus: %s\n", bus.error().c_str());
      return 1;
    }
  }
  return run();
}

}  // namespace vossa::testsupport
