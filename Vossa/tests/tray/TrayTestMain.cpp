// The status item's tests against real trays: a private X server with openbox (no tray of its
// own) and a private session bus, both started before the QApplication, so Qt's tray support sees
// only what each test puts there. Each test runs in a process of its own (Qt decides once per
// process whether a StatusNotifierWatcher is there).

#include <support/PrivateBus.h>
#include <support/PrivateDisplay.h>
#include <support/XkbSanitizerSuppression.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

// Qt's X platform and its tray talk to the session bus through libdbus and Qt's D-Bus module, which
// keep buffers and a connection for the life of the process; only those libraries' allocations are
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
  auto bus = vossa::testsupport::startPrivateBus();
  if (!bus) {
    std::fprintf(stderr, "no private bus: %s\n", bus.error().c_str());
    return 1;
  }
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
