#pragma once
// The accessibility bus launcher a screen reader talks to, played on the private test bus: its
// status object with the ScreenReaderEnabled flag, counting the questions.

#include "LiveBusTesting.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

namespace vossa::breathing::live_testing {

// The accessibility bus launcher's status: the flag a screen reader sets, of the type given.
class FakeA11yBus {
 public:
  explicit FakeA11yBus(BusClient& client) : client_(client) {}
  ~FakeA11yBus() { sd_bus_slot_unref(slot_); }

  // Serves the status with the flag as a Boolean (or, to test a wrong answer, as text).
  void serve(bool asText = false);

  bool screenReader = false;
  int questions = 0;

 private:
  BusClient& client_;
  sd_bus_slot* slot_ = nullptr;
  bool owned_ = false;
};

inline int flagAsBoolean(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* self = static_cast<FakeA11yBus*>(data);
  ++self->questions;
  return sd_bus_message_append(reply, "b", self->screenReader ? 1 : 0);
}

inline int flagAsText(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data, sd_bus_error*) {
  auto* self = static_cast<FakeA11yBus*>(data);
  ++self->questions;
  return sd_bus_message_append(reply, "s", self->screenReader ? "true" : "false");
}

inline const sd_bus_vtable booleanStatus[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ScreenReaderEnabled", "b", flagAsBoolean, 0, 0),
    SD_BUS_PROPERTY("IsEnabled", "b", flagAsBoolean, 0, 0),
    SD_BUS_VTABLE_END,
};

inline const sd_bus_vtable textStatus[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("ScreenReaderEnabled", "s", flagAsText, 0, 0),
    SD_BUS_VTABLE_END,
};

inline void FakeA11yBus::serve(bool asText) {
  sd_bus_slot_unref(slot_);
  slot_ = nullptr;
  ASSERT_GE(sd_bus_add_object_vtable(client_.bus(), &slot_, "/org/a11y/bus", "org.a11y.Status",
                                     asText ? textStatus : booleanStatus, this),
            0);
  if (!owned_) {
    owned_ = client_.own("org.a11y.Bus");
    ASSERT_TRUE(owned_);
  }
}

}  // namespace vossa::breathing::live_testing
