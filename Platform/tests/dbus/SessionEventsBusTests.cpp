/*
 * Checks that the source from openSessionEvents turns logind's changes into the right events, with
 * a FakeLogin1 on the bus playing logind. FakeLogin1 sends a change, the source handles it when
 * the ManualExecutor runs, and a Recorder notes the resulting events in order. So a test sends
 * first, then runs the executor until enough events are there, then compares the whole list.
 * Absence cannot be waited for directly; several tests therefore send one more genuine signal last
 * and check that nothing unexpected stands before it.
 */
#include <Platform/BusConnection.h>
#include <Platform/FakeSessionEvents.h>
#include <Platform/SessionEvents.h>

#include <Foundation/ManualExecutor.h>

#include "../PlatformTesting.h"
#include "FakeLogin1.h"
#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <poll.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using vossa::Connection;
using vossa::ManualExecutor;
using vossa::platform::BusConnection;
using vossa::platform::FakeSessionEvents;
using vossa::platform::openSessionEvents;
using vossa::platform::SessionEvents;
using vossa::platform::SleepClockReading;
using vossa::platform::WakeGapCheck;
using vossa::platform::testing::ScopedEnv;
using vossa::platform::testing::TempFolder;
using vossa::testsupport::FakeLogin1;
using vossa::testsupport::runUntil;

// Named, not anonymous: the parameterised fixture's test classes derive from these types.
namespace {
namespace VOSSA_FILE {

using Events = std::vector<std::string>;

// Writes down every event of a source, by name.
class Recorder {
 public:
  // The handlers keep `this`, so a Recorder has to stay where it was constructed.
  explicit Recorder(SessionEvents& source) {
    // Builds one handler per event name. The handler stores the bare pointer, which suits the
    // string literals passed here.
    auto note = [this](const char* name) { return [this, name] { events.push_back(name); }; };
    connections_.push_back(source.willSleep.connect(note("willSleep")));
    connections_.push_back(source.didWake.connect(note("didWake")));
    connections_.push_back(source.shutdownStarting.connect(note("shutdownStarting")));
    connections_.push_back(source.shutdownCancelled.connect(note("shutdownCancelled")));
    connections_.push_back(source.locked.connect(note("locked")));
    connections_.push_back(source.unlocked.connect(note("unlocked")));
    connections_.push_back(
        source.activeChanged.connect([this](bool active) { events.push_back(active ? "active" : "inactive"); }));
  }
  // Declared before connections_, so it is destroyed after them and no handler can outlive the
  // list it writes to.
  Events events;

 private:
  std::vector<Connection> connections_;
};

// One display session, "c2", that this process is not part of.
FakeLogin1::Setup displaySession() {
  FakeLogin1::Setup setup;
  setup.sessions = {{"c2", false, true, "active"}};
  setup.autoSession = "c2";
  return setup;
}

// The live source on the test's bus, listening once logind has told it its session.
struct LiveFixture {
  // `session` must be the one that `setup` leads the source to, or the wait below runs out. The
  // recorder connects before the executor is first run here, so it misses no event.
  explicit LiveFixture(FakeLogin1::Setup setup = displaySession(), std::string session = "c2")
      : login1(std::move(setup)), source(openSessionEvents(executor)), recorder(*source) {
    const std::string read = "GetAll " + FakeLogin1::pathOf(session);
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(runUntil(executor, [&] { return login1.received(read); })) << "never asked for " << read;
  }
  // Runs until the recorder holds `count` events.
  bool waitForEvents(std::size_t count) {
    // At least `count`, not exactly: a surplus event also ends the wait, and the test's comparison
    // of the whole list then shows it.
    return runUntil(executor, [&] { return recorder.events.size() >= count; });
  }

