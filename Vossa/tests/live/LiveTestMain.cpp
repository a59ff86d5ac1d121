// The live environment's tests: each process on a private bus of its own, with one QApplication
// on the offscreen platform.

#include <support/PrivateBus.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest's discovery) needs no bus.
  if (!testing::GTEST_FLAG(list_tests)) {
    auto bus = vossa::testsupport::startPrivateBus();
    if (!bus) {
      std::fprintf(stderr, "private bus: %s\n", bus.error().c_str());
      return 1;
    }
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // No X display: the workspace and the input are the stand-ins.
  unsetenv("DISPLAY");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
