// The helper synchronisation on virtual time: the wanted hold, begin, heartbeat and end, the
// fallback guard and its log lines, and installing, checking and removing the helper.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaAppCore/GuardSetupStep.h>

#include <Foundation/Logger.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using domain::ActiveSource;
using domain::BlockPlan;
using domain::Strictness;
using modeltest::AppModelKit;
using modeltest::ScriptedSetup;
using Call = ScriptedSetup::Call;

constexpr double hour = 3'600;

// The defaults describe an Ultra Hard source whose run lasts as long as its interval. Passing
// ultraHardUntil ends the run earlier, while the interval itself stays longer. The Block id is new
// on each call, so two sources never share one.
ActiveSource source(Date start, Date end, Strictness strictness = Strictness::ultraHard,
                    std::optional<Date> ultraHardUntil = std::nullopt) {
  return ActiveSource(ActiveSource::Kind::block(UUID()), "Work", DateInterval(start, end), strictness,
                      domain::SourceContent(), std::nullopt, ultraHardUntil);
}

// capAt limits how far back a wanted hold may begin: the start is not put earlier than a day
// before it.
BlockPlan planOf(std::vector<ActiveSource> sources, std::optional<Date> capAt = std::nullopt) {
  return BlockPlan(std::move(sources), {}, {}, {}, capAt, std::nullopt);
}

// A model that is never started, so only the helper synchronisation and the timers it arms run;
// the hold is set through the plan.
struct HelperFixture {
  AppModelKit kit;
  // Members are built in this order and destroyed in reverse. The model needs the kit to exist
  // first and is gone before the kit is.
  std::unique_ptr<AppModel> model = kit.makeModel();
  LogCapture logs;

  // The hold from an hour ago until `until`.
  UltraHardHold want(Date until) {
    // The plan is set directly, without a pass. The returned hold is worked out here and not asked
    // of the model, so tests compare the model's answer with an independent value.
    AppModelTestAccess::setPlan(*model, planOf({source(kit.origin - hour, until)}));
    return UltraHardHold{until, kit.origin - hour};
  }
  UltraHardHold want() { return want(kit.origin + hour); }
  // An empty plan has no Ultra Hard source, so no hold is wanted from the next step on.
  void wantNothing() { AppModelTestAccess::setPlan(*model, BlockPlan::empty()); }
  // One step, and the task it starts.
  void step() {
    // stepHelperSync starts a task, which runs when the executor does. runUntilIdle leaves virtual
    // time where it is, so an answer scripted with a delay stays outstanding until a test advances
    // the clock.
    model->stepHelperSync();
    kit.exec.runUntilIdle();
  }
  // Two seconds is the heartbeat interval, so one tick fires an armed heartbeat once.
  void tick() { kit.exec.advance(2.0); }
  // The helper is on and holds `hold`, with nothing counted yet.
  UltraHardHold holding() {
    // The order matters: the helper must be on and the hold wanted before the step, which then
    // sends the begin. Counts and log lines are cleared last, so a test that starts from here
    // doesn't see that begin.
    kit.setup->pretendHelper("on");
    UltraHardHold hold = want();
    step();
    EXPECT_EQ(model->helperSync().told, hold);
    kit.scripted->resetCounts();
    logs.clear();
    return hold;
  }
  // Other categories may log during a step as well, so the lines are filtered before tests compare
  // them exactly.
  std::vector<std::string> helperLines() const {
    std::vector<std::string> out;
    for (const LogRecord& r : logs.records()) {
      if (r.category == "Helper") out.push_back(r.message);
    }
    return out;
  }
  int count(Call call) const { return kit.scripted->count(call); }
  // The 2 s heartbeat is armed.
  bool heartbeatArmed() const {
    // The heartbeat is recognised by its interval alone, so another timer of 2 s would be taken
    // for it.
    for (const auto& t : kit.exec.armedTimers()) {
      if (t.interval == 2.0) return true;
    }
    return false;
  }
};

