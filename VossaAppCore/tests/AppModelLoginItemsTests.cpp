// The login-items watch on virtual time: what a switch in the login items sets off during an Ultra
// Hard hold, once per hold, and the launch check on the record the previous run left.
#include "KeepAliveFixture.h"

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using blocking::LoginItemState;
using keepalivetest::day;
using keepalivetest::hour;
using keepalivetest::KeepAliveKit;
using modeltest::ScriptedSetup;
using shared::KeepAliveState;

// The notice goes out and is cancelled under this id, and the tests count and compare by it, so it
// has to match the model's string exactly.
constexpr std::string_view switchedOffID = "loginItems.switchedOff";

// The 3 s watch is armed.
bool watchArmed(const ManualExecutor& exec) {
  for (const auto& t : exec.armedTimers()) {
    // A timer is recognised by its interval and tolerance together, as no name is compared; a
    // second timer with the same pair would be taken for the watch.
    if (t.interval == 3.0 && t.tolerance == 0.5) return true;
  }
  return false;
}

// An Ultra Hard Block runs (09:00 to 17:00, the clock at 09:00:30) and the health reports the agent
// registered, so no registration task mixes into what a switch sets off.
struct HoldFixture {
  // Declared before the model so that it is destroyed after it: the model runs on this kit's
  // executor and fakes.
  KeepAliveKit k;
  std::unique_ptr<AppModel> model;

  // The hook runs after the block is stored and before the model exists, so what it sets is what
  // the model's first look at the login items finds.
  explicit HoldFixture(std::function<void(FakeSystemSetup&)> before = nullptr) {
    k.storeRunningBlock(true);
    k.agentRegistered(true);
    if (before) before(*k.kit.setup);
    model = k.kit.makeModel();
    model->start(false);
    k.kit.exec.runUntilIdle();
    // Starting the model may already call the blocking fake. Dropping those calls lets rechecks()
    // count from zero, so a test sees just what its own switch set off.
    k.kit.blocking->calls.clear();
  }
  int rechecks() const { return k.kit.blocking->count("recheckHealth"); }
  int bypasses() const { return KeepAliveKit::bypassEvents(*model); }
  int notices() const { return k.sent(switchedOffID); }
};

TEST(AppModelLoginItems, ASwitchOffDuringAHoldIsNotedAndAnnouncedOncePerHold) {
  HoldFixture f;
  EXPECT_TRUE(watchArmed(f.k.kit.exec));
  EXPECT_EQ(f.model->switchWatch().last, BackgroundItems::allowed);

  // Kept to tell a rewritten record from an untouched one: a different inode afterwards means that
  // the file was replaced.
  const ino_t written = KeepAliveKit::inode();
  f.k.kit.setup->switchVossaOffInLoginItems();
  // One full interval of virtual time, so the armed watch fires by itself and the test calls no
  // look by hand.
  f.k.kit.exec.advance(3);  // the watch looks
  EXPECT_EQ(*f.model->switchedOff, SwitchedOffNotice::whileRunning);
  EXPECT_EQ(f.bypasses(), 1);
  EXPECT_EQ(f.k.kit.store->saves("ultraHardBypassNoted"), 1);
  ASSERT_EQ(f.notices(), 1);
  // The whole notification is compared, text included. The empty last field is the delivery time:
  // this notice is not planned for a later moment as the one-minute warning is.
  EXPECT_EQ(
      f.k.kit.notifier->sent().back(),
      (VossaNotification{std::string(switchedOffID), "Vossa’s background service was switched off",
                         "Work stays in Ultra Hard mode while Vossa runs. You can switch the service back on in a "
                         "terminal.",
                         std::nullopt}));
  EXPECT_EQ(f.k.kit.store->saves("loginItemsSwitchNotified"), 1);
  ASSERT_TRUE(KeepAliveKit::written());
  EXPECT_TRUE(KeepAliveKit::written()->bypassNoted) << "rewritten at once with the note";
  EXPECT_NE(KeepAliveKit::inode(), written);
  EXPECT_EQ(f.rechecks(), 1);

  // Switched back on.
  const int steps = f.k.kit.scripted->count(ScriptedSetup::Call::guardOn);
  f.k.kit.setup->switchVossaBackOnInLoginItems();
  f.k.kit.exec.advance(3);
  EXPECT_EQ(*f.model->switchedOff, std::nullopt);
  EXPECT_EQ(f.k.kit.notifier->cancelled(), std::vector<std::string>{std::string(switchedOffID)});
  // Compared with the count taken just before the switch, because the launch may have run such
  // steps already; the difference of one belongs to switching back on.
  EXPECT_EQ(f.k.kit.scripted->count(ScriptedSetup::Call::guardOn), steps + 1) << "the helper synchronisation steps";
  // The count runs on from the switch off: one health check for that, one for the return.
  EXPECT_EQ(f.rechecks(), 2);

  // The same switch again in this hold: the notice comes back, nothing else.
  f.k.kit.setup->switchVossaOffInLoginItems();
  f.k.kit.exec.advance(3);
  // The notice follows the present state, so it returns with the second switch. The bypass, the
  // notification and the saved note are held to one per hold, and their totals below still stand
  // at 1.
  EXPECT_EQ(*f.model->switchedOff, SwitchedOffNotice::whileRunning);
  EXPECT_EQ(f.bypasses(), 1);
  EXPECT_EQ(f.notices(), 1);
  EXPECT_EQ(f.k.kit.store->saves("ultraHardBypassNoted"), 1);
}

