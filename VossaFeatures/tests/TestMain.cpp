// One QApplication for the whole test binary, on the offscreen platform unless told otherwise, in
// English whatever the machine's languages (a test that forces a language with VOSSA_LANGUAGE
// still gets it).

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LANGUAGE", "en", 1);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