// The hold is computed from a plan and a moment, so these cases need neither a model nor a clock.
TEST(AppModelHelper, WantedHoldFromThePlan) {
  Date nine = Date(794'134'800);  // Monday 2 March 2026, 09:00 UTC
  struct Case {
    const char* name;
    BlockPlan plan;
    std::optional<UltraHardHold> hold;
  };
  // A hold is written as its end, then its start. The end is the latest one still ahead, and the
  // start is the earliest one, kept between the cap minus a day and now. With a cap at nine plus
  // 23 h, the day before it begins at 08:00, so a source from 04:00 gives 08:00. With nine plus 25
  // h that would be 10:00, so now, 09:00, is used.
  const std::vector<Case> cases = {
      {"no Ultra Hard source", planOf({source(nine - hour, nine + hour, Strictness::firm)}), std::nullopt},
      {"the latest end of two",
       planOf({source(nine - 2 * hour, nine + hour), source(nine - hour, nine + 3 * hour)}),
       UltraHardHold{nine + 3 * hour, nine - 2 * hour}},
      {"the run's end within a longer interval",
       planOf({source(nine - hour, nine + 3 * hour, Strictness::ultraHard, nine + 2 * hour)}),
       UltraHardHold{nine + 2 * hour, nine - hour}},
      {"an ended source still gives the start",
       planOf({source(nine - 3 * hour, nine - hour), source(nine - hour, nine + hour)}),
       UltraHardHold{nine + hour, nine - 3 * hour}},
      {"only ended sources", planOf({source(nine - 3 * hour, nine - hour)}), std::nullopt},
      {"an end at this very moment has passed", planOf({source(nine - hour, nine)}), std::nullopt},
      {"the cap minus a day, though a source began earlier",
       planOf({source(nine - 5 * hour, nine + hour)}, nine + 23 * hour), UltraHardHold{nine + hour, nine - hour}},
      {"the cap minus a day lies ahead: now", planOf({source(nine - hour, nine + hour)}, nine + 25 * hour),
       UltraHardHold{nine + hour, nine}},
      {"a source not begun yet: now", planOf({source(nine + hour, nine + 2 * hour)}),
       UltraHardHold{nine + 2 * hour, nine}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppModel::ultraHardHold(c.plan, nine), c.hold) << c.name;
  }
}

// Both dates have to lie less than two seconds apart. The limit itself is outside: 1.99 matches,
// 2.0 does not, in either direction.
TEST(AppModelHelper, HoldsMatchWithinTwoSeconds) {
  UltraHardHold hold{Date(1000), Date(500)};
  struct Case {
    double untilMoves;
    double startedMoves;
    bool matches;
  };
  for (Case c : std::vector<Case>{{1.5, 0, true}, {-1.99, 1.99, true}, {2.0, 0, false}, {0, -2.0, false}}) {
    UltraHardHold moved{hold.until + c.untilMoves, hold.started + c.startedMoves};
    EXPECT_EQ(hold.matches(moved), c.matches) << c.untilMoves << " " << c.startedMoves;
    // Matching must not depend on which of the two holds is asked.
    EXPECT_EQ(moved.matches(hold), c.matches);
  }
}

TEST(AppModelHelper, GuardSetupStepFromHelperState) {
  EXPECT_EQ(guardSetupStep(HelperState::enabled), GuardSetupStep::done);
  EXPECT_EQ(guardSetupStep(HelperState::requiresApproval), GuardSetupStep::waiting);
  EXPECT_EQ(guardSetupStep(HelperState::notRegistered), GuardSetupStep::explain);
}

