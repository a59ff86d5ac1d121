#include "HelperEngineFixture.h"

using namespace vossa;
using namespace vossa::helper;

class HelperEngineTickTests : public HelperEngineTest {
 protected:
  // A record as a previous run of the daemon stored it.
  HelperCommitment stored(ClockReading checkpoint, double remaining, bool locked = true, double cap = 80000) {
    return HelperCommitment(appPath, owner, checkpoint.wall - 1000, remaining, cap, checkpoint, locked);
  }
  static const std::string opening;
};

const std::string HelperEngineTickTests::opening = "Vossa isn't running during Ultra Hard mode; opening it";

// ---- Start-up -----------------------------------------------------------------------------------

TEST_F(HelperEngineTickTests, StartupWithoutAFileStaysIdle) {
  make();
  engine->startup();
  EXPECT_TRUE(engine->isIdle());
  EXPECT_FALSE(engine->lastLift());
  EXPECT_EQ(store->loads, 1);
  EXPECT_EQ(store->calls(), 1);
  EXPECT_TRUE(flags->changes.empty());
  EXPECT_TRUE(messages().empty());
}

TEST_F(HelperEngineTickTests, StartupWithAnUnreadableFileLiftsEverything) {
  struct Case {
    const char* name;
    std::optional<std::string> path;
    bool locked;
    bool clears;
  };
  const Case cases[] = {
      {"locked bundle in Applications", appPath, true, true},
      {"locked bundle on the desktop", desktopAppPath, true, false},
      {"not locked", appPath, false, false},
      {"no path", std::nullopt, true, false},
      {"a path that may not be locked", std::string("/etc"), true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    flags = nullptr;
    make(StoredCommitment::unreadable(c.path, c.locked));
    flags->states[appPath] = LockState::locked;
    flags->states[desktopAppPath] = LockState::locked;
    logs.clear();
    engine->startup();
    EXPECT_TRUE(engine->isIdle());
    EXPECT_EQ(engine->lastLift(), Engine::Lift::unreadableAtStartup);
    EXPECT_EQ(store->removes, 1);
    EXPECT_TRUE(store->saves.empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"The state file couldn't be read; everything was lifted"});
    EXPECT_EQ(logs.records().at(0).level, LogLevel::error);
    if (c.clears)
      EXPECT_EQ(flags->changes, (std::vector<FakeFileFlags::Change>{{false, *c.path}}));
    else
      EXPECT_TRUE(flags->changes.empty());
    // The next begin starts afresh.
    EXPECT_TRUE(beginFor(hour));
  }
}

