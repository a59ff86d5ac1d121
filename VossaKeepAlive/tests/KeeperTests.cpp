/*
 * Runs the keeper against fakes on virtual time and checks what it asks of them: launches, signals
 * and exit watches. Each test builds a KeeperRig and calls start(), which makes the first check at
 * time 0; regular checks follow every 2 s as the clock is advanced. A change to a fake is noticed
 * only at the next check or reported exit, so the tests make it before they advance.
 */
#include "KeeperFixture.h"

#include <support/Scoped.h>

namespace keepalivetest {

TEST(Keeper, TheStateDecidesWhetherTheApplicationIsOpened) {
  struct Case {
    const char* name;
    std::optional<KeepAliveState> state;
    std::size_t requests;
  };
  // Each case built with this differs from holding() in one field, which alone explains its
  // result.
  auto with = [](auto change) {
    auto s = holding();
    change(s);
    return s;
  };
  const Case cases[] = {
      {"no keep-alive file", std::nullopt, 0},
      {"clean, commitment in the future", with([](KeepAliveState& s) { s.clean = true; }), 0},
      {"no commitment", with([](KeepAliveState& s) { s.commitmentUntil.reset(); }), 0},
      {"commitment ends now", with([](KeepAliveState& s) { s.commitmentUntil = wallAtStart; }), 0},
      {"commitment ends a second later", with([](KeepAliveState& s) { s.commitmentUntil = wallAtStart + 1; }), 1},
      {"no bundle at the path", with([](KeepAliveState& s) { s.appPath = "/opt/Applications/Gone.app"; }), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeeperRig r(c.state);
    r.keeper.start();
    EXPECT_EQ(r.launcher.requests.size(), c.requests);
    // A check that refuses leaves the last launch unset, so a refusal does not start the spacing.
    EXPECT_EQ(r.keeper.lastLaunch().has_value(), c.requests > 0);
  }
}

// With no state, tick() returns before it looks at any process, so two minutes of checks ask for
// neither a watch nor a launch.
TEST(Keeper, WithoutAFileNothingIsEverOpenedThoughTheProcessIsGone) {
  KeeperRig r;
  r.keeper.start();
  r.executor.advance(120);
  EXPECT_TRUE(r.launcher.requests.empty());
  EXPECT_TRUE(r.exits.watches.empty());
}

// A launch exactly 10 s after the last is still refused. With checks every 2 s the next chance is
// at 12 s, which gives requests at 0, 12 and 24 s.
TEST(Keeper, RequestsAreMoreThanTenSecondsApartAndTheFirstIsNeverHeldBack) {
  KeeperRig r;
  r.state.value = holding();
  r.keeper.start();
  // At 10.0 s exactly nothing; the next check after it opens.
  r.executor.advance(10);
  EXPECT_EQ(r.launcher.requestTimes(), (std::vector<TimeInterval>{0}));
  r.executor.advance(14);
  EXPECT_EQ(r.launcher.requestTimes(), (std::vector<TimeInterval>{0, 12, 24}));
  EXPECT_EQ(r.launcher.requests.back().appPath, appPath);
}

// The spacing is measured on the executor's clock; the wall clock only decides whether the
// commitment still holds. Set back by an hour after the first request, it leaves the second at 12
// s.
TEST(Keeper, SettingTheWallClockBackDoesNotHoldTheNextRequestBack) {
  KeeperRig r;
  r.state.value = holding();
  r.state.value->commitmentUntil = wallAtStart + 86400;
  r.keeper.start();
  r.wallOffset = -3600;
  r.executor.advance(12);
  EXPECT_EQ(r.launcher.requestTimes(), (std::vector<TimeInterval>{0, 12}));
}

TEST(Keeper, TheWatchedProcessExitingBringsTheNextCheckToFourTenthsOfASecond) {
  KeeperRig r;
  r.probe.applications = {100};
  r.state.value = holding(100);
  r.keeper.start();
  ASSERT_EQ(r.exits.activePIDs(), (std::vector<std::int32_t>{100}));
  EXPECT_EQ(r.keeper.watchedPID(), 100);

  r.executor.advance(3);  // checks that find the same process change nothing
  EXPECT_EQ(r.exits.watches.size(), 1u);
  // The probe has to lose the process before the exit is reported, or the delayed check would find
  // it running and watch it again instead of opening the bundle.
  r.probe.applications.clear();
  r.exits.exit(100);
  EXPECT_EQ(r.keeper.watchedPID(), 0);
  // The exit came at 3.0 s, so these two steps close in on the 0.4 s delay: nothing at 3.39 s, the
  // request at 3.4 s.
  r.executor.advance(0.39);
  EXPECT_TRUE(r.launcher.requests.empty());
  r.executor.advance(0.01);
  ASSERT_EQ(r.launcher.requests.size(), 1u);
  EXPECT_DOUBLE_EQ(r.launcher.requests[0].at, 3.4);
  // The regular check at 4.0 s finds the spacing not yet passed.
  r.executor.advance(2);
  EXPECT_EQ(r.launcher.requests.size(), 1u);
  EXPECT_TRUE(r.exits.activePIDs().empty());
}

// Both pids belong to running applications, so only the one in the state matters. watch() cancels
// the old watch before it asks for the new one: two were made, one is active.
TEST(Keeper, TheWatchFollowsTheProcessTheFileNames) {
  KeeperRig r;
  r.probe.applications = {100, 200};
  r.state.value = holding(100);
  r.keeper.start();
  r.state.value->pid = 200;
  r.executor.advance(2);
  EXPECT_EQ(r.exits.activePIDs(), (std::vector<std::int32_t>{200}));
  EXPECT_EQ(r.exits.watches.size(), 2u);
  EXPECT_EQ(r.keeper.watchedPID(), 200);
  EXPECT_TRUE(r.launcher.requests.empty());
}

TEST(Keeper, APidThatIsNotTheRunningApplicationCountsAsGone) {
  struct Case {
    const char* name;
    std::int32_t filePID;
    std::set<std::int32_t> applications;
  };
  // The pid -5 is listed as an application to show that the keeper rejects pids below 1 without
  // relying on the probe. In the last case 300 runs, but the state names 100, so a request is
  // still made.
  const Case cases[] = {
      {"no pid", 0, {}},
      {"a negative pid", -5, {-5}},
      {"the pid now belongs to another program", 100, {}},
      {"the application runs under a pid the file does not name yet", 100, {300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeeperRig r(holding(c.filePID));
    r.probe.applications = c.applications;
    r.keeper.start();
    EXPECT_EQ(r.launcher.requests.size(), 1u);
    EXPECT_TRUE(r.exits.watches.empty());
  }
}

// The process vanishes without an exit event. The check at 2 s relaunches it but leaves the watch
// alone, since only an exit or another pid in the state replaces it.
TEST(Keeper, FindingTheApplicationGoneLeavesTheWatchToTheExitEvent) {
  KeeperRig r;
  r.probe.applications = {100};
  r.state.value = holding(100);
  r.keeper.start();
  r.probe.applications.clear();
  r.executor.advance(2);
  EXPECT_EQ(r.launcher.requests.size(), 1u);
  EXPECT_EQ(r.keeper.watchedPID(), 100);
  EXPECT_EQ(r.exits.activePIDs(), (std::vector<std::int32_t>{100}));
}

// For the traced case: stopped at 1.25 s, found at 2 s and resumed at each half-second check up to
// 4.5 s. At 5 s it has been stopped for 3 s and is ended; the check 0.4 s after its exit opens it
// at 5.4 s.
TEST(Keeper, AStoppedApplicationIsResumedAtOnceAndEndedWhenItStaysStopped) {
  struct Case {
    const char* name;
    bool everySecond;  // stopped again a second after each stop
    bool traced;       // resuming does not take
    std::vector<TimeInterval> resumed;
    std::vector<TimeInterval> ended;
    std::vector<TimeInterval> launched;
  };
  const Case cases[] = {
      // Found at the next regular check; nothing else happens.
      {"stopped once", false, false, {2}, {}, {}},
      // Each later stop is found by the closer checks within half a second.
      {"stopped every second", true, false, {2, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5}, {}, {}},
      // Resumed at every check for three seconds, then ended; its exit brings the relaunch.
      {"held by a tracer", false, true, {2, 2.5, 3, 3.5, 4, 4.5}, {5}, {5.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeeperRig r(holding(100));
    r.probe.applications = {100};
    r.control.traced = c.traced;
    r.keeper.start();
    // Declared outside the branch so that the handle is still held while the clock advances below.
    TimerHandle stopper;
    if (c.everySecond) {
      r.executor.advance(0.25);  // stops fall between the checks
      // Stops fall at 1.25, 2.25 and so on up to 10.25 s. A check between two stops finds the
      // application running and restarts the grace period, so it is never ended.
      stopper = r.executor.repeating(1, 0, [&] {
        if (r.executor.now() < 10.5) r.probe.stopped.insert(100);
      });
    } else {
      r.executor.advance(1.25);
      r.probe.stopped.insert(100);
    }
    r.executor.advance(14);
    EXPECT_EQ(r.control.resumed, c.resumed);
    EXPECT_EQ(r.control.ended, c.ended);
    EXPECT_EQ(r.launcher.requestTimes(), c.launched);
  }
}

TEST(Keeper, ABundleInTheBinIsReopenedOnlyUnderAnUnreleasedUltraHardCommitment) {
  // The user's bin lies under the data home, so a fixed value makes the paths below independent of
  // the machine's own setting.
  vossa::testsupport::ScopedEnv dataHome("XDG_DATA_HOME", "/home/u/.local/share");
  struct Case {
    std::string path;
    bool ultraHard;
    bool appReleased;
    bool opened;
  };
  // Both bins in the home folder need ultraHard set and appReleased unset. The bin on the volume
  // is opened under both combinations tried.
  const Case cases[] = {
      {"/home/u/.Trash/Vossa.app", true, false, true},
      {"/home/u/.Trash/Vossa.app", true, true, false},
      {"/home/u/.Trash/Vossa.app", false, false, false},
      {"/home/u/.local/share/Trash/files/Vossa.app", true, false, true},
      {"/home/u/.local/share/Trash/files/Vossa.app", true, true, false},
      {"/home/u/.local/share/Trash/files/Vossa.app", false, false, false},
      {"/Volumes/X/.Trashes/501/Vossa.app", false, false, true},
      {"/Volumes/X/.Trashes/501/Vossa.app", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + (c.ultraHard ? " ultraHard" : "") + (c.appReleased ? " released" : ""));
    KeeperRig r(holding(0, c.path));
    // With the bundle present at the path, mayOpen() alone decides the outcome.
    r.launcher.existing.insert(c.path);
    r.state.value->ultraHard = c.ultraHard;
    r.state.value->appReleased = c.appReleased;
    r.keeper.start();
    EXPECT_EQ(r.launcher.requests.size(), c.opened ? 1u : 0u);
    EXPECT_EQ(r.keeper.lastLaunch().has_value(), c.opened);
  }
}

}  // namespace keepalivetest