// A new model doesn't know whether an earlier run left the helper holding, so with no hold wanted
// its first pass sends an end. Once that is answered, endPending is cleared and later passes stay
// silent.
TEST(AppModelHelper, FirstPassAfterLaunchEndsWhatAnEarlierRunLeft) {
  AppModelKit kit;
  kit.setup->pretendHelper("on");
  auto model = kit.makeModel();
  EXPECT_TRUE(model->canTurnHelperOff());
  model->start(false);
  kit.exec.runUntilIdle();

  EXPECT_EQ(*model->helper, HelperState::enabled);
  EXPECT_EQ(kit.scripted->count(Call::end), 1);
  EXPECT_EQ(kit.scripted->count(Call::begin), 0);
  EXPECT_FALSE(model->helperSync().endPending);
  for (const auto& t : kit.exec.armedTimers()) EXPECT_NE(t.interval, 2.0) << "the heartbeat stops after the end";

  model->refresh();
  // Ten seconds would be five heartbeats if the timer were still armed.
  kit.exec.advance(10);
  EXPECT_EQ(kit.scripted->count(Call::end), 1) << "idle: nothing more is sent";
}

TEST(AppModelHelper, RelaunchDuringAnUltraHardBlockBeginsAtOnceThroughThePass) {
  AppModelKit kit;
  // Every day 09:00 to 17:00, firm with Ultra Hard mode; the clock starts at 08:59:30.
  kit.store->save(modeltest::testBlock(
      {.name = "Work", .websites = {"example.com"}, .schedule = modeltest::daily(9, 17), .ultraHard = true}));
  // The clock now reads 09:00:30, half a minute into the window.
  kit.clocks->advance(60);
  kit.setup->pretendHelper("on");
  auto model = kit.makeModel();
  model->start(true);
  kit.exec.runUntilIdle();

  std::optional<UltraHardHold> hold = model->ultraHardHold();
  ASSERT_TRUE(hold);
  // 30 s after the origin is 09:00:00, and eight hours later is 17:00. The hold starts with the
  // window, not with the launch at 09:00:30.
  EXPECT_EQ(hold->until, kit.origin + 30 + 8 * hour);
  EXPECT_EQ(hold->started, kit.origin + 30);
  EXPECT_EQ(kit.scripted->count(Call::begin), 1);
  EXPECT_EQ(kit.scripted->count(Call::end), 0) << "nothing told yet: the hold is begun, not ended";
  EXPECT_EQ(model->helperSync().told, hold);
  EXPECT_FALSE(model->canTurnHelperOff());

  // Six seconds hold three 2 s heartbeats, and an accepted hold is not begun again in that time.
  kit.exec.advance(6);
  EXPECT_EQ(kit.scripted->count(Call::heartbeat), 3);
  EXPECT_EQ(kit.scripted->count(Call::begin), 1);
}

// An end without an answer stays pending. With no hold wanted there is no heartbeat to repeat it,
// so the retry has to wait for whatever starts the next pass.
TEST(AppModelHelper, SilentEndIsRetriedFromTheNextPass) {
  HelperFixture f;
  f.kit.setup->pretendHelper("silent");
  f.step();
  EXPECT_EQ(f.count(Call::end), 1);
  EXPECT_TRUE(f.model->helperSync().endPending);
  EXPECT_FALSE(f.heartbeatArmed());
  f.kit.exec.advance(10);
  EXPECT_EQ(f.count(Call::end), 1) << "no timer, no retry until a pass";

  f.kit.setup->pretendHelper("on");
  f.step();
  EXPECT_EQ(f.count(Call::end), 2);
  EXPECT_FALSE(f.model->helperSync().endPending);
  EXPECT_FALSE(f.heartbeatArmed());
}

// While no begin has been answered, the app guards itself and the heartbeat timer goes on.
// Fourteen ticks (28 s) pass without a request and the fifteenth, at 30 s, sends the same hold
// again.
TEST(AppModelHelper, UnansweredBeginGuardsAndTriesOnlyEveryFifteenthTick) {
  HelperFixture f;
  f.kit.setup->pretendHelper("silent");
  UltraHardHold hold = f.want();
  f.step();

  EXPECT_EQ(f.count(Call::begin), 1);
  // The guard is the last call, so it is switched on after the begin has failed and not before.
  EXPECT_EQ(f.kit.setup->calls.back(), FakeSystemSetup::Call::guardApp(true));
  EXPECT_TRUE(f.model->helperSync().fallback);
  EXPECT_EQ(f.helperLines(), (std::vector<std::string>{
                                 "The helper isn't holding Ultra Hard mode (it didn't answer): Vossa locks itself"}));
  EXPECT_EQ(f.logs.records().back().level, LogLevel::error);

  for (int i = 0; i < 14; ++i) f.tick();
  EXPECT_EQ(f.count(Call::begin), 1) << "14 ticks send no begin";
  f.tick();
  EXPECT_EQ(f.count(Call::begin), 2) << "the 15th does";
  // The repeated begin is now the last call, so its failure doesn't ask for the guard a second
  // time.
  EXPECT_EQ(f.kit.setup->calls.back(), FakeSystemSetup::Call::helperBegin(hold.until, hold.started));
  EXPECT_EQ(f.helperLines().size(), 1u) << "the fallback was on already";
}

