/*
 * Runs shared bus connections against real session and system buses, with a manual executor that
 * dispatches only when a test turns it. One test follows the lifetime of the shared connection
 * through its unique name. The other makes a single connection both server and client of a small
 * echo object: calls, replies and signals travel through the bus and return to callbacks that
 * append to one list of events, whose order is then compared. Work is queued first, then flushed,
 * then awaited by running the executor.
 */
#include <Platform/BusConnection.h>

#include <Foundation/ManualExecutor.h>

#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using vossa::ManualExecutor;
using vossa::platform::BusConnection;
using vossa::testsupport::runUntil;

namespace {
namespace VOSSA_FILE {

// The name is returned as a copy because the pointer belongs to the bus: the lifetime test
// compares it after that connection has been released. Empty means that there is no name, which
// the waiting loops use as their condition.
std::string uniqueName(const BusConnection& connection) {
  const char* name = nullptr;
  if (sd_bus_get_unique_name(connection.bus(), &name) < 0 || !name) return {};
  return name;
}

// An object with one method, Echo(s) -> s, that also sends the signal Echoed(s).
int echo(sd_bus_message* call, void*, sd_bus_error*) {
  const char* text = nullptr;
  int r = sd_bus_message_read(call, "s", &text);
  if (r < 0) return r;
  sd_bus* bus = sd_bus_message_get_bus(call);
  // The signal goes out before the reply on the same connection, which is why the tests expect
  // "signal" ahead of "reply". The text points into the call message and is valid only while that
  // message lives.
  sd_bus_emit_signal(bus, "/app/vossa/Test", "app.vossa.Test", "Echoed", "s", text);
  return sd_bus_reply_method_return(call, "s", text);
}

// sd-bus keeps a pointer to this table instead of copying it, so it must outlive the object's
// slot.
const sd_bus_vtable echoVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Echo", "s", "s", echo, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("Echoed", "s", 0),
    SD_BUS_VTABLE_END,
};


TEST(BusConnectionTests, OneConnectionPerBusWhileAnyoneHoldsIt) {
  ManualExecutor executor;
  auto first = BusConnection::shared(BusConnection::Bus::session, executor);
  ASSERT_TRUE(first) << first.error();
  auto second = BusConnection::shared(BusConnection::Bus::session, executor);
  ASSERT_TRUE(second);
  EXPECT_EQ(first->get(), second->get());
  auto system = BusConnection::shared(BusConnection::Bus::system, executor);
  ASSERT_TRUE(system) << system.error();
  EXPECT_NE(system->get(), first->get());

  // The Hello exchange runs on the executor: the connection gets its unique name there.
  ASSERT_TRUE(runUntil(executor, [&] { return !uniqueName(**first).empty(); }));
  const std::string before = uniqueName(**first);
  // Both holders have to let go, since either one alone would keep the connection open. A bus does
  // not hand out a unique name twice, so a different name afterwards proves that a new connection
  // was made.
  first->reset();
  second->reset();
  auto again = BusConnection::shared(BusConnection::Bus::session, executor);
  ASSERT_TRUE(again);
  ASSERT_TRUE(runUntil(executor, [&] { return !uniqueName(**again).empty(); }));
  EXPECT_NE(uniqueName(**again), before);
}

TEST(BusConnectionTests, CallsRepliesAndSignalsAreDispatchedOnTheExecutor) {
  ManualExecutor executor;
  auto connection = BusConnection::shared(BusConnection::Bus::session, executor);
  ASSERT_TRUE(connection) << connection.error();
  sd_bus* bus = (*connection)->bus();

  sd_bus_slot* object = nullptr;
  ASSERT_GE(sd_bus_add_object_vtable(bus, &object, "/app/vossa/Test", "app.vossa.Test", echoVtable, nullptr), 0);
  // Queued ahead of the Echo call on the same connection, so the bus handles the request for the
  // name before it has to route a call to it.
  ASSERT_GE(sd_bus_request_name_async(bus, nullptr, "app.vossa.Test", 0, nullptr, nullptr), 0);

  std::vector<std::string> events;
  // Returning 0 lets sd-bus go on to other handlers of the message. The data pointer is the list
  // of events, which must outlive the slot.
  auto onSignal = [](sd_bus_message* m, void* data, sd_bus_error*) {
    const char* text = nullptr;
    if (sd_bus_message_read(m, "s", &text) >= 0) static_cast<std::vector<std::string>*>(data)->push_back(std::string("signal ") + text);
    return 0;
  };
  sd_bus_slot* match = nullptr;
  ASSERT_GE(sd_bus_match_signal_async(bus, &match, "app.vossa.Test", "/app/vossa/Test", "app.vossa.Test", "Echoed",
                                      onSignal, nullptr, &events),
            0);
  // Takes both outcomes of a call: an error is recorded by its bus name, a normal reply by its
  // text.
  auto onReply = [](sd_bus_message* m, void* data, sd_bus_error*) {
    auto* out = static_cast<std::vector<std::string>*>(data);
    const char* text = nullptr;
    if (sd_bus_message_is_method_error(m, nullptr))
      out->push_back(std::string("error ") + sd_bus_message_get_error(m)->name);
    else if (sd_bus_message_read(m, "s", &text) >= 0)
      out->push_back(std::string("reply ") + text);
    return 0;
  };
  sd_bus_slot* call = nullptr;
  ASSERT_GE(sd_bus_call_method_async(bus, &call, "app.vossa.Test", "/app/vossa/Test", "app.vossa.Test", "Echo",
                                     onReply, &events, "s", "breathe"),
            0);
  (*connection)->flushSoon();
  // Nothing is dispatched outside the executor's runs.
  EXPECT_TRUE(events.empty());
  ASSERT_TRUE(runUntil(executor, [&] { return events.size() >= 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"signal breathe", "reply breathe"}));

  // The match is bound to the name's owner: the same signal from another connection is not
  // delivered.
  sd_bus* impostor = nullptr;
  ASSERT_GE(sd_bus_open_user(&impostor), 0);
  ASSERT_GE(sd_bus_emit_signal(impostor, "/app/vossa/Test", "app.vossa.Test", "Echoed", "s", "spoofed"), 0);
  // Writes the foreign signal out before the second Echo call is even queued, so it has every
  // chance to show up among the events awaited below.
  ASSERT_GE(sd_bus_flush(impostor), 0);
  events.clear();
  sd_bus_slot* call2 = nullptr;
  ASSERT_GE(sd_bus_call_method_async(bus, &call2, "app.vossa.Test", "/app/vossa/Test", "app.vossa.Test", "Echo",
                                     onReply, &events, "s", "again"),
            0);
  (*connection)->flushSoon();
  ASSERT_TRUE(runUntil(executor, [&] { return events.size() >= 2; }));
  EXPECT_EQ(events, (std::vector<std::string>{"signal again", "reply again"}));
  sd_bus_flush_close_unref(impostor);
  sd_bus_slot_unref(call2);

  // A call to a name that nobody owns fails with the bus's error, still on the executor.
  events.clear();
  sd_bus_slot* missing = nullptr;
  ASSERT_GE(sd_bus_call_method_async(bus, &missing, "app.vossa.Nobody", "/", "app.vossa.Test", "Echo", onReply,
                                     &events, "s", "x"),
            0);
  (*connection)->flushSoon();
  ASSERT_TRUE(runUntil(executor, [&] { return !events.empty(); }));
  EXPECT_EQ(events, (std::vector<std::string>{"error org.freedesktop.DBus.Error.ServiceUnknown"}));

  // The slots are released while the list of events still exists; after that no callback can reach
  // it.
  sd_bus_slot_unref(missing);
  sd_bus_slot_unref(call);
  sd_bus_slot_unref(match);
  sd_bus_slot_unref(object);
}

}  // namespace VOSSA_FILE
}  // namespace
