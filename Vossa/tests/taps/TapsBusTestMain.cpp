// The notification taps on the desktop's notification service: each test process on a private bus
// of its own, with a recording notification server on it.

#include <support/PrivateBus.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // Without a display the bus cannot start the desktop's own notification daemon.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  return vossa::testsupport::runTestsOnPrivateBus(argc, argv);
}
