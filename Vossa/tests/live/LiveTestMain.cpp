// The live environment's tests: each process on a private bus of its own, with one QApplication
// on the offscreen platform.

#include <support/PrivateBus.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  return vossa::testsupport::runTestsOnPrivateBus(argc, argv, [&] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No X display: the workspace and the input are the stand-ins.
    unsetenv("DISPLAY");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
  });
}
