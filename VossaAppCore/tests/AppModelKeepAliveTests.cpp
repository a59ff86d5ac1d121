// The keep-alive record on virtual time in a temporary container: when it is written and what it
// says, the agent registration a write starts, and the notice after a relaunch.
#include "KeepAliveFixture.h"

#include <VossaData/StoredKey.h>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using domain::ActiveSource;
using domain::BlockPlan;
using domain::Strictness;
using keepalivetest::day;
using keepalivetest::hour;
using keepalivetest::KeepAliveKit;
using shared::KeepAliveState;

// What an idle model writes at `at`: no commitment, the bundle where the kit put it.
KeepAliveState idleRecord(Date at) {
  KeepAliveState state;
  // The model runs inside the test process, so the pid it records is the test's own. Fields not
  // set here keep their defaults, and since whole records are compared, an unexpected commitment
  // or flag fails too.
  state.pid = static_cast<std::int32_t>(::getpid());
  state.appPath = KeepAliveKit::bundle;
  state.updatedAt = at;
  return state;
}

// ultraHardUntil can end the Ultra Hard run before the interval does, which leaves a source that
// still refuses a quit but wants no hold.
ActiveSource ultraHardSource(Date start, Date end, std::optional<Date> ultraHardUntil = std::nullopt) {
  return ActiveSource(ActiveSource::Kind::block(UUID()), "Work", DateInterval(start, end), Strictness::ultraHard,
                      domain::SourceContent(), std::nullopt, ultraHardUntil);
}

TEST(AppModelKeepAlive, TheFirstPassWritesOverAnIdenticalFileThenEveryFiveMinutes) {
  KeepAliveKit k;
  const Date start = k.kit.wall();
  // The file is made equal to what the model is about to write, so its content can't show whether
  // a write happened. The inode can, since a write puts a new file in place.
  ASSERT_TRUE(KeepAliveState::file().write(idleRecord(start)).has_value());
  const ino_t earlier = KeepAliveKit::inode();

  auto model = k.kit.makeModel();
  model->start(false);
  EXPECT_NE(KeepAliveKit::inode(), earlier) << "the first write of a run is never skipped";
  EXPECT_EQ(KeepAliveKit::written(), idleRecord(start));

  const ino_t first = KeepAliveKit::inode();
  k.kit.exec.advance(299);  // four heartbeat passes
  // This adds a pass one second short of the limit, besides the heartbeat passes at 60, 120, 180
  // and 240 s.
  model->refresh();
  EXPECT_EQ(KeepAliveKit::inode(), first) << "nothing changed and less than 300 s passed";

  k.kit.exec.advance(1);  // the heartbeat at exactly 300 s
  EXPECT_NE(KeepAliveKit::inode(), first);
  EXPECT_EQ(KeepAliveKit::written(), idleRecord(start + 300)) << "only updatedAt differs";
}

// The age of the record is measured on the wall clock, so after a step back it is negative and an
// unchanged record waits. A change in content doesn't wait for the 300 s.
TEST(AppModelKeepAlive, AClockSetBackWaitsForTheRecordedDateButAChangeWritesAtOnce) {
  struct Case {
    const char* change;
    std::function<void(KeepAliveKit&, AppModel&)> make;
    std::function<void(KeepAliveState&)> expect;
  };
  // A case without `expect` must write nothing. The others state the one difference from an idle
  // record, whose date is that of the current pass.
  const std::vector<Case> cases = {
      {"nothing", [](KeepAliveKit&, AppModel& m) { m.refresh(); }, nullptr},
      {"the bundle moved",
       [](KeepAliveKit& k, AppModel& m) {
         k.kit.setup->setAppPath("/home/u/Applications/Vossa.app");
         m.refresh();
       },
       [](KeepAliveState& s) { s.appPath = "/home/u/Applications/Vossa.app"; }},
      {"a quit with permission", [](KeepAliveKit&, AppModel& m) { m.prepareToQuit(); },
       [](KeepAliveState& s) { s.clean = true; }},
      {"a commitment began",
       [](KeepAliveKit&, AppModel& m) {
         domain::Block block = keepalivetest::workBlock(false);
         // The window has to include 07:00:30, where the set-back clock stands, so it opens at
         // 07:00. Its end, 17:00, is the commitment the case expects.
         block.schedule =
             domain::Schedule::range(domain::Weekdays::everyDay(), domain::TimeOfDay(7, 0), domain::TimeOfDay(17, 0));
         // In a lambda a fatal check leaves the lambda alone. The test goes on, and the comparison
         // of the record then fails as well.
         ASSERT_TRUE(m.save(block).has_value());
       },
       [](KeepAliveState& s) { s.commitmentUntil = Date(modeltest::AppModelKit::originSeconds + 30 + 8 * hour); }},
  };
  for (const Case& c : cases) {
    KeepAliveKit k;
    auto model = k.kit.makeModel();
    model->start(false);
    const Date written = k.kit.wall();

    k.kit.clocks->moveWallClock(-2 * hour);  // 06:59:30
    k.kit.exec.advance(60);                  // one heartbeat pass, wall 07:00:30
    // The record was written at 08:59:30. Two hours back and one minute on is 07:00:30, so the
    // model must have seen the new clock before the change is made.
    ASSERT_EQ(model->now->wall, written - 2 * hour + 60);
    const ino_t before = KeepAliveKit::inode();
    c.make(k, *model);

    if (!c.expect) {
      EXPECT_EQ(KeepAliveKit::inode(), before) << c.change;
      // Unchanged, it is written again once the wall clock is 300 s past the recorded date.
      k.kit.clocks->moveWallClock(2 * hour - 60 + 299);
      // Taking back the two hours less the minute already passed returns the clock to the recorded
      // date, and 299 s go on top of that.
      model->refresh();
      EXPECT_EQ(KeepAliveKit::inode(), before) << "299 s past the recorded date";
      k.kit.clocks->moveWallClock(1);
      model->refresh();
      EXPECT_EQ(KeepAliveKit::written(), idleRecord(written + 300));
      continue;
    }
    KeepAliveState expected = idleRecord(model->now->wall);
    c.expect(expected);
    EXPECT_EQ(KeepAliveKit::written(), expected) << c.change;
  }
}

