// The shell's controllers in one process with an application object (the activation policy is
// one of its properties; the status item's popover and menu are widgets); no display is needed
// (offscreen).

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  // Offscreen unless the run says otherwise, so the tests need no display.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
