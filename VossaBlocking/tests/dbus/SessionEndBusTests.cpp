#include <VossaBlocking/SessionEnd.h>

#include <Foundation/ManualExecutor.h>
#include <Platform/SessionEvents.h>

#include "FakeLogin1.h"
#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

using vossa::ManualExecutor;
using vossa::blocking::SessionEnd;
using vossa::platform::openSessionEvents;
using vossa::testsupport::FakeLogin1;
using vossa::testsupport::runUntil;

// Only logind's word ends the session: a power off announced by anybody else is not believed.
TEST(SessionEndBusTests, TheSessionEndsOnlyWhenLogindSaysSo) {
  ManualExecutor executor;
  FakeLogin1::Setup setup;
  setup.sessions = {{"c2", false, true, "active"}};
  setup.autoSession = "c2";
  FakeLogin1 login1(setup);
  auto events = openSessionEvents(executor);
  int starts = 0;
  int cancels = 0;
  auto c1 = events->shutdownStarting.connect([&] { ++starts; });
  auto c2 = events->shutdownCancelled.connect([&] { ++cancels; });
  ASSERT_TRUE(runUntil(executor, [&] { return login1.received("GetAll " + FakeLogin1::pathOf("c2")); }));
  EXPECT_FALSE(SessionEnd::currentQuitIsSessionEnding(*events));

  sd_bus* impostor = nullptr;
  ASSERT_GE(sd_bus_open_system(&impostor), 0);
  ASSERT_GE(sd_bus_emit_signal(impostor, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                               "PrepareForShutdown", "b", 1),
            0);
  sd_bus_flush(impostor);
  // Once the bus has answered the impostor, its signal is queued for us; a round trip to logind
  // brings it in ahead of logind's answer.
  sd_bus_error error = SD_BUS_ERROR_NULL;
  ASSERT_GE(sd_bus_call_method(impostor, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetId", &error, nullptr, nullptr),
            0);
  sd_bus_error_free(&error);
  EXPECT_EQ(events->sessionState(), "active");
  executor.runUntilIdle();
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(SessionEnd::currentQuitIsSessionEnding(*events));
  sd_bus_flush_close_unref(impostor);

  login1.prepareForShutdown(true);
  ASSERT_TRUE(runUntil(executor, [&] { return starts == 1; }));
  EXPECT_TRUE(SessionEnd::currentQuitIsSessionEnding(*events));
  login1.prepareForShutdown(false);
  ASSERT_TRUE(runUntil(executor, [&] { return cancels == 1; }));
  EXPECT_FALSE(SessionEnd::currentQuitIsSessionEnding(*events));

  // Logging out: the session is closing while the machine stays up.
  login1.setState("c2", "closing");
  EXPECT_TRUE(SessionEnd::currentQuitIsSessionEnding(*events));
  login1.setState("c2", "active");
  EXPECT_FALSE(SessionEnd::currentQuitIsSessionEnding(*events));
}