// Two missed heartbeats are tolerated and the third turns the guard on. The helper still counts as
// told, so heartbeats continue, and a single answered one is enough to take the guard off again.
TEST(AppModelHelper, SilentHeartbeatsTurnTheFallbackOnFromTheThird) {
  HelperFixture f;
  f.holding();
  f.kit.setup->helperAnswers = false;

  f.tick();
  f.tick();
  EXPECT_FALSE(f.model->helperSync().fallback);
  EXPECT_EQ(f.count(Call::guardOn), 0);
  f.tick();
  EXPECT_TRUE(f.model->helperSync().fallback);
  EXPECT_EQ(f.count(Call::guardOn), 1);
  f.tick();
  EXPECT_EQ(f.count(Call::heartbeat), 4);
  EXPECT_EQ(f.count(Call::begin), 0) << "still told: heartbeats, not begins";
  EXPECT_EQ(f.helperLines(), (std::vector<std::string>{
                                 "The helper isn't holding Ultra Hard mode (it stopped answering): Vossa locks itself"}))
      << "the fourth logs nothing";

  f.kit.setup->helperAnswers = true;
  f.kit.scripted->resetCounts();
  f.tick();
  EXPECT_FALSE(f.model->helperSync().fallback);
  EXPECT_EQ(f.count(Call::guardOff), 1);
  EXPECT_FALSE(f.kit.setup->appGuarded);
  // The second answered heartbeat shows that the line about holding again is logged on the change
  // and not on each answer.
  f.tick();
  auto lines = f.helperLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "The helper holds Ultra Hard mode again"), 1);
  EXPECT_EQ(f.logs.records().back().level, LogLevel::notice);
}

// Answering without holding differs from silence: the helper is reachable but has lost the hold,
// so the pass that learns this begins it again at once and no fallback is needed.
TEST(AppModelHelper, HeartbeatAnsweredNotHoldingBeginsWithinThePass) {
  HelperFixture f;
  UltraHardHold hold = f.holding();
  f.kit.setup->helperForgets();
  f.kit.setup->calls.clear();
  f.tick();
  // The whole list is compared, so a guard call or a second begin within the tick would fail here
  // as well.
  EXPECT_EQ(f.kit.setup->calls, (std::vector<FakeSystemSetup::Call>{
                                    FakeSystemSetup::Call::helperHeartbeat(),
                                    FakeSystemSetup::Call::helperBegin(hold.until, hold.started)}));
  EXPECT_EQ(f.model->helperSync().told, hold);
  EXPECT_FALSE(f.model->helperSync().fallback);
}

