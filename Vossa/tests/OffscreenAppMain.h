#pragma once
// The main() of a test executable whose tests need one QApplication on the offscreen platform, in
// English, made before the tests run:
//
//   int main(int argc, char** argv) { return apptest::runOffscreenAppTests(argc, argv); }

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace apptest {

inline int runOffscreenAppTests(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("VOSSA_LANGUAGE");
  setenv("LANGUAGE", "en", 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}

}  // namespace apptest
