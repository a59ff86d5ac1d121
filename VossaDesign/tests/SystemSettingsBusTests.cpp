// The display settings read on the desktop's own settings backend, whose watch rides on the
// session bus: the bus ending before the program must leave the program running.

#include <VossaDesign/SystemSettings.h>

#include <support/PrivateBus.h>

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace vossa::design;

// In a process of its own (a test's private bus is stopped before its process ends, and a
// desktop's bus at log-out): the settings are read over a private bus, the bus is stopped, and
// the process carries on past the moment its connection learns the bus is gone. GIO's shared
// connection, were its exit-on-close left on, raises SIGTERM at that moment.
TEST(SystemSettingsTests, TheSessionBusEndingFirstLeavesTheProgramRunning) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::unsetenv("GSETTINGS_BACKEND");
        if (auto bus = vossa::testsupport::startPrivateBus(); !bus) {
          std::fprintf(stderr, "no private bus: %s\n", bus.error().c_str());
          std::_Exit(2);
        }
        (void)SystemSettings::gsettingsQuery("org.gnome.desktop.interface", "color-scheme");
        const std::string_view backend = G_OBJECT_TYPE_NAME(g_settings_backend_get_default());
        if (backend != "DConfSettingsBackend") {
          std::fprintf(stderr, "the settings backend is %s, not dconf (scripts/deps/VossaDesign.apt)\n",
                       backend.data());
          std::_Exit(3);
        }
        GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!connection) std::_Exit(4);
        // Run after GIO's own handler of the signal, the one that would raise SIGTERM.
        bool closed = false;
        g_signal_connect_after(connection, "closed",
                               G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer done) {
                                 *static_cast<bool*>(done) = true;
                               }),
                               &closed);
        vossa::testsupport::stopPrivateBus();
        while (!closed) g_main_context_iteration(nullptr, TRUE);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
