// The move's tests: one QApplication on the offscreen platform (the alerts are message boxes),
// made before the tests run.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("VOSSA_LANGUAGE");
  setenv("LANGUAGE", "en", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
