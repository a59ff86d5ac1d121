// Low power mode from power-profiles-daemon on the system bus (the test's private bus): the
// profile as the daemon reports it and changes it, the daemon's coming and going, and signals
// from anybody else, which change nothing.

#include <Platform/BusConnection.h>
#include <Platform/PowerState.h>

#include <Foundation/ManualExecutor.h>

#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <string>

namespace {
namespace VOSSA_FILE {

using vossa::Connection;
using vossa::ManualExecutor;
using vossa::platform::BusConnection;
using vossa::platform::PowerState;
using vossa::testsupport::runUntil;

// A connection of its own to the system bus, run from the test's thread between turns of the
// executor (pump()).
class BusPeer {
 public:
  BusPeer() { EXPECT_GE(sd_bus_open_system(&bus_), 0); }
  virtual ~BusPeer() { sd_bus_flush_close_unref(bus_); }
  BusPeer(const BusPeer&) = delete;
  BusPeer& operator=(const BusPeer&) = delete;

  void pump() {
    while (sd_bus_process(bus_, nullptr) > 0) {
    }
    sd_bus_flush(bus_);
  }
  // Sends PropertiesChanged of the profile, as if it were the daemon.
  void signalProfile(const char* profile) {
    EXPECT_GE(sd_bus_emit_signal(bus_, PowerState::objectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 "sa{sv}as", PowerState::interfaceName, 1, "ActiveProfile", "s", profile, 0),
              0);
    sd_bus_flush(bus_);
  }
  // Returns once the bus has routed everything this connection sent before.
  void sync() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    EXPECT_GE(sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
                                 &error, &reply, nullptr),
              0);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
  }

 protected:
  sd_bus* bus_ = nullptr;
};

// power-profiles-daemon: owns its name and serves ActiveProfile.
class FakeProfilesDaemon final : public BusPeer {
 public:
  explicit FakeProfilesDaemon(std::string profile) : profile_(std::move(profile)) {
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("ActiveProfile", "s", &FakeProfilesDaemon::get, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
        SD_BUS_VTABLE_END,
    };
    EXPECT_GE(sd_bus_add_object_vtable(bus_, &slot_, PowerState::objectPath, PowerState::interfaceName, vtable, this), 0);
    EXPECT_GE(sd_bus_request_name(bus_, PowerState::busName, 0), 0);
  }
  ~FakeProfilesDaemon() override { sd_bus_slot_unref(slot_); }

  void setProfile(std::string profile) {
    profile_ = std::move(profile);
    EXPECT_GE(sd_bus_emit_properties_changed(bus_, PowerState::objectPath, PowerState::interfaceName, "ActiveProfile",
                                             nullptr),
              0);
    sd_bus_flush(bus_);
  }
  // The profile changed, but the daemon says only that it is no longer valid.
  void invalidateProfile(std::string profile) {
    profile_ = std::move(profile);
    EXPECT_GE(sd_bus_emit_signal(bus_, PowerState::objectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                 "sa{sv}as", PowerState::interfaceName, 0, 1, "ActiveProfile"),
              0);
    sd_bus_flush(bus_);
  }
  int reads = 0;

 private:
  static int get(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self, sd_bus_error*) {
    auto* daemon = static_cast<FakeProfilesDaemon*>(self);
    ++daemon->reads;
    return sd_bus_message_append(reply, "s", daemon->profile_.c_str());
  }

  std::string profile_;
  sd_bus_slot* slot_ = nullptr;
};

struct PowerStateFixture {
  PowerStateFixture() {
    changes = state->didChange.connect([this] { ++changeCount; });
  }
  // Runs the executor, pumping the peers, until `done` holds.
  bool waitFor(const std::function<bool()>& done, BusPeer* a = nullptr, BusPeer* b = nullptr) {
    return runUntil(executor, [&] {
      if (a) a->pump();
      if (b) b->pump();
      return done();
    });
  }

  ManualExecutor executor;
  std::unique_ptr<PowerState> state = PowerState::open(executor);
  int changeCount = 0;
  Connection changes;
};

TEST(PowerStateBusTests, ThePowerSaverProfileIsLowPowerAndEveryOtherProfileOrNoDaemonIsNot) {
  PowerStateFixture f;
  // No daemon on the bus: not low power, and nothing to tell.
  {
    FakeProfilesDaemon probe("balanced");
    probe.pump();
  }
  EXPECT_FALSE(f.state->isLowPowerModeEnabled());

  auto daemon = std::make_unique<FakeProfilesDaemon>("power-saver");
  ASSERT_TRUE(f.waitFor([&] { return f.state->isLowPowerModeEnabled(); }, daemon.get()));
  EXPECT_EQ(f.changeCount, 1);

  daemon->setProfile("balanced");
  ASSERT_TRUE(f.waitFor([&] { return !f.state->isLowPowerModeEnabled(); }, daemon.get()));
  daemon->invalidateProfile("power-saver");
  ASSERT_TRUE(f.waitFor([&] { return f.state->isLowPowerModeEnabled(); }, daemon.get()));
  daemon->setProfile("performance");
  ASSERT_TRUE(f.waitFor([&] { return !f.state->isLowPowerModeEnabled(); }, daemon.get()));
  EXPECT_EQ(f.changeCount, 4);

  // The daemon leaves in power-saver mode: that is no longer low power.
  daemon->setProfile("power-saver");
  ASSERT_TRUE(f.waitFor([&] { return f.state->isLowPowerModeEnabled(); }, daemon.get()));
  daemon.reset();
  ASSERT_TRUE(f.waitFor([&] { return !f.state->isLowPowerModeEnabled(); }));
  EXPECT_EQ(f.changeCount, 6);
}

TEST(PowerStateBusTests, APropertiesChangedFromAnotherConnectionChangesNothing) {
  PowerStateFixture f;
  FakeProfilesDaemon daemon("balanced");
  ASSERT_TRUE(f.waitFor([&] { return daemon.reads > 0; }, &daemon));
  // Another client of the shared connection listens to every PropertiesChanged: the bus then hands
  // the impostor's signal to this connection too.
  auto connection = BusConnection::shared(BusConnection::Bus::system, f.executor);
  ASSERT_TRUE(connection);
  sd_bus_slot* broad = nullptr;
  ASSERT_GE(sd_bus_add_match((*connection)->bus(), &broad, "type='signal',member='PropertiesChanged'", nullptr, nullptr),
            0);

  BusPeer impostor;
  impostor.signalProfile("power-saver");
  impostor.sync();
  // The daemon's own change comes after the impostor's.
  daemon.setProfile("performance");
  daemon.setProfile("power-saver");
  ASSERT_TRUE(f.waitFor([&] { return f.state->isLowPowerModeEnabled(); }, &daemon, &impostor));
  // Believed, the impostor would have made three changes: on, off, on.
  EXPECT_EQ(f.changeCount, 1);
  sd_bus_slot_unref(broad);
}

}  // namespace VOSSA_FILE
}  // namespace