  // The order of these members matters. The source uses the executor and the recorder listens to
  // the source, so each is constructed after what it needs and destroyed before it.
  ManualExecutor executor;
  FakeLogin1 login1;
  std::unique_ptr<SessionEvents> source;
  Recorder recorder;
};

// A second connection to the system bus that does not own org.freedesktop.login1.
class Impostor {
 public:
  // The connection never asks for a name, so its messages carry only the unique name that the bus
  // gave it.
  Impostor() { EXPECT_GE(sd_bus_open_system(&bus_), 0); }
  ~Impostor() { sd_bus_flush_close_unref(bus_); }
  // `flag` is handed over even when `types` is null; sd-bus reads only the arguments that `types`
  // describes. It is an int because sd-bus takes a "b" argument as one.
  void signal(const std::string& path, const char* interface, const char* member, const char* types = nullptr,
              int flag = 0) {
    EXPECT_GE(sd_bus_emit_signal(bus_, path.c_str(), interface, member, types, flag), 0) << member;
  }
  // Imitates the bus's own announcement: the name, its old owner and its new owner, here this
  // connection. Only the sender gives it away, since the bus stamps each message with the unique
  // name of the connection it came from.
  void claimLogin1() {
    const char* me = nullptr;
    sd_bus_get_unique_name(bus_, &me);
    EXPECT_GE(sd_bus_emit_signal(bus_, "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged", "sss",
                                 "org.freedesktop.login1", "", me),
              0);
  }
  // Returns once the bus has handled everything sent before (it handles one sender in order).
  void sync() {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // The call blocks until the bus answers, and the bus answers only after it has dealt with the
    // signals sent earlier on this connection.
    EXPECT_GE(sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "GetId", &error, &reply, nullptr),
              0);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
  }