TEST_F(HelperEngineTickTests, StartupLetsAStoredCommitmentThatRanOutGo) {
  const ClockReading now("boot-1", 100, Date(800000000));
  struct Case {
    const char* name;
    ClockReading checkpoint;
    bool locked;
  };
  const Case cases[] = {
      {"ran out in this boot session", ClockReading("boot-1", 40, now.wall - 60), true},
      {"ran out while the machine was off", ClockReading("boot-0", 9000, now.wall - 600), true},
      // Setting the wall clock forward across a restart counts, up to the 24-hour ceiling.
      {"wall clock past the ceiling", ClockReading("boot-0", 9000, now.wall - 86400 + 900), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    flags = nullptr;
    HelperCommitment record = stored(c.checkpoint, 60, c.locked, 86000);
    make(StoredCommitment::commitment(record), owner, now);
    if (c.locked) flags->states[appPath] = LockState::locked;
    logs.clear();
    engine->startup();
    EXPECT_TRUE(engine->isIdle());
    EXPECT_EQ(engine->lastLift(), Engine::Lift::expiredAtStartup);
    EXPECT_EQ(store->removes, 1);
    EXPECT_TRUE(store->saves.empty());
    EXPECT_EQ(messages(), std::vector<std::string>{"Ultra Hard mode let go: expiredAtStartup"});
    if (c.locked)
      EXPECT_EQ(flags->changes, (std::vector<FakeFileFlags::Change>{{false, appPath}}));
    else
      EXPECT_TRUE(flags->changes.empty());
  }
}

// In a new boot session the time passed is counted by the wall clock, never less than the time
// since boot; the rebased record is saved at once and a cleared flag is set again.
TEST_F(HelperEngineTickTests, StartupInANewBootSessionRecoversTheCommitment) {
  const Date w0(800000000);
  const ClockReading checkpoint("boot-0", 5000, w0);
  struct Case {
    const char* name;
    ClockReading now;
    const char* message;
  };
  const Case cases[] = {
      {"half an hour later", ClockReading("boot-1", 300, w0 + 1800), "Holding Ultra Hard mode for another 5400 s"},
      {"wall clock an hour behind", ClockReading("boot-1", 300, w0 - 3600), "Holding Ultra Hard mode for another 6900 s"},
      {"booted longer than the wall clock says", ClockReading("boot-1", 900, w0 + 600),
       "Holding Ultra Hard mode for another 6300 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    flags = nullptr;
    HelperCommitment record = stored(checkpoint, 7200);
    make(StoredCommitment::commitment(record), owner, c.now);
    logs.clear();
    engine->startup();
    ASSERT_TRUE(engine->commitment());
    EXPECT_EQ(*engine->commitment(), record.rebased(c.now));
    EXPECT_EQ(engine->commitment()->checkpoint, c.now);
    EXPECT_EQ(store->saves, std::vector<HelperCommitment>{*engine->commitment()});
    EXPECT_FALSE(engine->lastLift());
    EXPECT_EQ(flags->changes, (std::vector<FakeFileFlags::Change>{{true, appPath}}));
    EXPECT_EQ(messages(), (std::vector<std::string>{"Locked Vossa's app again", c.message}));
  }
}

TEST_F(HelperEngineTickTests, AHugeTimeLeftIsLoggedWithoutStopping) {
  const ClockReading now("boot-1", 100, Date(800000000));
  make(StoredCommitment::commitment(stored(now, 1e300, false, 1e300)), owner, now);
  engine->startup();
  EXPECT_FALSE(engine->isIdle());
  EXPECT_EQ(messages(), std::vector<std::string>{"Holding Ultra Hard mode for another 9223372036854775807 s"});
}

// ---- Tick ---------------------------------------------------------------------------------------

TEST_F(HelperEngineTickTests, ATickWithNothingHeldMakesNoPortCall) {
  make();
  engine->startup();
  ASSERT_TRUE(beginFor(hour));
  ASSERT_TRUE(engine->end(peer()));
  const int readings = clock->readings();
  const int sessionCalls = session->calls();
  const int storeCalls = store->calls();
  const auto queries = flags->queries.size();
  const auto changes = flags->changes.size();
  startTicking();
  advance(120);
  EXPECT_EQ(clock->readings(), readings);
  EXPECT_EQ(session->calls(), sessionCalls);
  EXPECT_EQ(store->calls(), storeCalls);
  EXPECT_EQ(flags->queries.size(), queries);
  EXPECT_EQ(flags->changes.size(), changes);
  EXPECT_TRUE(opener->opens.empty());
}

TEST_F(HelperEngineTickTests, CheckpointsAreSavedEvery60Seconds) {
  make();
  startTicking();
  ASSERT_TRUE(beginFor(hour));
  const auto saves = store->saves.size();
  advance(58);
  EXPECT_EQ(store->saves.size(), saves);
  advance(2);
  ASSERT_EQ(store->saves.size(), saves + 1);
  EXPECT_EQ(store->saves.back(), *engine->commitment());
  EXPECT_EQ(store->saves.back().checkpoint, clock->now());
  EXPECT_DOUBLE_EQ(store->saves.back().remaining, hour - 60);
  advance(58);
  EXPECT_EQ(store->saves.size(), saves + 1);
  advance(2);
  EXPECT_EQ(store->saves.size(), saves + 2);
  EXPECT_DOUBLE_EQ(store->saves.back().remaining, hour - 120);
}

TEST_F(HelperEngineTickTests, TheTickThatFindsTheTimeRunOutLetsGoDespiteHeartbeats) {
  make();
  startTicking();
  ASSERT_TRUE(beginFor(10));
  for (double t = 1; t < 10; t += 2) {
    advanceTo(t);
    EXPECT_TRUE(engine->heartbeat(false, peer()));
  }
  advanceTo(10);
  EXPECT_TRUE(engine->isIdle());
  EXPECT_EQ(engine->lastLift(), Engine::Lift::deadline);
  EXPECT_EQ(messages().back(), "Ultra Hard mode let go: deadline");
  EXPECT_EQ(flags->state(appPath), LockState::unlocked);
  EXPECT_TRUE(store->stored.isNone());
  EXPECT_TRUE(session->probes.empty());
}

TEST_F(HelperEngineTickTests, ALockedBundleIsLockedAgainUnlessItIsGone) {
  make();
  startTicking();
  ASSERT_TRUE(beginFor(hour));
  session->running = true;
  logs.clear();
  flags->states[appPath] = LockState::unlocked;  // somebody cleared the flag
  advance(2);
  EXPECT_EQ(flags->changes.back(), (FakeFileFlags::Change{true, appPath}));
  EXPECT_EQ(flags->state(appPath), LockState::locked);
  EXPECT_EQ(messages(), std::vector<std::string>{"Locked Vossa's app again"});
  // A locked path costs one flag query per tick and nothing else.
  const auto queries = flags->queries.size();
  const auto changes = flags->changes.size();
  advance(10);
  EXPECT_EQ(flags->queries.size(), queries + 5);
  EXPECT_EQ(flags->changes.size(), changes);
  // A bundle moved away is left alone, and the commitment goes on.
  flags->states.erase(appPath);
  advance(10);
  EXPECT_EQ(flags->changes.size(), changes);
  EXPECT_EQ(count("Locked Vossa's app again"), 1);
  EXPECT_FALSE(engine->isIdle());
  // A commitment that never locked never looks at the flag.
  flags = nullptr;
  make();
  startTicking();
  ASSERT_TRUE(engine->begin(desktopAppPath, wall() + hour, wall(), HelperPeer(owner, desktopAppPath)));
  advance(20);
  EXPECT_TRUE(flags->queries.empty());
}

// ---- Keeping the application running ------------------------------------------------------------

TEST_F(HelperEngineTickTests, HeartbeatsKeepTheProbeAway) {
  make();
  startTicking();
  ASSERT_TRUE(beginFor(hour));
  for (double t = 1; t < 120; t += 2) {
    advanceTo(t);
    ASSERT_TRUE(engine->heartbeat(false, peer()));
  }
  EXPECT_TRUE(session->probes.empty());
  EXPECT_TRUE(opener->opens.empty());
}

// The app quits 1 s after a heartbeat: the first probe comes at the first tick 6 s after it, then
// one probe per tick and at most one open per 15 s.
TEST_F(HelperEngineTickTests, AnAppThatQuitIsReopenedAtMostEvery15Seconds) {
  make();
  startTicking();
  ASSERT_TRUE(beginFor(hour));
  advanceTo(1);
  ASSERT_TRUE(engine->heartbeat(false, peer()));
  advanceTo(40);
  std::vector<double> expectedProbes;
  for (double t = 8; t <= 40; t += 2) expectedProbes.push_back(t);
  EXPECT_EQ(probeTimes, expectedProbes);
  EXPECT_EQ(openTimes, (std::vector<double>{8, 24, 40}));
  ASSERT_EQ(opener->opens.size(), 3u);
  EXPECT_EQ(opener->opens[0], (FakeAppOpener::Open{appPath, owner, true}));
  EXPECT_EQ(session->probes[0], (FakeSessionProbe::Probe{appPath, owner}));
  EXPECT_EQ(count(opening), 3);
}

// The boundaries themselves: 6 s of silence and 15 s between opens are enough.
TEST_F(HelperEngineTickTests, SilenceAndReopenGapBoundaries) {
  make();
  ASSERT_TRUE(beginFor(hour));
  advanceTo(5.9);
  engine->tick();
  EXPECT_TRUE(session->probes.empty());
  advanceTo(6);
  engine->tick();
  EXPECT_EQ(session->probes.size(), 1u);
  ASSERT_EQ(opener->opens.size(), 1u);
  // The begin came right when the engine started: the app was heard from in this session.
  EXPECT_TRUE(opener->opens[0].afterQuit);
  advanceTo(20.9);
  engine->tick();
  EXPECT_EQ(session->probes.size(), 2u);
  EXPECT_EQ(opener->opens.size(), 1u);
  advanceTo(21);
  engine->tick();
  EXPECT_EQ(opener->opens.size(), 2u);
  // A new commitment starts without the old one's timers.
  ASSERT_TRUE(engine->end(peer()));
  ASSERT_TRUE(beginFor(hour));
  advanceTo(27);
  engine->tick();
  EXPECT_EQ(opener->opens.size(), 3u);
}

TEST_F(HelperEngineTickTests, ARunningAppWithoutHeartbeatsIsProbedEvery6Seconds) {
  make();
  startTicking();
  ASSERT_TRUE(beginFor(hour));
  session->running = true;
  advanceTo(30);
  EXPECT_EQ(probeTimes, (std::vector<double>{6, 12, 18, 24, 30}));
  EXPECT_TRUE(opener->opens.empty());
  // When it quits, the next open counts it as quit during this session.
  session->running = false;
  advanceTo(36);
  ASSERT_EQ(opener->opens.size(), 1u);
  EXPECT_TRUE(opener->opens[0].afterQuit);
}

// After the app announced the end of the user session it is left alone for 90 s; a later
// heartbeat without the announcement, or a begin, takes the grace back.
TEST_F(HelperEngineTickTests, TheSessionEndGraceHoldsOffTheProbe) {
  struct Case {
    const char* name;
    int followUp;  // 0 none, 1 heartbeat(sessionEnding: false), 2 begin
    double firstProbe;
  };
  const Case cases[] = {
      {"announced", 0, 92},
      {"withdrawn by a heartbeat", 1, 10},
      {"withdrawn by a begin", 2, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    flags = nullptr;
    probeTimes.clear();
    openTimes.clear();
    make();
    startTicking();
    ASSERT_TRUE(beginFor(hour));
    advance(1);
    ASSERT_TRUE(engine->heartbeat(true, peer()));
    advance(2);
    if (c.followUp == 1) {
      ASSERT_TRUE(engine->heartbeat(false, peer()));
    } else if (c.followUp == 2) {
      ASSERT_TRUE(beginFor(hour));
    }
    advance(100);
    ASSERT_FALSE(probeTimes.empty());
    ASSERT_FALSE(openTimes.empty());
    EXPECT_EQ(probeTimes.front() - (executor.now() - 103), c.firstProbe);
    EXPECT_EQ(openTimes.front(), probeTimes.front());
    EXPECT_TRUE(opener->opens.front().afterQuit);
  }
}

// Fast user switching: nothing while another user is at the console, the session-end mark is
// dropped, and after the owner comes back the app gets 6 s and counts as quit only when it was
// heard from or seen since.
TEST_F(HelperEngineTickTests, NothingHappensWhileTheOwnerIsAwayFromTheConsole) {
  make();
  startTicking();
  ASSERT_TRUE(beginFor(hour));
  advanceTo(1);
  ASSERT_TRUE(engine->heartbeat(true, peer()));
  advanceTo(9);
  session->console = otherUser;
  advanceTo(31);
  EXPECT_TRUE(probeTimes.empty());
  session->console = owner;  // noticed by the tick at 32
  advanceTo(39);
  EXPECT_EQ(probeTimes, std::vector<double>{38});
  ASSERT_EQ(openTimes, std::vector<double>{38});
  EXPECT_EQ(opener->opens.back(), (FakeAppOpener::Open{appPath, owner, false}));
  // It runs for a moment, then quits again: the next open says so.
  session->running = true;
  advanceTo(40);
  session->running = false;
  advanceTo(60);
  ASSERT_EQ(openTimes, (std::vector<double>{38, 54}));
  EXPECT_EQ(opener->opens.back(), (FakeAppOpener::Open{appPath, owner, true}));
}

// After a restart nobody is at the console at first; when the owner logs in, the app gets 6 s
// and is then opened as a fresh launch.
TEST_F(HelperEngineTickTests, AfterARestartTheAppIsOpenedOnceTheOwnerLogsIn) {
  const ClockReading now("boot-1", 30, Date(800000000));
  make(StoredCommitment::commitment(stored(ClockReading("boot-0", 5000, now.wall - 120), 7200, false)),
       std::nullopt, now);
  engine->startup();
  startTicking();
  advanceTo(20);
  EXPECT_EQ(session->probes.size(), 0u);
  session->console = owner;  // noticed by the tick at 22
  advanceTo(30);
  EXPECT_EQ(probeTimes, (std::vector<double>{28, 30}));
  ASSERT_EQ(openTimes, std::vector<double>{28});
  EXPECT_EQ(opener->opens.back(), (FakeAppOpener::Open{appPath, owner, false}));
  // The owner logs out: nothing more.
  session->console = std::nullopt;
  advanceTo(120);
  EXPECT_EQ(openTimes, std::vector<double>{28});
}

// ---- Stop ---------------------------------------------------------------------------------------

TEST_F(HelperEngineTickTests, TerminateWhileHoldingReleasesTheFlagUntilTheNextStart) {
  make();
  startTicking();
  ASSERT_TRUE(beginFor(hour));
  advance(30);
  const HelperCommitment held = *engine->commitment();
  logs.clear();
  EXPECT_EQ(engine->terminate(), 75);
  EXPECT_EQ(store->saves.back(), held.rebased(clock->now()));
  EXPECT_TRUE(store->saves.back().locked);
  EXPECT_EQ(flags->changes.back(), (FakeFileFlags::Change{false, appPath}));
  EXPECT_EQ(flags->state(appPath), LockState::unlocked);
  EXPECT_EQ(*engine->commitment(), held);
  EXPECT_TRUE(messages().empty());

  // The next run finds the record and sets the flag again.
  ClockReading later = clock->now();
  later.sinceBoot += 5;
  later.wall = later.wall + 5;
  make(store->stored, owner, later);
  engine->startup();
  EXPECT_TRUE(engine->commitment()->locked);
  EXPECT_EQ(flags->state(appPath), LockState::locked);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Locked Vossa's app again",
                                                  "Holding Ultra Hard mode for another 3565 s"}));
}

TEST_F(HelperEngineTickTests, TerminateAfterTheTimeRanOutUnnoticed) {
  make();
  ASSERT_TRUE(beginFor(60));
  clock->advance(61);
  EXPECT_EQ(engine->terminate(), 0);
  EXPECT_DOUBLE_EQ(store->saves.back().remaining, -1);
  make(store->stored, owner, clock->now());
  engine->startup();
  EXPECT_TRUE(engine->isIdle());
  EXPECT_EQ(engine->lastLift(), Engine::Lift::expiredAtStartup);
}

TEST_F(HelperEngineTickTests, TerminateWhileIdleWritesNothing) {
  make();
  engine->startup();
  const int readings = clock->readings();
  EXPECT_EQ(engine->terminate(), 0);
  EXPECT_EQ(clock->readings(), readings);
  EXPECT_EQ(store->calls(), 1);  // the load at start-up
  EXPECT_TRUE(flags->changes.empty());
}
