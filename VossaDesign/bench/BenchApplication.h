#pragma once
// What the design benchmarks share: one application object for the process, on the offscreen
// platform, with the design's faces registered (the benchmark finds them beside itself).

#include <VossaDesign/LanguageType.h>

#include <QApplication>

#include <cstdlib>

namespace vossa::design::bench {

inline void ensureApplication() {
  static int argc = 1;
  static char name[] = "VossaDesignBench";
  static char* argv[] = {name, nullptr};
  static const bool made = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
    registerSystemFonts();
    return true;
  }();
  (void)made;
}

}  // namespace vossa::design::bench