TEST(AppModelKeepAlive, ACommitmentRegistersTheAgentOnlyWhileTheHealthSaysItIsNot) {
  for (bool registered : {false, true}) {
    KeepAliveKit k;
    k.storeRunningBlock(false);
    k.agentRegistered(registered);
    auto model = k.kit.makeModel();
    model->start(false);
    EXPECT_EQ(k.agentRegistrations(), 0) << "the registration is a task of its own, after the pass";
    // Clearing after start leaves the calls of the registration task alone to be counted. A health
    // check made during start would otherwise hide whether the task makes its own.
    k.kit.blocking->calls.clear();
    k.kit.exec.runUntilIdle();

    ASSERT_TRUE(KeepAliveKit::written());
    // The commitment ends at 17:00, eight hours after 09:00:00, and is recorded whether or not the
    // agent has to be registered.
    EXPECT_EQ(KeepAliveKit::written()->commitmentUntil, k.kit.origin + 30 + 8 * hour);
    EXPECT_EQ(k.agentRegistrations(), registered ? 0 : 1) << registered;
    EXPECT_EQ(k.kit.blocking->count("recheckHealth"), registered ? 0 : 1) << "the health is checked after it";
  }
}

TEST(AppModelKeepAlive, ASeededRunWritesNothingAndRegistersNothingButStepsTheHelper) {
  KeepAliveKit k;
  k.storeRunningBlock(true);
  k.kit.setup->pretendHelper("on");
  AppEnvironment env = k.kit.environment();
  // The flag is set before the model is built from this environment, so it already applies to the
  // first pass, the one that otherwise writes unconditionally.
  env.isSeeded = true;
  AppModel model(env, k.kit.exec);
  model.start(false);
  k.kit.exec.runUntilIdle();
  // In an ordinary run this writes a record marked clean, so it is the second chance for a file to
  // appear.
  model.prepareToQuit();
  k.kit.exec.runUntilIdle();

  EXPECT_FALSE(KeepAliveKit::written());
  // An inode of zero stands for no file.
  EXPECT_EQ(KeepAliveKit::inode(), 0u);
  EXPECT_EQ(k.agentRegistrations(), 0);
  EXPECT_EQ(k.kit.scripted->count(modeltest::ScriptedSetup::Call::begin), 1) << "the helper was asked to hold";
}