 private:
  sd_bus* bus_ = nullptr;
};

constexpr const char* manager = "org.freedesktop.login1.Manager";
constexpr const char* managerPath = "/org/freedesktop/login1";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

// ---- One contract over every implementation: a script of logind's changes and the events ----

struct Driver {
  // Virtual because the contract test deletes its driver through a unique_ptr<Driver>.
  virtual ~Driver() = default;
  virtual SessionEvents& source() = 0;
  virtual void sleep(bool start) = 0;
  virtual void shutdown(bool start) = 0;
  virtual void lock(bool locked) = 0;
  virtual void setActive(bool active) = 0;
  // Brings no event to settle for; the test sees the change by asking sessionState().
  virtual void setState(const std::string& state) = 0;
  // Lets what was sent arrive, until `count` events were recorded.
  virtual bool settle(const Recorder& recorder, std::size_t count) = 0;
};

// settle() only counts and runs nothing, so the fake has to emit its events inside the call that
// causes them.
struct FakeDriver final : Driver {
  FakeSessionEvents fake;
  SessionEvents& source() override { return fake; }
  void sleep(bool start) override { start ? fake.sleep() : fake.wake(); }
  void shutdown(bool start) override { start ? fake.startShutdown() : fake.cancelShutdown(); }
  void lock(bool locked) override { locked ? fake.lock() : fake.unlock(); }
  void setActive(bool active) override { fake.setActive(active); }
  void setState(const std::string& state) override { fake.state = state; }
  bool settle(const Recorder& recorder, std::size_t count) override { return recorder.events.size() >= count; }
};

// Drives the real source through a bus. What a call sends reaches the source only when settle()
// runs the executor.
struct LogindDriver final : Driver {
  ManualExecutor executor;
  FakeLogin1 login1{displaySession()};
  std::unique_ptr<SessionEvents> live = openSessionEvents(executor);
  // Waits until the source has asked for c2's properties, so that the script starts with the
  // session already found.
  LogindDriver() { EXPECT_TRUE(runUntil(executor, [&] { return login1.received("GetAll " + FakeLogin1::pathOf("c2")); })); }
  SessionEvents& source() override { return *live; }
  void sleep(bool start) override { login1.prepareForSleep(start); }
  void shutdown(bool start) override { login1.prepareForShutdown(start); }
  void lock(bool locked) override { login1.setLockedHint("c2", locked); }
  void setActive(bool active) override { login1.setActive("c2", active); }
  void setState(const std::string& state) override { login1.setState("c2", state); }
  bool settle(const Recorder& recorder, std::size_t count) override {
    return runUntil(executor, [&] { return recorder.events.size() >= count; });
  }
};

// The parameter is a factory, not a driver: gtest copies parameters and keeps them for the whole
// run, while each test needs a fresh driver of its own.
class SessionEventsContract : public ::testing::TestWithParam<std::function<std::unique_ptr<Driver>()>> {};


// Plays the script step by step and compares the complete history each time. After the third step,
// for example, `expected` is willSleep, didWake, locked, so a missing, doubled or misplaced event
// fails at the step where it shows.
TEST_P(SessionEventsContract, LogindsChangesBecomeEventsAndAnswers) {
  auto driver = GetParam()();
  SessionEvents& source = driver->source();
  Recorder recorder(source);
  struct Step {
    std::function<void(Driver&)> act;
    // Only what this step adds; the loop appends it to the history of the steps before.
    Events adds;
    // What isShuttingDown() has to answer once the step has settled.
    bool shuttingDown;
  };
  const std::vector<Step> script = {
      {[](Driver& d) { d.sleep(true); }, {"willSleep"}, false},
      {[](Driver& d) { d.sleep(false); }, {"didWake"}, false},
      {[](Driver& d) { d.lock(true); }, {"locked"}, false},
      {[](Driver& d) { d.lock(false); }, {"unlocked"}, false},
      {[](Driver& d) { d.setActive(false); }, {"inactive"}, false},
      {[](Driver& d) { d.setActive(true); }, {"active"}, false},
      {[](Driver& d) { d.shutdown(true); }, {"shutdownStarting"}, true},
      {[](Driver& d) { d.shutdown(false); }, {"shutdownCancelled"}, false},
  };
  Events expected;
  for (std::size_t i = 0; i < script.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    script[i].act(*driver);
    expected.insert(expected.end(), script[i].adds.begin(), script[i].adds.end());
    // ASSERT, because every later step counts on the events of this one.
    ASSERT_TRUE(driver->settle(recorder, expected.size()));
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(source.isShuttingDown(), script[i].shuttingDown);
  }
  // The state is read when asked, not remembered.
  EXPECT_EQ(source.sessionState(), "active");
  // The test does not run the executor between the change and the question, so a source answering
  // from an earlier notification would still say "active".
  driver->setState("closing");
  EXPECT_EQ(source.sessionState(), "closing");
}

// The name generator goes by index, so it has to follow the order of the factories in Values.
INSTANTIATE_TEST_SUITE_P(SessionEventsContract, SessionEventsContract,
                         ::testing::Values([]() -> std::unique_ptr<Driver> { return std::make_unique<FakeDriver>(); },
                                           []() -> std::unique_ptr<Driver> { return std::make_unique<LogindDriver>(); }),
                         [](const auto& info) { return info.index == 0 ? std::string("Fake") : std::string("Logind"); });

// Locking is reported in two ways, by the Lock and Unlock signals and by the LockedHint property.
// The first report of a change gives the event and the second, which says the same, must give
// none.
TEST(SessionEventsBusTests, LockSignalsAndTheLockedHintGiveOneEventPerChange) {
  LiveFixture f;
  f.login1.lock("c2");
  ASSERT_TRUE(f.waitForEvents(1));
  // The screen locker confirms what the Lock signal asked for: no second event.
  f.login1.setLockedHint("c2", true);
  // Sent without waiting after the hint: had the hint given a second "locked", it would take the
  // place of "unlocked" in the list.
  f.login1.unlock("c2");
  ASSERT_TRUE(f.waitForEvents(2));
  f.login1.setLockedHint("c2", false);
  // Marks the end: it is sent after the last hint, so a repeated "unlocked" would stand in the
  // list before "willSleep".
  f.login1.prepareForSleep(true);
  ASSERT_TRUE(f.waitForEvents(3));
  EXPECT_EQ(f.recorder.events, (Events{"locked", "unlocked", "willSleep"}));
}

TEST(SessionEventsBusTests, OnlyTheOwnerOfLogindsNameIsHeard) {
  LiveFixture f;
  // Another client of the shared connection listens more broadly: the bus then hands over
  // whatever anybody sends with these interfaces, and sd-bus lets it through to the source's
  // matches too.
  auto connection = BusConnection::shared(BusConnection::Bus::system, f.executor);
  ASSERT_TRUE(connection);
  // These matches have no callback. They only widen what the bus delivers to the shared
  // connection, and the slots keep them in place until the end of the test.
  sd_bus_slot* broad[3] = {};
  ASSERT_GE(sd_bus_add_match_async((*connection)->bus(), &broad[0], "type='signal',interface='org.freedesktop.login1.Manager'",
                                   nullptr, nullptr, nullptr),
            0);
  ASSERT_GE(sd_bus_add_match_async((*connection)->bus(), &broad[1], "type='signal',interface='org.freedesktop.login1.Session'",
                                   nullptr, nullptr, nullptr),
            0);
  ASSERT_GE(sd_bus_add_match_async((*connection)->bus(), &broad[2], "type='signal',member='NameOwnerChanged'", nullptr,
                                   nullptr, nullptr),
            0);
  (*connection)->flushSoon();
  // The matches are in place once a later call of the connection is answered.
  std::optional<std::string> state;
  state = f.source->sessionState();
  EXPECT_EQ(state, "active");

  Impostor impostor;
  // Claiming the name by a signal of one's own moves nothing.
  impostor.claimLogin1();
  // The three forged signals would show as shutdownStarting, willSleep and locked. The genuine one
  // below gives didWake, so the two sources cannot be confused.
  impostor.signal(managerPath, manager, "PrepareForShutdown", "b", 1);
  impostor.signal(managerPath, manager, "PrepareForSleep", "b", 1);
  impostor.signal(FakeLogin1::pathOf("c2"), sessionInterface, "Lock");
  // The bus keeps order per sender only. Without this wait logind's signal could overtake the
  // forged ones, and the test would end before they arrived.
  impostor.sync();
  // logind's own signal comes after all of them.
  f.login1.prepareForSleep(false);
  ASSERT_TRUE(f.waitForEvents(1));
  EXPECT_EQ(f.recorder.events, (Events{"didWake"}));
  EXPECT_FALSE(f.source->isShuttingDown());

  // logind itself still counts.
  f.login1.prepareForShutdown(true);
  ASSERT_TRUE(f.waitForEvents(2));
  EXPECT_TRUE(f.source->isShuttingDown());
  for (auto* slot : broad) sd_bus_slot_unref(slot);
}

// Each case offers up to three ways to a session and states which one wins. The first that leads
// to a known session is followed; when none does, the source still reports sleep but has no state
// to tell.
TEST(SessionEventsBusTests, TheSessionIsTheCallersElseTheDisplaySessionElseTheEnvironments) {
  struct Case {
    const char* name;
    std::optional<std::string> autoSession;
    std::optional<std::string> pidSession;
    std::optional<std::string> environment;
    // The session the source has to settle on, or nothing when every way fails.
    std::optional<std::string> followed;
  };
  // logind's "auto" is the caller's session, else the user's display session: a test process in
  // no session is given the display session.
  const std::vector<Case> cases = {
      {"display session", "c2", "c3", "c4", "c2"},
      {"by process", std::nullopt, "c3", "c4", "c3"},
      {"started outside the session's scope", std::nullopt, std::nullopt, "c4", "c4"},
      {"no session at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"a session id that logind does not know", std::nullopt, std::nullopt, "c9", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv sessionId("XDG_SESSION_ID", c.environment);
    FakeLogin1::Setup setup;
    // Each session tells itself apart by its state.
    setup.sessions = {{"c2", false, true, "state of c2"}, {"c3", false, true, "state of c3"}, {"c4", false, true, "state of c4"}};
    setup.autoSession = c.autoSession;
    setup.pidSession = c.pidSession;
    ManualExecutor executor;
    FakeLogin1 login1(setup);
    auto source = openSessionEvents(executor);
    Recorder recorder(*source);
    // The last question the source asks in this case, so that the test starts after the search has
    // ended. With a followed c3 it is the GetAll for c3; with only the unknown c9 it is
    // "GetSession c9"; without even an environment it is GetSessionByPID.
    const std::string lastAsked = c.followed ? "GetAll " + FakeLogin1::pathOf(*c.followed)
                                  : c.environment ? "GetSession " + *c.environment
                                                  : "GetSessionByPID";
    ASSERT_TRUE(runUntil(executor, [&] { return login1.received(lastAsked); }));

    // Another session's lock is not ours.
    for (const char* other : {"c2", "c3", "c4"})
      if (other != c.followed) login1.lock(other);
    // Sent after the foreign locks, so a lock wrongly taken as ours would be recorded before
    // "willSleep". An empty `followed` differs from each id, so there all three sessions were
    // locked.
    login1.prepareForSleep(true);
    ASSERT_TRUE(runUntil(executor, [&] { return !recorder.events.empty(); }));
    EXPECT_EQ(recorder.events, (Events{"willSleep"}));
    if (c.followed) {
      login1.lock(*c.followed);
      ASSERT_TRUE(runUntil(executor, [&] { return recorder.events.size() == 2; }));
      EXPECT_EQ(recorder.events, (Events{"willSleep", "locked"}));
      // The state names its session, which proves that the answer comes from the followed one and
      // not just from any.
      EXPECT_EQ(source->sessionState(), "state of " + *c.followed);
    } else {
      EXPECT_EQ(source->sessionState(), std::nullopt);
    }
  }
}

TEST(SessionEventsBusTests, AStateReadThatLogindDoesNotAnswerInTimeReadsAsNone) {
  LiveFixture f;
  // Differs from the "active" of the setup, so the read after the pause cannot pass on a value
  // learned at the start.
  f.login1.setState("c2", "closing");
  f.login1.pause();
  // sessionState() waits for its answer, so here its own time limit has to end the call.
  EXPECT_EQ(f.source->sessionState(), std::nullopt);
  f.login1.resume();
  // The late answer is dropped; the next read gets its own.
  EXPECT_EQ(f.source->sessionState(), "closing");
  // And the connection goes on dispatching.
  f.login1.prepareForSleep(true);
  ASSERT_TRUE(f.waitForEvents(1));
  EXPECT_EQ(f.recorder.events, (Events{"willSleep"}));
}

TEST(SessionEventsBusTests, WithoutASystemBusTheSourceIsSilentAndTheClocksTellAWake) {
  TempFolder folder;
  // The temporary folder holds no such socket, so connecting fails. This must be set before the
  // source is opened.
  ScopedEnv nowhere("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (folder / "no-bus"));
  ManualExecutor executor;
  int reads = 0;
  auto source = openSessionEvents(executor, [&] {
    // The two clocks differ by 0 s at reads 1 and 2 and by 30 s from read 3 on. Only the check
    // that sees the difference grow, from 0 to 30, reports a wake; at the next one it is still 30,
    // so the last advance adds nothing.
    ++reads;
    // The machine slept 30 s between the first and the second check.
    const double slept = reads >= 3 ? 30 : 0;
    return SleepClockReading{executor.now() + slept, executor.now()};
  });
  Recorder recorder(*source);
  EXPECT_EQ(source->sessionState(), std::nullopt);
  EXPECT_FALSE(source->isShuttingDown());
  executor.advance(WakeGapCheck::period);
  EXPECT_TRUE(recorder.events.empty());
  executor.advance(WakeGapCheck::period);
  EXPECT_EQ(recorder.events, (Events{"didWake"}));
  executor.advance(WakeGapCheck::period);
  EXPECT_EQ(recorder.events, (Events{"didWake"}));
}

TEST(SessionEventsBusTests, TheClocksStandInWhileLogindIsAwayAndStepAsideWhenItComes) {
  ManualExecutor executor;
  // Recognises the clock check by its interval among the executor's armed timers.
  auto wakeCheckArmed = [&] {
    for (const auto& timer : executor.armedTimers())
      if (timer.interval == WakeGapCheck::period) return true;
    return false;
  };
  // Opened before any FakeLogin1 exists, the reverse of LiveFixture, so the source starts without
  // a logind.
  auto source = openSessionEvents(executor);
  Recorder recorder(*source);
  // The bus says that nobody owns the name.
  ASSERT_TRUE(runUntil(executor, wakeCheckArmed));
  EXPECT_EQ(source->sessionState(), std::nullopt);

  FakeLogin1 login1(displaySession());
  ASSERT_TRUE(runUntil(executor, [&] { return login1.received("GetAll " + FakeLogin1::pathOf("c2")); }));
  // received() tells only that the question reached logind. The source must also work through the
  // answer before its timers are looked at.
  executor.runUntilIdle();
  EXPECT_FALSE(wakeCheckArmed());
  login1.prepareForSleep(true);
  ASSERT_TRUE(runUntil(executor, [&] { return !recorder.events.empty(); }));
  // No "didWake" either: the change from the clocks to logind must not look like a wake.
  EXPECT_EQ(recorder.events, (Events{"willSleep"}));
  EXPECT_EQ(source->sessionState(), "active");
}

TEST(SessionEventsBusTests, DroppingTheSourceWithSignalsQueuedDeliversNothing) {
  enum class When { beforeDispatch, fromItsOwnSignal };
  for (When when : {When::beforeDispatch, When::fromItsOwnSignal}) {
    SCOPED_TRACE(when == When::beforeDispatch ? "before dispatch" : "from its own signal");
    LiveFixture f;
    // The connection outlives the source, as it does while other clients use it.
    auto connection = BusConnection::shared(BusConnection::Bus::system, f.executor);
    ASSERT_TRUE(connection);
    Connection dropper;
    // Destroys the source while it is still emitting willSleep, with the lock and the shutdown
    // sent right behind.
    if (when == When::fromItsOwnSignal) dropper = f.source->willSleep.connect([&] { f.source.reset(); });

    f.login1.prepareForSleep(true);
    f.login1.lock("c2");
    f.login1.prepareForShutdown(true);
    if (when == When::beforeDispatch) {
      // Waits until the signals have begun to arrive at the socket, without reading them. The
      // executor is not run, so they are still undispatched when the source goes.
      pollfd readable{sd_bus_get_fd((*connection)->bus()), POLLIN, 0};
      ASSERT_EQ(::poll(&readable, 1, 20000), 1);
      f.source.reset();
    }
    // Whatever is still queued finds no receiver; a later signal neither.
    ASSERT_TRUE(runUntil(f.executor, [&] { return !f.source; }));
    f.login1.prepareForSleep(false);
    // There is no event to wait for, so a few short rounds give a stray delivery the time to show
    // up.
    for (int i = 0; i < 5; ++i) f.executor.waitAndRun(0.1);
    // In the second case willSleep itself is recorded, as its delivery is what drops the source;
    // the signals after it are not.
    EXPECT_EQ(f.recorder.events, when == When::beforeDispatch ? Events{} : Events{"willSleep"});
  }
}

}  // namespace VOSSA_FILE
}  // namespace
