// One QApplication for the whole test binary, on the offscreen platform unless told otherwise, with
// the interface in English whatever the machine's language (the texts are compared in English).

#include <VossaDesign/LanguageType.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("VOSSA_LANGUAGE");
  setenv("LANGUAGE", "en", 1);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  vossa::design::registerSystemFonts();
  return RUN_ALL_TESTS();
}
