/*
 * Sends begin, heartbeat, end and status requests straight to the engine and checks each answer
 * together with its traces: the commitment held, the saves, the flag changes and the log. Tests
 * that use the engine call make() first, because the engine and the port pointers are null until
 * then and a further call replaces them. Time moves in two ways: clock->advance() lets it pass
 * without a tick, so that a request meets a commitment that has already run out, while
 * startTicking() with advance() lets the 2 s ticks end it. Ownership goes by user ID, and begin
 * also compares bundle paths.
 */
#include "HelperEngineFixture.h"

#include <cmath>
#include <limits>

using namespace vossa;
using namespace vossa::helper;

using HelperEngineRequestTests = HelperEngineTest;

TEST_F(HelperEngineRequestTests, CreationReadsTheClockAndConsoleOnce) {
  make();
  EXPECT_TRUE(engine->isIdle());
  EXPECT_FALSE(engine->lastLift());
  EXPECT_EQ(clock->readings(), 1);
  EXPECT_EQ(session->consoleQueries, 1);
  // Construction alone must not touch the store or the flags; a stored commitment is left for a
  // later step.
  EXPECT_EQ(store->calls(), 0);
  EXPECT_TRUE(flags->queries.empty());
  EXPECT_TRUE(messages().empty());
}

TEST_F(HelperEngineRequestTests, ValuesAndConstants) {
  EXPECT_EQ(Engine::exitWhileHolding, 75);
  EXPECT_EQ(Timing::tick, 2);
  EXPECT_EQ(Timing::silence, 6);
  EXPECT_EQ(Timing::reopenGap, 15);
  EXPECT_EQ(Timing::sessionEndGrace, 90);
  EXPECT_EQ(Timing::checkpoint, 60);
  EXPECT_EQ(Engine::name(Engine::Lift::expiredAtStartup), "expiredAtStartup");
  EXPECT_EQ(Engine::name(Engine::Lift::unreadableAtStartup), "unreadableAtStartup");
  EXPECT_EQ(HelperStatus::idle, HelperStatus(false, std::nullopt, false));
  EXPECT_EQ(HelperPeer(501, std::nullopt), HelperPeer(501, std::nullopt));
  EXPECT_NE(HelperPeer(501, std::nullopt), HelperPeer(501, std::string("/Applications/Vossa.app")));
  // Equal values must hash alike, or a hashed container would miss an entry it holds.
  EXPECT_EQ(std::hash<HelperPeer>{}(HelperPeer(7, "/a.app")), std::hash<HelperPeer>{}(HelperPeer(7, "/a.app")));
  EXPECT_EQ(std::hash<HelperStatus>{}(HelperStatus(true, Date(5), true)),
            std::hash<HelperStatus>{}(HelperStatus(true, Date(5), true)));
}

TEST_F(HelperEngineRequestTests, BeginRefusesABundleThatIsNotTheCallers) {
  make();
  struct Case {
    std::string appPath;
    std::optional<std::string> peerBundle;
  };
  // The bundle paths are compared as plain strings, so one trailing slash is enough for a refusal.
  // In the last two cases both sides match, which leaves the form of the path as the reason: one
  // is relative, the other lacks the .app ending.
  const Case cases[] = {
      {appPath, std::nullopt},                // the caller lies in no bundle
      {appPath + "/", appPath},               // spelled differently from the caller's bundle
      {appPath, appPath + "/"},               // the same the other way round
      {secondAppPath, appPath},               // another bundle
      {"Applications/Vossa.app", "Applications/Vossa.app"},  // not a bundle path
      {folder / "Applications/Vossa", folder / "Applications/Vossa"},
  };
  for (const auto& c : cases) {
    logs.clear();
    EXPECT_FALSE(engine->begin(c.appPath, wall() + hour, wall(), HelperPeer(owner, c.peerBundle))) << c.appPath;
    EXPECT_EQ(messages(), std::vector<std::string>{"Refused a begin for a bundle that isn't the caller's own"});
    EXPECT_EQ(logs.records().at(0).level, LogLevel::error);
  }
  // Checked once after the loop: a single case that got through would leave a commitment, a save
  // or a flag change behind.
  EXPECT_TRUE(engine->isIdle());
  EXPECT_EQ(store->calls(), 0);
  EXPECT_TRUE(flags->changes.empty());
}

