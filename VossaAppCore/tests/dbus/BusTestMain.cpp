// The application core's bus tests, each on a private bus of its own process.

#include <support/PrivateBus.h>

#include <cstdlib>

int main(int argc, char** argv) {
  // The bus may start the desktop's notification daemon on demand: without a display it cannot,
  // so a test that wants no server finds none.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  return vossa::testsupport::runTestsOnPrivateBus(argc, argv);
}