TEST(AppModelKeepAlive, BypassNotedFollowsTheHoldOrTheLastDay) {
  const Date nine = Date(modeltest::AppModelKit::originSeconds + 60);  // 09:00:30, the kit's clock after a minute
  struct Case {
    const char* name;
    BlockPlan plan;
    std::optional<Date> noted;
    std::optional<Date> until;
    bool ultraHard;
    bool bypassNoted;
  };
  const BlockPlan holding = BlockPlan({ultraHardSource(nine - hour, nine + hour)}, {}, {}, {}, {}, {});
  // Ultra Hard and still refusing, but its Ultra Hard run is over: no hold is wanted.
  const BlockPlan runOver = BlockPlan({ultraHardSource(nine - hour, nine + hour, nine - 60)}, {}, {}, {}, {}, {});
  // With a hold, a note counts from the hold's start on: exactly at 08:00:30 it does, a second
  // earlier it doesn't. Without one the last 24 hours count, so 23 h is in and 25 h is out. When
  // quitting is allowed, even a note made now is left out. In the run-over cases the commitment
  // still lasts until the interval's end.
  const std::vector<Case> cases = {
      {"quitting allowed", BlockPlan::empty(), nine, std::nullopt, false, false},
      {"noted at the hold's start", holding, nine - hour, nine + hour, true, true},
      {"noted a second before it", holding, nine - hour - 1, nine + hour, true, false},
      {"no hold, noted 23 h ago", runOver, nine - 23 * hour, nine + hour, true, true},
      {"no hold, noted 25 h ago", runOver, nine - 25 * hour, nine + hour, true, false},
      {"never noted", holding, std::nullopt, nine + hour, true, false},
  };
  for (const Case& c : cases) {
    KeepAliveKit k;
    k.kit.clocks->advance(60);
    if (c.noted) k.storeBypassNoted(*c.noted);
    auto model = k.kit.makeModel();
    model->start(false);
    ASSERT_EQ(model->now->wall, nine);
    // The plan is replaced after start, because the start's own pass builds one from the empty
    // store. The first write of the run is over by then, so the change report has to cause the one
    // that is read.
    AppModelTestAccess::setPlan(*model, c.plan);
    // The bundle guard's change report always writes, with the plan as it stands.
    k.kit.setup->onAppChange()();

    std::optional<KeepAliveState> state = KeepAliveKit::written();
    ASSERT_TRUE(state) << c.name;
    EXPECT_EQ(state->commitmentUntil, c.until) << c.name;
    EXPECT_EQ(state->ultraHard, c.ultraHard) << c.name;
    EXPECT_EQ(state->bypassNoted, c.bypassNoted) << c.name;
  }
}

TEST(AppModelKeepAlive, ARelaunchTellsWhyWhileSomethingRefusesTheQuit) {
  struct Case {
    const char* name;
    std::function<void(KeepAliveKit&)> store;
    std::optional<std::string> body;
  };
  // The wording follows what refuses the quit: firm and Ultra Hard Blocks name their end time,
  // while a Focus filter has no end to name. With nothing refusing there is no notice.
  const std::vector<Case> cases = {
      {"a firm Block", [](KeepAliveKit& k) { k.storeRunningBlock(false); },
       "Work is Firm until 17:00, so Vossa started itself again after it was quit."},
      {"an Ultra Hard Block", [](KeepAliveKit& k) { k.storeRunningBlock(true); },
       "Work is in Ultra Hard mode until 17:00, so Vossa started itself again after it was quit."},
      {"a firm Focus filter, open-ended",
       [](KeepAliveKit& k) {
         domain::AppList list(UUID(), "Chatty", domain::Look{}, std::nullopt, {}, {}, {"chat.example"}, Date(0));
         k.kit.store->save(list);
         k.kit.store->set(data::StoredKey<domain::FocusFilter>("focusFilter"),
                          domain::FocusFilter{{list.id}, domain::Mode::firm, k.kit.wall()});
       },
       "Your Focus is Firm while it\u2019s on, so Vossa started itself again after it was quit."},
      {"nothing refuses any more", [](KeepAliveKit&) {}, std::nullopt},
  };
  for (const Case& c : cases) {
    KeepAliveKit k;
    c.store(k);
    auto model = k.kit.makeModel();
    // The argument marks this start as a relaunch. With false, as in the last test of this group,
    // the same running Block brings no notice.
    model->start(true);
    k.kit.exec.runUntilIdle();

    std::vector<VossaNotification> relaunch;
    // Other notifications may be sent during the same start, so the notice is picked out by its id
    // before being counted.
    for (const VossaNotification& n : k.kit.notifier->sent()) {
      if (n.id == "relaunch") relaunch.push_back(n);
    }
    if (!c.body) {
      EXPECT_TRUE(relaunch.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(relaunch.size(), 1u) << c.name;
    EXPECT_EQ(relaunch[0], (VossaNotification{"relaunch", "Vossa is running again", *c.body, std::nullopt})) << c.name;
    EXPECT_FALSE(model->scheduledNotifications().contains("relaunch")) << "the plan never cancels it";
  }
}

// The refusal shares its first words with the relaunch notice but gives a different reason, so a
// change to the common part has to keep both sentences intact.
TEST(AppModelKeepAlive, TheQuitRefusalKeepsItsOwnWords) {
  KeepAliveKit k;
  k.storeRunningBlock(true);
  auto model = k.kit.makeModel();
  model->start(false);
  EXPECT_EQ(model->quitRefusalText(), "Work is in Ultra Hard mode until 17:00. Vossa has to keep running to block.");
  EXPECT_EQ(k.sent("relaunch"), 0) << "no relaunch, no notice";
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
