/*
 * Drives Signal, Connection and Observed through connecting, emitting and teardown, with several
 * cases that change the slot list while an emission is running. The slots write into local
 * counters or vectors, which are compared once the outermost emission has returned. A Connection
 * owns its slot's place in the signal, so each test keeps it in a variable for as long as the slot
 * should be called. The last two tests go through Observed, whose changed signal hands the new
 * value to its slots.
 */
#include <Foundation/Observed.h>
#include <Foundation/Signal.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vossa;

TEST(SignalTests, SlotsRunInConnectionOrderUntilTheirConnectionEnds) {
  Signal<int, std::string> signal;
  std::vector<std::string> calls;
  Connection a = signal.connect([&](int n, const std::string& s) { calls.push_back("a" + std::to_string(n) + s); });
  std::optional<Connection> b = signal.connect([&](int n, const std::string& s) { calls.push_back("b" + std::to_string(n) + s); });
  signal.emit(1, "x");
  b.reset();  // destroying the connection disconnects
  signal(2, "y");
  a.disconnect();
  a.disconnect();  // twice is harmless
  signal.emit(3, "z");
  EXPECT_EQ(calls, (std::vector<std::string>{"a1x", "b1x", "a2y"}));
  EXPECT_EQ(signal.slotCount(), 0u);
  EXPECT_FALSE(a.connected());
}

TEST(SignalTests, MovedConnectionKeepsTheSlotAndAssignmentDropsTheOldOne) {
  Signal<> signal;
  int first = 0, second = 0;
  Connection c = signal.connect([&] { ++first; });
  Connection moved = std::move(c);
  signal.emit();
  moved = signal.connect([&] { ++second; });  // the first slot is disconnected by the assignment
  signal.emit();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(moved.connected());
}

TEST(SignalTests, ConnectionOutlivingTheSignalIsHarmless) {
  Connection c;
  {
    Signal<int> signal;
    c = signal.connect([](int) {});
    EXPECT_TRUE(c.connected());
  }
  EXPECT_FALSE(c.connected());
  c.disconnect();
}

// Re-entrant changes during an emission; run under the sanitizers these catch use-after-free.
TEST(SignalTests, SlotDisconnectsItselfDuringEmission) {
  Signal<> signal;
  int calls = 0, other = 0;
  // Held through a pointer so that the slot can destroy its own Connection from inside the call.
  auto self = std::make_unique<Connection>();
  // The slot owns captured state that must stay valid while the slot runs after disconnecting.
  auto payload = std::make_shared<std::string>("still here");
  *self = signal.connect([&, payload] {
    ++calls;
    self.reset();  // destroys the connection and disconnects this very slot
    EXPECT_EQ(*payload, "still here");
  });
  // Leaves the slot's captured copy as the only owner, so the string lives exactly as long as the
  // slot's closure.
  payload.reset();
  Connection after = signal.connect([&] { ++other; });
  signal.emit();
  signal.emit();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(other, 2);
}

TEST(SignalTests, SlotDisconnectsALaterSlotWhichIsThenNotCalled) {
  Signal<> signal;
  std::vector<int> calls;
  // Declared empty so that the first slot can capture it, and filled in afterwards so that its
  // slot comes second in connection order.
  Connection second;
  Connection first = signal.connect([&] {
    calls.push_back(1);
    second.disconnect();
  });
  second = signal.connect([&] { calls.push_back(2); });
  Connection third = signal.connect([&] { calls.push_back(3); });
  signal.emit();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST(SignalTests, SlotConnectedDuringEmissionRunsFromTheNextEmission) {
  Signal<> signal;
  int added = 0;
  std::vector<Connection> extra;
  // The new Connection is stored because a dropped one would disconnect at once. The first
  // emission adds a slot without running it; the second runs that one and adds another, so added
  // is 1, not 2.
  Connection c = signal.connect([&] { extra.push_back(signal.connect([&] { ++added; })); });
  signal.emit();
  EXPECT_EQ(added, 0);
  signal.emit();
  EXPECT_EQ(added, 1);
}

TEST(SignalTests, SlotDestroysTheEmitterDuringEmission) {
  struct Emitter {
    Signal<int> fired;
  };
  auto emitter = std::make_unique<Emitter>();
  int later = 0;
  // This destroys the Signal while its own emit is still on the stack, so emit cannot touch the
  // signal's members once the slot returns.
  Connection first = emitter->fired.connect([&](int) { emitter.reset(); });
  Connection second = emitter->fired.connect([&](int) { ++later; });
  emitter->fired.emit(7);
  EXPECT_EQ(emitter, nullptr);
  EXPECT_EQ(later, 0);  // the emission stops with its signal
  EXPECT_FALSE(second.connected());
  first.disconnect();  // connections outliving the emitter stay safe
}

TEST(SignalTests, NestedEmissionFromASlot) {
  Signal<int> signal;
  std::vector<int> seen;
  Connection c = signal.connect([&](int n) {
    seen.push_back(n);
    if (n > 0) signal.emit(n - 1);
  });
  signal.emit(2);
  EXPECT_EQ(seen, (std::vector<int>{2, 1, 0}));
}

TEST(ObservedTests, EmitsOnlyOnRealChangesUnlessAskedTo) {
  Observed<std::string> value("a");
  std::vector<std::string> seen;
  Connection c = value.changed.connect([&](const std::string& s) { seen.push_back(s); });
  EXPECT_FALSE(value.set("a"));
  EXPECT_TRUE(value.set("b"));
  EXPECT_EQ(value.get(), "b");
  value.setAndNotify("b");
  value.modify([](std::string& s) { s += "c"; });
  EXPECT_EQ(*value, "bc");
  EXPECT_EQ(seen, (std::vector<std::string>{"b", "b", "bc"}));
}

TEST(ObservedTests, SlotSettingTheValueAgainKeepsLaterSlotsConsistent) {
  Observed<int> value(0);
  std::vector<int> firstSeen, secondSeen;
  // set(1) reaches this slot first, and its set(2) completes a nested emission before the outer
  // one goes on to the second slot. That slot's last argument is therefore 1 while get() already
  // returns 2: an argument can be older than the stored value.
  Connection a = value.changed.connect([&](int n) {
    firstSeen.push_back(n);
    if (n == 1) value.set(2);
  });
  Connection b = value.changed.connect([&](int n) { secondSeen.push_back(n); });
  value.set(1);
  EXPECT_EQ(value.get(), 2);
  EXPECT_EQ(firstSeen, (std::vector<int>{1, 2}));
  EXPECT_EQ(secondSeen, (std::vector<int>{2, 1}));  // nested emission first, then the outer one's own value
}