TEST(AppModelHelper, HoldThatMovesByTwoSecondsIsAskedForAgain) {
  struct Case {
    double moves;
    int begins;
  };
  for (bool refusedFirst : {false, true}) {
    for (Case c : std::vector<Case>{{1.5, 0}, {-1.5, 0}, {2.0, 1}}) {
      HelperFixture f;
      f.kit.setup->pretendHelper("on");
      // A refusal is an answer, so the same hold isn't asked for again in these few ticks, but the
      // fallback is on. A moved hold must be asked for whether the first was accepted or refused.
      f.kit.setup->helperAccepts = !refusedFirst;
      UltraHardHold hold = f.want();
      f.step();
      f.tick();
      f.tick();
      EXPECT_EQ(f.count(Call::begin), 1) << "refused: " << refusedFirst << "; a hold is asked for once";
      EXPECT_EQ(f.model->helperSync().fallback, refusedFirst);

      // Only the end moves. 1.5 s still matches the hold asked for before, while 2.0 s no longer
      // does and costs one more begin.
      f.want(hold.until + c.moves);
      f.step();
      f.tick();
      EXPECT_EQ(f.count(Call::begin), 1 + c.begins) << "refused: " << refusedFirst << ", moved by " << c.moves;
    }
  }
  HelperFixture f;
  f.kit.setup->pretendHelper("on");
  f.kit.setup->helperAccepts = false;
  f.want();
  f.step();
  EXPECT_EQ(f.helperLines(), (std::vector<std::string>{
                                 "The helper isn't holding Ultra Hard mode (it said no): Vossa locks itself"}));
  EXPECT_TRUE(f.kit.setup->appGuarded);
}

// Losing approval puts the sync back to its state at launch: nothing told, an end pending, no
// heartbeat. The app is guarded although the fallback flag is off, so that flag can't be read as
// whether the app is guarded.
TEST(AppModelHelper, HelperNeedingApprovalResetsTheSyncAndTheAppGuardsItself) {
  HelperFixture f;
  f.holding();
  ASSERT_TRUE(f.heartbeatArmed());
  f.kit.setup->setHelperState(HelperState::requiresApproval);
  f.step();

  const HelperSync& sync = f.model->helperSync();
  EXPECT_FALSE(sync.told);
  EXPECT_TRUE(sync.endPending);
  EXPECT_FALSE(sync.fallback);
  EXPECT_FALSE(f.heartbeatArmed());
  EXPECT_EQ(*f.model->helper, HelperState::requiresApproval);
  EXPECT_TRUE(f.kit.setup->appGuarded);
  EXPECT_FALSE(f.model->guardsItself());
  f.kit.exec.advance(10);
  EXPECT_EQ(f.count(Call::heartbeat), 0);
}

TEST(AppModelHelper, RequestsDuringAPassCauseExactlyOneMorePass) {
  HelperFixture f;
  f.kit.setup->pretendHelper("on");
  // The first end is answered with silence after one second, which keeps the pass open while the
  // next requests arrive.
  f.kit.scripted->script(Call::end, HelperReply::silent, 1.0);
  f.step();
  EXPECT_EQ(f.count(Call::end), 1);
  // Requests during an open pass are not queued one by one. They set `again`, so three of them
  // lead to a single extra pass.
  for (int i = 0; i < 3; ++i) f.step();
  EXPECT_EQ(f.count(Call::end), 1) << "one pass at a time";
  EXPECT_TRUE(f.model->helperSync().again);

  f.kit.exec.advance(1.0);
  EXPECT_EQ(f.count(Call::end), 2) << "the silent end is sent once more, in the extra pass";
  EXPECT_FALSE(f.model->helperSync().stepping);
  EXPECT_FALSE(f.model->helperSync().endPending);
  f.kit.exec.advance(10);
  EXPECT_EQ(f.count(Call::end), 2);
}

// The begin is sent, approval is lost and regained, and then the answer arrives. The reset has
// cleared what was told, but the answer still describes what the helper did, so it is applied.
TEST(AppModelHelper, AnswerInFlightIsAppliedAfterAReset) {
  HelperFixture f;
  f.kit.setup->pretendHelper("on");
  UltraHardHold hold = f.want();
  f.kit.scripted->script(Call::begin, HelperReply::holding, 1.0);
  f.step();
  f.kit.setup->setHelperState(HelperState::requiresApproval);
  f.step();
  f.kit.setup->setHelperState(HelperState::enabled);  // approved again before the answer
  f.kit.exec.advance(1.0);
  EXPECT_EQ(f.model->helperSync().told, hold);
  EXPECT_FALSE(f.model->helperSync().stepping) << "the old task no longer owns the flag";

  // The fake's own record is set to agree with the scripted answer. A heartbeat answered as not
  // holding would bring another begin and break the last count.
  f.kit.setup->helperHolding = FakeSystemSetup::HelperHold{hold.until, hold.started};
  f.step();
  f.tick();
  EXPECT_EQ(f.count(Call::heartbeat), 1) << "held: the heartbeat goes on";
  EXPECT_EQ(f.count(Call::begin), 1);
}

