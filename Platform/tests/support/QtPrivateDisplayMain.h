#pragma once
// The main() of a Qt test executable that runs on a real X server: a private Xvfb with openbox per
// test process, then one QApplication on it. Include in exactly one file of the executable, which
// links Qt Widgets. Listing the tests (ctest's discovery) needs no display. Defined before the
// include, VOSSA_QT_TEST_PRIVATE_BUS also starts a private bus (before the application) for
// tests that need both.

#include <support/PrivateBus.h>
#include <support/PrivateDisplay.h>
#include <Platform/XkbSanitizerSuppression.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

// Qt's X platform opens the session bus through libdbus, which keeps a buffer for the life of the
// process, and a tray icon keeps Qt's D-Bus connection; only those libraries' allocations are
// exempt from the leak report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libQt6DBus.so\n"; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  auto display = vossa::testsupport::startPrivateDisplay();
  if (!display) {
    std::fprintf(stderr, "no private display: %s\n", display.error().c_str());
    return 1;
  }
#ifdef VOSSA_QT_TEST_PRIVATE_BUS
  auto bus = vossa::testsupport::startPrivateBus();
  if (!bus) {
    std::fprintf(stderr, "no private bus: %s\n", bus.error().c_str());
    return 1;
  }
#endif
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