// The budget of a first begin: the requested end, capped 24 hours after the start, where a start
// in the future counts as now.
TEST_F(HelperEngineRequestTests, BeginWorksOutTheBudget) {
  struct Case {
    const char* name;
    double until;    // from now
    double started;  // from now
    double remaining;
    double cap;
    double startedWall;  // from now
    const char* message;
  };
  // The two budgets are stored separately and only the smaller one counts. Started 23 hours ago
  // with an end 5 hours away: remaining is 18000 s, the cap is 86400 - 82800 = 3600 s, so the
  // message says 3600. Started 10 hours ahead: the start is pulled back to now, so the cap is the
  // full 86400 s and not 122400.
  const Case cases[] = {
      {"one hour", hour, 0, hour, 86400, 0, "Holding Ultra Hard mode for 3600 s"},
      {"capped at 24 hours", 30 * hour, 0, 30 * hour, 86400, 0, "Holding Ultra Hard mode for 86400 s"},
      {"started 23 hours ago", 5 * hour, -23 * hour, 5 * hour, hour, -23 * hour, "Holding Ultra Hard mode for 3600 s"},
      {"started 10 hours ahead", 40 * hour, 10 * hour, 40 * hour, 86400, 0, "Holding Ultra Hard mode for 86400 s"},
      {"fraction truncated", 100.5, 0, 100.5, 86400, 0, "Holding Ultra Hard mode for 100 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so that no earlier commitment affects the budget. The flag
    // states carry over, though: from the second case on the bundle already has the flag, so
    // locked can't be checked here.
    make();
    logs.clear();
    // The fake clock stands still until it is advanced, so this is also the time begin() sees.
    Date now = wall();
    ASSERT_TRUE(beginFor(c.until, c.started));
    ASSERT_TRUE(engine->commitment());
    const HelperCommitment& held = *engine->commitment();
    EXPECT_EQ(held.appPath, appPath);
    EXPECT_EQ(held.uid, owner);
    EXPECT_DOUBLE_EQ(held.remaining, c.remaining);
    EXPECT_DOUBLE_EQ(held.capRemaining, c.cap);
    EXPECT_EQ(held.startedWall, now + c.startedWall);
    EXPECT_EQ(held.checkpoint, clock->now());
    // The last save must match the commitment in memory, since a later run of the daemon has only
    // the stored one to go by.
    EXPECT_EQ(store->saves.back(), held);
    EXPECT_EQ(messages().back(), c.message);
    EXPECT_EQ(logs.records().back().level, LogLevel::notice);
    EXPECT_EQ(logs.records().back().subsystem, "app.vossa");
    EXPECT_EQ(logs.records().back().category, "Helper");
    HelperStatus status = engine->status(peer());
    EXPECT_TRUE(status.holding);
    // The end shown follows the same rule as the budget: the requested end or 24 hours after the
    // counted start, whichever comes first.
    EXPECT_EQ(*status.until, now + std::min(c.until, c.startedWall + 86400));
  }
}

// A start 10 hours ahead must not buy more than 24 hours: the commitment ends 24 hours from now.
TEST_F(HelperEngineRequestTests, BeginWithAFutureStartHoldsExactly24HoursFromNow) {
  make();
  Date now = wall();
  ASSERT_TRUE(beginFor(40 * hour, 10 * hour));
  startTicking();
  // Stops one tick before the end. No heartbeat arrives during the whole day, and the commitment
  // is held all the same.
  advance(86400 - 2);
  EXPECT_FALSE(engine->isIdle());
  EXPECT_EQ(engine->status(peer()).until, now + 86400);
  // This tick falls exactly on 86400 s. Zero time left already counts as run out, so it lets go
  // here and not one tick later.
  advance(2);
  EXPECT_TRUE(engine->isIdle());
  EXPECT_EQ(engine->lastLift(), Engine::Lift::deadline);
}

TEST_F(HelperEngineRequestTests, BeginRefusesDatesOutOfRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  make();
  // A live commitment comes first, so that the checks after the loop can show that a refused begin
  // neither changes nor ends it.
  ASSERT_TRUE(beginFor(hour));
  const HelperCommitment before = *engine->commitment();
  const auto saves = store->saves.size();
  struct Case {
    Date until;
    Date started;
  };
  // Each case spoils one of the two dates and leaves the other valid, so both are shown to be
  // checked. The finite 1e300 values show that a test for NaN and infinity alone would not be
  // enough.
  const Case cases[] = {
      {Date(nan), wall()},
      {wall() + hour, Date(nan)},
      {Date(inf), wall()},
      {wall() + hour, Date(-inf)},
      {Date(1e300), wall()},
      {wall() + hour, Date(-1e300)},
  };
  for (const auto& c : cases) {
    logs.clear();
    EXPECT_FALSE(engine->begin(appPath, c.until, c.started, peer()));
    EXPECT_EQ(messages(), std::vector<std::string>{"Refused a begin with a date out of range"});
  }
  EXPECT_EQ(*engine->commitment(), before);
  EXPECT_EQ(store->saves.size(), saves);
  EXPECT_EQ(store->removes, 0);
  // The distant future itself is a plausible end: capped like any other.
  EXPECT_TRUE(engine->begin(appPath, Date::distantFuture(), wall(), peer()));
  EXPECT_EQ(engine->status(peer()).until, wall() + 86400);
}

TEST_F(HelperEngineRequestTests, BeginThatLeavesNoTimeEndsTheOwnersCommitment) {
  make();
  // With nothing held, a begin without time left is simply answered with false: no save, no
  // removal and no message.
  EXPECT_FALSE(beginFor(-1));
  // The requested end is an hour away, but the cap is 86400 - 90000 = -3600 s, and the smaller
  // budget decides.
  EXPECT_FALSE(beginFor(hour, -25 * hour));  // the 24 hours are over
  EXPECT_TRUE(engine->isIdle());
  EXPECT_EQ(store->calls(), 0);
  EXPECT_TRUE(messages().empty());

  ASSERT_TRUE(beginFor(hour));
  logs.clear();
  // An end of exactly now leaves 0 s, which is not live. From the owner this works like end(): the
  // answer is false because nothing is held afterwards, and the reason is ended, not deadline.
  EXPECT_FALSE(beginFor(0));
  EXPECT_TRUE(engine->isIdle());
  EXPECT_EQ(engine->lastLift(), Engine::Lift::ended);
  EXPECT_EQ(store->removes, 1);
  EXPECT_TRUE(store->stored.isNone());
  EXPECT_EQ(messages(), std::vector<std::string>{"Ultra Hard mode let go: ended"});
}

// The owner moves the end at will, but the 24 hours still count from the first start.
TEST_F(HelperEngineRequestTests, OwnersBeginKeepsTheCeiling) {
  make();
  startTicking();
  const Date s = wall();
  ASSERT_TRUE(engine->begin(appPath, s + 12 * hour, s, peer()));
  // The ticks run through these 10 hours, so the next begin meets a commitment whose budgets have
  // partly run down.
  advance(10 * hour);
  ASSERT_FALSE(engine->isIdle());
  ASSERT_TRUE(engine->begin(appPath, s + 30 * hour, s, peer()));
  EXPECT_EQ(engine->commitment()->startedWall, s);
  EXPECT_EQ(engine->status(peer()).until, s + 24 * hour);
  // 24 - 10 = 14 hours are left under the ceiling, which is 50400 s, although the request asked
  // for 20 more hours.
  EXPECT_EQ(messages().back(), "Holding Ultra Hard mode for 50400 s");
  // A later start does not move the ceiling either; an earlier end shortens it.
  ASSERT_TRUE(engine->begin(appPath, s + 30 * hour, wall(), peer()));
  EXPECT_EQ(engine->status(peer()).until, s + 24 * hour);
  // One hour from now, since 10 hours have passed. The owner may shorten the time as well as
  // extend it.
  ASSERT_TRUE(engine->begin(appPath, s + 11 * hour, s, peer()));
  EXPECT_EQ(engine->status(peer()).until, s + 11 * hour);
}

TEST_F(HelperEngineRequestTests, AnotherUsersBeginIsRefusedWhileTheCommitmentLives) {
  make();
  ASSERT_TRUE(beginFor(hour));
  // The lock has to be in place first, or the unchanged flag below would prove nothing.
  ASSERT_TRUE(engine->commitment()->locked);
  const HelperCommitment held = *engine->commitment();
  const auto saves = store->saves.size();
  const auto changes = flags->changes.size();
  logs.clear();
  EXPECT_FALSE(beginFor(2 * hour, 0, otherUser));
  EXPECT_EQ(messages(), std::vector<std::string>{"Refused a begin while another person's Ultra Hard mode runs"});
  EXPECT_EQ(logs.records().at(0).level, LogLevel::error);
  EXPECT_EQ(*engine->commitment(), held);
  EXPECT_EQ(store->saves.size(), saves);
  EXPECT_EQ(flags->changes.size(), changes);
  EXPECT_EQ(flags->state(appPath), LockState::locked);

  // Once the first user's time has run out, it is let go and the second user's begins.
  clock->advance(hour);
  logs.clear();
  // No tick has run since the time ran out, so begin() itself has to let go of the old commitment
  // before it takes the new one. The order of the two messages shows this.
  EXPECT_TRUE(beginFor(2 * hour, 0, otherUser));
  EXPECT_EQ(engine->commitment()->uid, otherUser);
  EXPECT_EQ(engine->lastLift(), Engine::Lift::deadline);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Ultra Hard mode let go: deadline",
                                                  "Holding Ultra Hard mode for 7200 s"}));
  // The flag was cleared with the first commitment and set again for the second.
  EXPECT_EQ(flags->changes.back(), (FakeFileFlags::Change{true, appPath}));
  EXPECT_TRUE(engine->commitment()->locked);
}