// The answer is outstanding when the model is destroyed. It still arrives on the executor, so its
// handler must not reach into the model, send a call or arm a timer.
TEST(AppModelHelper, AnswerAfterTheModelIsGoneDoesNothing) {
  HelperFixture f;
  f.kit.setup->pretendHelper("on");
  f.want();
  f.kit.scripted->script(Call::begin, HelperReply::holding, 1.0);
  f.step();
  f.model.reset();
  EXPECT_EQ(f.kit.scripted->pending(), 1);
  f.kit.exec.advance(10);
  EXPECT_EQ(f.count(Call::begin), 1);
  EXPECT_TRUE(f.kit.exec.armedTimers().empty());
}

TEST(AppModelHelper, TurningOffIsRefusedWhileAHoldIsWanted) {
  HelperFixture f;
  f.holding();
  f.kit.setup->calls.clear();
  // The optional tells "not answered yet" apart from an answer of false.
  std::optional<bool> answer;
  EXPECT_FALSE(f.model->canTurnHelperOff());
  f.model->turnHelperOff([&](bool removed) { answer = removed; });
  // The refusal arrives before the executor has run, unlike the removal below, which needs
  // runUntilIdle before its answer is there.
  EXPECT_EQ(answer, false);
  EXPECT_TRUE(f.kit.setup->calls.empty());
  EXPECT_TRUE(f.model->helperSync().told);

  f.wantNothing();
  f.model->turnHelperOff([&](bool removed) { answer = removed; });
  f.kit.exec.runUntilIdle();
  EXPECT_EQ(answer, true);
  // The uninstall comes first: no end is sent to the helper ahead of it.
  EXPECT_EQ(f.kit.setup->calls.front(), FakeSystemSetup::Call::uninstallHelper());
  EXPECT_EQ(*f.model->helper, HelperState::notRegistered);
  EXPECT_FALSE(f.heartbeatArmed());
}

TEST(AppModelHelper, SessionEndingIsToldOnlyToAHoldingHelper) {
  HelperFixture f;
  f.kit.setup->pretendHelper("on");
  f.step();
  f.model->sessionIsEnding();
  EXPECT_EQ(f.count(Call::sessionEnding), 0);
  // holding() resets the counts, so the one call counted below belongs to the second
  // sessionIsEnding.
  f.holding();
  f.model->sessionIsEnding();
  EXPECT_EQ(f.count(Call::sessionEnding), 1);
}

// Installing can leave the helper waiting for approval, and then the settings pane is opened. An
// approved helper skips the pane and gets its first pass, which sends the end due after launch.
TEST(AppModelHelper, SettingUpOpensLoginItemsWhenApprovalIsNeeded) {
  struct Case {
    bool approves;
    HelperState state;
    bool opensPane;
  };
  for (Case c : std::vector<Case>{{false, HelperState::requiresApproval, true}, {true, HelperState::enabled, false}}) {
    HelperFixture f;
    f.kit.setup->approvesHelperOnInstall = c.approves;
    std::optional<HelperState> answer;
    f.model->setUpHelper([&](HelperState s) { answer = s; });
    f.kit.exec.runUntilIdle();
    EXPECT_EQ(answer, c.state);
    EXPECT_EQ(*f.model->helper, c.state);
    EXPECT_EQ(f.model->checkHelper(), c.state);
    auto& calls = f.kit.setup->calls;
    bool opened = std::find(calls.begin(), calls.end(), FakeSystemSetup::Call::open(SystemSettingsPane::loginItems)) !=
                  calls.end();
    EXPECT_EQ(opened, c.opensPane);
    EXPECT_EQ(f.count(Call::end), c.approves ? 1 : 0) << "an enabled helper is stepped at once";
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