TEST(AppModelLoginItems, OnlyAChangeFromAllowedToSwitchedOffCounts) {
  using Setup = std::pair<LoginItemState, HelperState>;
  constexpr auto on = LoginItemState::enabled;
  constexpr auto waiting = LoginItemState::requiresApproval;
  constexpr auto none = LoginItemState::notRegistered;
  struct Case {
    const char* name;
    // Applied through the fixture's hook, so the look at launch sees it. The second pair is set on
    // the running model, and the step between the two is what a row tests.
    Setup first;
    Setup second;
    // Kept apart from the counted column because the two can differ: in the row that goes from
    // unknown to switched off the notice shows, yet nothing is counted, as no allowed state came
    // before it.
    std::optional<SwitchedOffNotice> notice;
    bool counted;  // a bypass, a notification and a health check
  };
  const std::vector<Case> cases = {
      {"the agent switched off",
       {on, HelperState::notRegistered},
       {waiting, HelperState::notRegistered},
       SwitchedOffNotice::whileRunning,
       true},
      {"the helper seen on, then switched off",
       {on, HelperState::enabled},
       {on, HelperState::requiresApproval},
       SwitchedOffNotice::whileRunning,
       true},
      {"a helper never seen on",
       {on, HelperState::requiresApproval},
       {on, HelperState::requiresApproval},
       std::nullopt,
       false},
      {"neither registered",
       {none, HelperState::notRegistered},
       {none, HelperState::notRegistered},
       std::nullopt,
       false},
      {"unknown, then switched off",
       {none, HelperState::notRegistered},
       {waiting, HelperState::notRegistered},
       SwitchedOffNotice::whileRunning,
       false},
      {"switched off at the first look, then unknown",
       {waiting, HelperState::notRegistered},
       {none, HelperState::notRegistered},
       std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    // A new fixture for each row starts a new hold, so the once-per-hold limit reached in one row
    // cannot hide a bypass in the next.
    HoldFixture f([&](FakeSystemSetup& setup) {
      setup.setKeepAliveAgentState(c.first.first);
      setup.setHelperState(c.first.second);
    });
    EXPECT_EQ(f.bypasses(), 0) << c.name << ": the first look only records";
    f.k.kit.setup->setKeepAliveAgentState(c.second.first);
    f.k.kit.setup->setHelperState(c.second.second);
    // Both states are set before this single look, so the model compares the first pair with the
    // second and sees no mixture of the two.
    f.model->lookAtLoginItems();

    EXPECT_EQ(*f.model->switchedOff, c.notice) << c.name;
    EXPECT_EQ(f.bypasses(), c.counted ? 1 : 0) << c.name;
    EXPECT_EQ(f.notices(), c.counted ? 1 : 0) << c.name;
    EXPECT_EQ(f.rechecks(), c.counted ? 1 : 0) << c.name;
    // Going from switched off to unknown, as in the last row, ends the notice but is not a return
    // to allowed, so even there nothing is cancelled.
    EXPECT_TRUE(f.k.kit.notifier->cancelled().empty()) << c.name;
  }
}

TEST(AppModelLoginItems, TheHelperCountsAsSwitchedOffOnlyAfterItWasSeenOn) {
  // The helper has to be on before the launch look; a helper first seen waiting for approval does
  // not count as switched off.
  HoldFixture f([](FakeSystemSetup& setup) { setup.pretendHelper("on"); });
  EXPECT_FALSE(f.model->helperSwitchedOff());
  f.k.kit.setup->switchVossaOffInLoginItems();
  f.k.kit.exec.advance(3);
  EXPECT_TRUE(f.model->helperSwitchedOff());

  f.model->turnBackOnInLoginItems();
  // Turning back on opens the login items pane as its last call to the system; the switch itself
  // stays with the user.
  EXPECT_EQ(f.k.kit.setup->calls.back(), FakeSystemSetup::Call::open(SystemSettingsPane::loginItems));
}

TEST(AppModelLoginItems, TheWatchStopsAndForgetsWithTheHold) {
  HoldFixture f([](FakeSystemSetup& setup) { setup.pretendHelper("on"); });
  f.k.kit.setup->switchVossaOffInLoginItems();
  f.k.kit.exec.advance(3);
  ASSERT_EQ(*f.model->switchedOff, SwitchedOffNotice::whileRunning);
  // Both assertions make sure there is something to forget; without them the checks below could
  // pass on a model that had recorded nothing.
  ASSERT_TRUE(f.model->switchWatch().helperWasOn);

  // An empty plan takes the hold away, and the look that follows must find nothing to guard.
  AppModelTestAccess::setPlan(*f.model, domain::BlockPlan::empty());
  f.model->lookAtLoginItems();
  EXPECT_FALSE(watchArmed(f.k.kit.exec));
  // With the last state gone, the first look of a later hold has nothing to compare with and
  // merely records.
  EXPECT_EQ(f.model->switchWatch().last, std::nullopt);
  EXPECT_FALSE(f.model->switchWatch().helperWasOn);
  EXPECT_EQ(*f.model->switchedOff, std::nullopt);
}

TEST(AppModelLoginItems, ReleasingTheBundleDuringAHoldIsABypassWrittenAtOnce) {
  HoldFixture f;
  // No time passes and the executor is not run before the checks, so the bypass and the record
  // must both be done within this call.
  f.k.kit.setup->releaseApp("/home/u/.local/share/Trash/files/Vossa.app");
  EXPECT_EQ(f.bypasses(), 1);
  ASSERT_TRUE(KeepAliveKit::written());
  EXPECT_TRUE(KeepAliveKit::written()->appReleased);
  EXPECT_TRUE(KeepAliveKit::written()->bypassNoted);
  EXPECT_EQ(KeepAliveKit::written()->appPath, "/home/u/.local/share/Trash/files/Vossa.app");

  // A second release to another path adds no event, because this hold has already noted its
  // bypass.
  f.k.kit.setup->releaseApp("/home/u/.local/share/Trash/files/Vossa 2.app");
  EXPECT_EQ(f.bypasses(), 1) << "once per hold";
}

// The record a run leaves when it is killed during an Ultra Hard commitment, 10 minutes ago.
KeepAliveState killedRun(Date now) {
  KeepAliveState state;
  state.pid = 4242;
  state.appPath = KeepAliveKit::bundle;
  state.commitmentUntil = now + day;
  state.ultraHard = true;
  // Old enough to count as a run that ended. The row that adds 500 s makes it now - 100, which is
  // too recent and gives no finding.
  state.updatedAt = now - 600;
  return state;
}

TEST(AppModelLoginItems, TheLaunchCheckNotesABypassWhileTheAppWasClosed) {
  struct Case {
    const char* name;
    std::function<void(KeepAliveState&)> change;
    bool relaunched;
    // Found and events are separate: a bypass the earlier run had already noted is still found and
    // shown, but must not be logged a second time.
    bool found;
    int events;
  };
  const std::vector<Case> cases = {
      {"killed during the commitment", nullptr, false, true, 1},
      {"the bypass already noted", [](KeepAliveState& s) { s.bypassNoted = true; }, false, true, 0},
      {"written 100 s ago", [](KeepAliveState& s) { s.updatedAt = s.updatedAt + 500; }, false, false, 0},
      {"written after the commitment ended", [](KeepAliveState& s) { s.commitmentUntil = s.updatedAt - 1; }, false,
       false, 0},
      {"relaunched by the agent", nullptr, true, false, 0},
      {"quit with permission", [](KeepAliveState& s) { s.clean = true; }, false, false, 0},
  };
  for (const Case& c : cases) {
    KeepAliveKit k;
    k.kit.setup->switchVossaOffInLoginItems();
    KeepAliveState previous = killedRun(k.kit.wall());
    // Rows without a change hold an empty function, and calling that would throw.
    if (c.change) c.change(previous);
    auto model = k.kit.makeModel();
    // Comes before start, so the finding is already there when the started model decides which
    // notice to show.
    model->noticeHowLastRunEnded(previous, c.relaunched);
    model->start(c.relaunched);

    EXPECT_EQ(model->switchWatch().foundAtLaunch.has_value(), c.found) << c.name;
    EXPECT_EQ(KeepAliveKit::bypassEvents(*model), c.events) << c.name;
    EXPECT_EQ(k.kit.store->saves("ultraHardBypassNoted"), c.events) << c.name;
    EXPECT_EQ(*model->switchedOff, c.found ? std::optional(SwitchedOffNotice::whileClosed) : std::nullopt) << c.name;
    EXPECT_FALSE(watchArmed(k.kit.exec)) << c.name << ": no hold, no watch";
    if (c.events == 1) {
      ASSERT_TRUE(KeepAliveKit::written());
      EXPECT_FALSE(KeepAliveKit::written()->bypassNoted) << "nothing holds now, so the record notes nothing";
    }
  }
}

TEST(AppModelLoginItems, AFindingAtLaunchLastsWhileSwitchedOffAndOnlyThatDay) {
  {
    KeepAliveKit k;
    k.kit.setup->switchVossaOffInLoginItems();
    auto model = k.kit.makeModel();
    model->noticeHowLastRunEnded(killedRun(k.kit.wall()), false);
    model->start(false);
    ASSERT_EQ(*model->switchedOff, SwitchedOffNotice::whileClosed);

    k.kit.setup->switchVossaBackOnInLoginItems();
    model->lookAtLoginItems();
    EXPECT_EQ(*model->switchedOff, std::nullopt);
    EXPECT_EQ(model->switchWatch().foundAtLaunch, std::nullopt) << "back on: forgotten";
  }
  {
    KeepAliveKit k;
    k.kit.setup->switchVossaOffInLoginItems();
    auto model = k.kit.makeModel();
    model->noticeHowLastRunEnded(killedRun(k.kit.wall()), false);
    model->start(false);
    // Only the wall clock moves, from 08:59:30 to 23:59:30. No hold means no watch timer, so the
    // look is made by hand.
    k.kit.clocks->moveWallClock(15 * hour);  // 23:59:30
    model->lookAtLoginItems();
    EXPECT_EQ(*model->switchedOff, SwitchedOffNotice::whileClosed);

    // Now 00:00:30. The finding is dropped about 15 hours after it was made, so the calendar day
    // decides and not a span of 24 hours.
    k.kit.clocks->moveWallClock(60);  // the next day
    model->lookAtLoginItems();
    EXPECT_EQ(model->switchWatch().foundAtLaunch, std::nullopt);
    EXPECT_EQ(*model->switchedOff, std::nullopt) << "still switched off, but not found today";
  }
}

TEST(AppModelLoginItems, TheLaunchCheckReadsTheSharedFileExceptInSeededRuns) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // the file's bytes; the killed run's record when empty text
    bool seeded;
    bool found;
  };
  const std::vector<Case> cases = {
      {"the killed run's record", "", false, true},
      {"no file", std::nullopt, false, false},
      {"a file that does not decode", R"({"pid": "x"})", false, false},
      {"a seeded run", "", true, false},
  };
  for (const Case& c : cases) {
    KeepAliveKit k;
    // Three ways to prepare the file: empty text writes a valid record, other text goes in as raw
    // bytes, and no value writes nothing. The row without a file needs the record of the row
    // before it to be gone.
    if (c.file && c.file->empty()) {
      ASSERT_TRUE(KeepAliveState::file().write(killedRun(k.kit.wall())).has_value());
    } else if (c.file) {
      // The result is truthy on failure here, the reverse of the write above, which holds a value
      // on success.
      ASSERT_FALSE(shared::shared_file::writeBytes(KeepAliveState::file().path(), *c.file));
    }
    AppEnvironment env = k.kit.environment();
    env.isSeeded = c.seeded;
    AppModel model(env, k.kit.exec);
    // This overload takes no record and fetches it from the shared file itself. The seeded row has
    // a valid record on disk, so the flag alone keeps it from being found.
    model.noticeHowLastRunEnded(false);
    EXPECT_EQ(model.switchWatch().foundAtLaunch.has_value(), c.found) << c.name;
    EXPECT_EQ(KeepAliveKit::bypassEvents(model), c.found ? 1 : 0) << c.name;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
