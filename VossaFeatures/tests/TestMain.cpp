// One QApplication for the whole test binary, on the offscreen platform unless told otherwise, in
// English whatever the machine's languages (a test that forces a language with VOSSA_LANGUAGE
// still gets it), with the system design faces registered as in every program.

#include <VossaDesign/LanguageType.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LANGUAGE", "en", 1);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  vossa::design::registerSystemFonts();
  return RUN_ALL_TESTS();
}
