// The live app-core tests: each process on a private bus of its own, with one QGuiApplication on
// the offscreen platform.

#include <support/PrivateBus.h>

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  return vossa::testsupport::runTestsOnPrivateBus(argc, argv, [&] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
  });
}