// ---- The file flag ------------------------------------------------------------------------------

TEST_F(HelperEngineRequestTests, BeginLocksABundleInAnApplicationsFolder) {
  make();
  ASSERT_TRUE(beginFor(hour));
  EXPECT_TRUE(engine->commitment()->locked);
  EXPECT_EQ(flags->changes, (std::vector<FakeFileFlags::Change>{{true, appPath}}));
  // The file recorded the lock before the flag was set.
  ASSERT_EQ(store->saves.size(), 2u);
  // Saved as locked in advance: if the daemon stops right after setting the flag, the store
  // already says that there is one to clear.
  EXPECT_TRUE(store->saves[0].locked);
  EXPECT_EQ(store->saves[1], *engine->commitment());
  EXPECT_TRUE(engine->status(peer()).locked);

  // Ending clears it.
  EXPECT_TRUE(engine->end(peer()));
  EXPECT_EQ(flags->changes.back(), (FakeFileFlags::Change{false, appPath}));
  EXPECT_EQ(flags->state(appPath), LockState::unlocked);
}

TEST_F(HelperEngineRequestTests, BeginLeavesTheFlagAloneWhereItMayNotOrNeedNotLock) {
  struct Case {
    const char* name;
    bool desktop;
    LockState state;
  };
  // In all three cases begin() succeeds but takes no lock. locked records that the engine set the
  // flag itself, not that the file carries one, so it stays false even for a bundle that was
  // already locked.
  const Case cases[] = {
      {"outside an Applications folder", true, LockState::unlocked},
      {"already carrying the flag", false, LockState::locked},
      {"missing", false, LockState::missing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Makes make() start from unlocked bundles again; otherwise it would copy the states that the
    // previous case changed.
    flags = nullptr;
    make();
    std::string path = c.desktop ? desktopAppPath : appPath;
    if (c.state == LockState::missing)
      flags->states.erase(path);
    else
      flags->states[path] = c.state;
    // The peer has to name the same path as the request, or begin() would refuse the desktop
    // bundle as not the caller's own.
    ASSERT_TRUE(engine->begin(path, wall() + hour, wall(), HelperPeer(owner, path)));
    EXPECT_FALSE(engine->commitment()->locked);
    // One save is enough here, because no flag change follows that would need recording
    // beforehand.
    EXPECT_EQ(store->saves.size(), 1u);
    EXPECT_FALSE(engine->status(HelperPeer(owner, path)).locked);
    // Letting go leaves a flag somebody else set in place.
    EXPECT_TRUE(engine->end(peer()));
    EXPECT_TRUE(flags->changes.empty());
    // Outside an Applications folder the path alone settles it, so the flag is not even read.
    if (c.desktop) {
      EXPECT_TRUE(flags->queries.empty());
    }
  }
}

TEST_F(HelperEngineRequestTests, BeginHoldsUnlockedWhenSettingTheFlagFails) {
  make();
  flags->failing.insert(appPath);
  // A flag that can't be set doesn't stop the commitment: begin() still returns true and holds
  // without the lock.
  ASSERT_TRUE(beginFor(hour));
  EXPECT_FALSE(engine->commitment()->locked);
  ASSERT_EQ(store->saves.size(), 2u);
  EXPECT_TRUE(store->saves[0].locked);
  // The second save takes back the lock announced by the first. Left as it was, the store would
  // claim a flag that the engine never set.
  EXPECT_FALSE(store->saves[1].locked);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Couldn't lock Vossa's app", "Holding Ultra Hard mode for 3600 s"}));
  EXPECT_EQ(logs.records().at(0).level, LogLevel::error);
}

TEST_F(HelperEngineRequestTests, RepeatedBeginsKeepOrMoveTheLock) {
  make();
  ASSERT_TRUE(beginFor(hour));
  const auto queries = flags->queries.size();
  // The same, already locked path: the flag is not looked at again.
  ASSERT_TRUE(beginFor(2 * hour));
  EXPECT_TRUE(engine->commitment()->locked);
  EXPECT_EQ(flags->queries.size(), queries);
  // Still the single change from the first begin: moving the end does not clear the flag and set
  // it again.
  EXPECT_EQ(flags->changes.size(), 1u);

  // A second path: the first is released, the second locked.
  ASSERT_TRUE(engine->begin(secondAppPath, wall() + hour, wall(), HelperPeer(owner, secondAppPath)));
  EXPECT_EQ(engine->commitment()->appPath, secondAppPath);
  EXPECT_TRUE(engine->commitment()->locked);
  // The old bundle is released before the new one is locked. A commitment names one path, so a
  // flag left on the first bundle would no longer be recorded by it.
  EXPECT_EQ(flags->changes, (std::vector<FakeFileFlags::Change>{{true, appPath}, {false, appPath}, {true, secondAppPath}}));
  EXPECT_EQ(flags->state(appPath), LockState::unlocked);
  EXPECT_EQ(flags->state(secondAppPath), LockState::locked);
}

// ---- Heartbeat, end, status ---------------------------------------------------------------------

TEST_F(HelperEngineRequestTests, OtherUsersAndNothingHeldGetFalseAndChangeNothing) {
  make();
  EXPECT_FALSE(engine->heartbeat(false, peer()));
  EXPECT_FALSE(engine->end(peer()));
  EXPECT_EQ(engine->status(peer()), HelperStatus::idle);
  ASSERT_TRUE(beginFor(hour));
  const HelperCommitment held = *engine->commitment();
  // Counts calls of every kind to the store, so a needless rewrite of the same commitment would
  // show up too.
  const int storeCalls = store->calls();
  logs.clear();
  EXPECT_FALSE(engine->heartbeat(true, peer(otherUser)));
  EXPECT_FALSE(engine->end(peer(otherUser)));
  // Another user gets the same answer as when nothing is held, and so learns nothing about the
  // owner's commitment.
  EXPECT_EQ(engine->status(peer(otherUser)), HelperStatus::idle);
  EXPECT_EQ(*engine->commitment(), held);
  EXPECT_EQ(store->calls(), storeCalls);
  EXPECT_TRUE(messages().empty());
  // The owner's bundle path plays no part in heartbeat, end and status.
  EXPECT_TRUE(engine->heartbeat(false, HelperPeer(owner, std::nullopt)));
  EXPECT_TRUE(engine->status(HelperPeer(owner, std::nullopt)).holding);
}

TEST_F(HelperEngineRequestTests, RunOutCommitmentAnswers) {
  make();
  ASSERT_TRUE(beginFor(60));
  // Time passes without a tick, so the commitment has 0 s left but is still held. The requests
  // below have to cope with that state.
  clock->advance(60);
  // status never lets go.
  EXPECT_EQ(engine->status(peer()), HelperStatus::idle);
  // The status just read idle, yet the commitment remains: isIdle() tells whether one is held, not
  // whether it has time left.
  EXPECT_FALSE(engine->isIdle());
  // end by the owner ends it whatever its time left.
  logs.clear();
  EXPECT_TRUE(engine->end(peer()));
  // The time had run out as well, but the owner's request decides the reason, so it is ended and
  // not deadline.
  EXPECT_EQ(engine->lastLift(), Engine::Lift::ended);
  EXPECT_EQ(messages(), std::vector<std::string>{"Ultra Hard mode let go: ended"});

  // A heartbeat after the deadline lets go with deadline.
  ASSERT_TRUE(beginFor(60));
  EXPECT_TRUE(engine->heartbeat(false, peer()));
  clock->advance(60);
  logs.clear();
  // Unlike status, a heartbeat acts on a commitment that has run out: it lets go, clears the flag
  // and empties the store before it answers false.
  EXPECT_FALSE(engine->heartbeat(false, peer()));
  EXPECT_TRUE(engine->isIdle());
  EXPECT_EQ(engine->lastLift(), Engine::Lift::deadline);
  EXPECT_EQ(messages(), std::vector<std::string>{"Ultra Hard mode let go: deadline"});
  EXPECT_EQ(flags->state(appPath), LockState::unlocked);
  EXPECT_TRUE(store->stored.isNone());
}

// Within one boot session the wall clock moves the end shown to callers, never the time left.
TEST_F(HelperEngineRequestTests, WallClockChangesDoNotMoveTheTimeLeft) {
  make();
  startTicking();
  const Date start = wall();
  ASSERT_TRUE(beginFor(hour));
  advance(600);
  clock->setWall(wall() - 86400);  // set back a day
  // The end shown is the wall clock plus the time left. 600 s have passed, so 3000 s remain,
  // counted from a clock that is now a day behind.
  EXPECT_EQ(engine->status(peer()).until, start + hour - 86400);
  // Two days forward from a day behind makes a net day ahead, hence + 86400 below.
  clock->setWall(wall() + 2 * 86400);  // and then forward a day
  EXPECT_EQ(engine->status(peer()).until, start + hour + 86400);
  // Brings the time since the start to 3598 s, one tick short of the hour. The net day added to
  // the wall clock has not used up any of it.
  advance(hour - 600 - 2);
  EXPECT_FALSE(engine->isIdle());
  advance(2);
  EXPECT_TRUE(engine->isIdle());
  EXPECT_EQ(engine->lastLift(), Engine::Lift::deadline);
}
