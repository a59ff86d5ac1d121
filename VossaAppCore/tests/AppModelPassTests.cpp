// The reconcile pass and its two timers, on virtual time.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using data::StoredKey;
using domain::UnlockGrant;
using domain::UnlockWindow;
using modeltest::AppModelKit;

// A double, so multiples and sums with other seconds fit Date arithmetic, as in origin - 3 * day -
// 1.
constexpr double day = 86'400;

// Blocks example.com every day from 09:00 to 17:00 (the kit's clock starts at 08:59:30).
domain::Block workBlock() {
  return modeltest::testBlock({.name = "Work", .websites = {"example.com"}, .schedule = modeltest::daily(9, 17)});
}

// The end is not passed in; it follows from the start plus the window. Tests place an end by
// shifting the start: a five-minute grant started at origin - 290 ends at origin + 10.
UnlockGrant grant(Date start, UnlockWindow window) {
  return UnlockGrant(UUID(), domain::UnlockTarget::website("example.com"), std::nullopt, std::nullopt, start, window);
}

// Runs before the model is made, so that the first pass finds the grants. Resetting the counts
// afterwards keeps this seeding write out of the saves a test expects.
void storeGrants(AppModelKit& kit, std::vector<UnlockGrant> grants) {
  kit.store->set(StoredKey<std::vector<UnlockGrant>>::unlockGrants(), std::move(grants));
  kit.store->resetCounts();
}

TEST(AppModelPass, RepeatedPassesSaveTheCheckpointEachTimeButRefreshBlockingOnlyOnAChange) {
  AppModelKit kit;
  kit.store->save(workBlock());
  // Moves the clock before the model exists, so the very first pass already finds the Block
  // running and later passes have no change to see.
  kit.clocks->advance(60);  // 09:00:30: the Block runs
  auto model = kit.makeModel();
  // The shell's callback writes into the same list as the blocking fake, so one vector shows the
  // order of both.
  model->onRefresh = [&] { kit.blocking->calls.push_back("onRefresh"); };
  model->start(false);
  ASSERT_TRUE(model->plan->isBlocking());
  // Starting has already run a pass with its own save and calls. Both records are emptied so that
  // the two refreshes below are all that is counted.
  kit.store->resetCounts();
  kit.blocking->calls.clear();

  model->refresh();
  model->refresh();

  // One save for each pass, although neither pass changed the plan.
  EXPECT_EQ(kit.store->saves("trustedCheckpoint"), 2);
  EXPECT_EQ(kit.blocking->calls, (std::vector<std::string>{"onRefresh", "onRefresh"}))
      << "an equal plan does not refresh the blocking service; the shell comes last";
}

TEST(AppModelPass, FirstPlanRefreshesBlockingBeforeTheShell) {
  AppModelKit kit;
  kit.store->save(workBlock());
  kit.clocks->advance(60);
  auto model = kit.makeModel();
  model->onRefresh = [&] { kit.blocking->calls.push_back("onRefresh"); };
  model->start(false);
  // The order matters: the service receives the new plan, the shell hears of it next, and the
  // service is started last, when there is already a plan to enforce.
  EXPECT_EQ(kit.blocking->calls, (std::vector<std::string>{"refresh", "onRefresh", "start"}));
}

TEST(AppModelPass, GrantsThatAreNotLiveAreDroppedAndSaved) {
  AppModelKit kit;
  // One second in the future against exactly now: a grant counts as live from its start date on,
  // that instant included.
  UnlockGrant early = grant(kit.origin + 1, UnlockWindow::ten);
  UnlockGrant current = grant(kit.origin, UnlockWindow::ten);
  storeGrants(kit, {early, current});
  auto model = kit.makeModel();
  model->start(false);

  EXPECT_EQ(*model->grants, (std::vector<UnlockGrant>{current})) << "a grant that has not begun goes too";
  EXPECT_EQ(kit.store->value(StoredKey<std::vector<UnlockGrant>>::unlockGrants()),
            (std::vector<UnlockGrant>{current}));
  // Dropping a grant costs one write. The seeding write is not in this number because storeGrants
  // reset the counts.
  EXPECT_EQ(kit.store->saves("unlockGrants"), 1);

  // At the 540 s pass the end is exactly 60 s away, which is too far to arm the boundary timer.
  // The grant therefore stays until the heartbeat at 600 s, and half a second earlier it is still
  // there.
  kit.exec.advanceTo(599.5);
  EXPECT_EQ(model->grants->size(), 1u);
  EXPECT_EQ(kit.store->saves("unlockGrants"), 1) << "all live: nothing saved";
  kit.exec.advanceTo(600);  // the heartbeat's tenth firing
  EXPECT_TRUE(model->grants->empty()) << "gone at exactly ten minutes";
}

TEST(AppModelPass, FinishedFocusStaysADayAfterItsEnd) {
  AppModelKit kit;
  // Built just to measure how long a medium session lasts, so the test holds no copy of that
  // number.
  domain::FocusSession probe(UUID(), Date(0), domain::FocusSession::Duration::medium, {}, domain::Mode::firm, false,
                             std::nullopt);
  const double length = probe.end() - Date(0);
  // Starting one day and one session length before the origin puts the end at exactly origin -
  // 86,400 s, the last instant at which the session is still kept.
  domain::FocusSession session(UUID(), kit.origin - day - length, domain::FocusSession::Duration::medium, {},
                               domain::Mode::firm, false, std::nullopt);
  kit.store->set(StoredKey<domain::FocusSession>::focus(), session);
  auto model = kit.makeModel();
  model->start(false);
  EXPECT_EQ(*model->focus, session) << "ended exactly 86,400 s ago";
  EXPECT_TRUE(kit.store->raw("focus").has_value());

  // The age is now 86,401 s, one second past the limit, so the next pass must clear the session
  // from the model and from the store.
  kit.exec.advance(1);
  model->refresh();
  EXPECT_FALSE(model->focus->has_value());
  EXPECT_FALSE(kit.store->raw("focus").has_value());
}

TEST(AppModelPass, LedgerIsWrittenWhenTheWallDateMovesOnAndNotWhenItGoesBack) {
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  ASSERT_EQ(kit.secure->writes, 1) << "the first pass notices the launch date";

  // Sixty seconds bring one heartbeat, whose pass sees a later wall date than the one noted and
  // writes again. A new calendar day is not needed for this.
  kit.exec.advance(60);
  EXPECT_EQ(kit.secure->writes, 2);

  // The next pass runs at origin + 120 s - 1 day, which is earlier than the noted origin + 60 s.
  // Writing then would move the noted date backwards, so the count stays at 2.
  kit.clocks->moveWallClock(-day);
  kit.exec.advance(60);
  EXPECT_EQ(kit.secure->writes, 2);
}

TEST(AppModelPass, ExitsStoredInALockedKeyringAreTakenOnceItAnswers) {
  AppModelKit kit;
  // Two uses, one and two hours old, spend the whole allowance of two. Once the ledger is read,
  // the answer must be 0.
  const domain::EmergencyExitLedger stored{{kit.origin - 2 * 3600, kit.origin - 3600}, kit.origin - 3600};
  data::SecureStore& secure = *kit.secure;
  // Stored while the keyring still answers; the switch to unavailable has to come after this.
  secure.setEmergencyExitLedger(stored);
  kit.secure->unavailable = true;

  auto model = kit.makeModel();
  model->start(false);
  kit.exec.advance(60);
  EXPECT_EQ(model->emergencyExitsLeft(), 2) << "nothing is known yet";

  // No restart is needed: the pass of the next heartbeat asks the keyring again.
  kit.secure->unavailable = false;
  kit.exec.advance(60);
  EXPECT_EQ(model->emergencyExitsLeft(), 0);
  auto now = kit.secure->read<domain::EmergencyExitLedger>(data::SecureStore::emergencyExitLedgerAccount);
  ASSERT_TRUE(now.has_value());
  // The stored uses must come through. A ledger begun empty while the keyring was locked must not
  // replace them, or both exits would be given back.
  EXPECT_EQ(now->used, stored.used);
}

TEST(AppModelPass, EndedOccurrencesLeaveMemoryAfterThreeDaysButStayStoredUntilTheNextSave) {
  AppModelKit kit;
  const UUID block;
  // Its end is 259,200 s before the origin and the other's is 259,201 s before, so the pair stands
  // on either side of the limit. The age is counted from the end; this one began an hour earlier
  // still and is kept.
  const domain::EndedOccurrence kept{block, kit.origin - 3 * day - 3600, kit.origin - 3 * day};
  const domain::EndedOccurrence older{block, kit.origin - 4 * day, kit.origin - 3 * day - 1};
  kit.store->set(StoredKey<std::vector<domain::EndedOccurrence>>::endedOccurrences(),
                 std::vector<domain::EndedOccurrence>{kept, older});
  kit.store->resetCounts();

  auto model = kit.makeModel();
  model->start(false);

  EXPECT_EQ(*model->endedOccurrences, std::vector<domain::EndedOccurrence>{kept}) << "exactly 259,200 s old stays";
  // The pass trims what the model holds but writes nothing for it, so the store still has both
  // entries.
  EXPECT_EQ(kit.store->saves("endedOccurrences"), 0);
  EXPECT_EQ(kit.store->value(StoredKey<std::vector<domain::EndedOccurrence>>::endedOccurrences())->size(), 2u);
}

TEST(AppModelPass, EmergencyExitsLeftNeverGoesBelowZero) {
  struct Case {
    int used;
    int left;
  };
  // The allowance is two, less the uses, held at zero: three uses give 0 and not -1.
  for (const Case c : {Case{0, 2}, Case{1, 1}, Case{2, 0}, Case{3, 0}}) {
    AppModelKit kit;
    std::vector<Date> used;
    // Uses lie one, two and three hours back, newest first, so the first one falls on the same
    // date as the ledger's second value.
    for (int i = 0; i < c.used; ++i) used.push_back(kit.origin - 3600.0 * (i + 1));
    data::SecureStore& secure = *kit.secure;
    secure.setEmergencyExitLedger(domain::EmergencyExitLedger{used, kit.origin - 3600});
    auto model = kit.makeModel();
    model->start(false);
    EXPECT_EQ(model->emergencyExitsLeft(), c.left) << c.used << " used this month";
  }
}

TEST(AppModelPass, ListsByIDKeepsTheFirstOfTwoListsWithOneID) {
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  const UUID id;
  const domain::AppList first(id, "First", domain::Look{}, std::nullopt, {}, {}, {"a.example"}, Date(0));
  const domain::AppList second(id, "Second", domain::Look{}, std::nullopt, {}, {}, {"b.example"}, Date(0));
  // Places the two lists straight into the model, so that they can share an ID without going
  // through a save.
  AppModelTestAccess::setLists(*model, {first, second});

  const auto byID = model->listsByID();
  ASSERT_EQ(byID.size(), 1u);
  // An insert that overwrote would give "Second" here; the earlier list in the order has to win.
  EXPECT_EQ(byID.at(id).name, "First");
}

TEST(AppModelQuit, PrepareToQuitRunsOneLastPassThenStopsBlocking) {
  AppModelKit kit;
  kit.store->save(workBlock());
  auto model = kit.makeModel();
  model->start(false);
  // Moves the clock without running the executor's timers, so no heartbeat sees 09:00 pass. The
  // change is left for the pass inside prepareToQuit to find.
  kit.clocks->advance(60);  // the Block has begun since the last pass
  kit.blocking->calls.clear();
  kit.store->resetCounts();
  int changes = 0;
  Connection counting = model->changed.connect([&] { ++changes; });

  model->prepareToQuit();

  EXPECT_TRUE(model->plan->isBlocking()) << "the last pass saw the Block begin";
  EXPECT_EQ(kit.store->saves("trustedCheckpoint"), 1);
  // The last pass still hands the changed plan to the service before stopping it. No onRefresh
  // entry appears because this test sets no such callback.
  EXPECT_EQ(kit.blocking->calls, (std::vector<std::string>{"refresh", "stop"}));
  // A lower bound, since the test requires that observers hear of quitting but not how many times.
  EXPECT_GE(changes, 1);
}

// The boundary timer is armed for changes under a minute away, 0.05 s after them.
TEST(AppModelTimers, BoundaryTimerArmsOnlyInsideTheMinute) {
  struct Case {
    double grantEndsIn;
    std::optional<double> armedDelay;
  };
  // 59.9 s is inside the minute, so the timer is due at 59.9 + 0.05 = 59.95. At exactly 60 s
  // nothing is armed, because the heartbeat falls on that moment itself.
  for (const Case& c : {Case{59.9, 59.95}, Case{60, std::nullopt}}) {
    SCOPED_TRACE(c.grantEndsIn);
    AppModelKit kit;
    // A ten-minute grant begun at origin - 600 + 59.9 ends at origin + 59.9, which makes its end
    // the next change.
    storeGrants(kit, {grant(kit.origin - 600 + c.grantEndsIn, UnlockWindow::ten)});
    auto model = kit.makeModel();
    model->start(false);

    // With false the heartbeat is not in the result: the 60 s case expects an empty list while the
    // heartbeat is running.
    auto armed = modeltest::armedTimers(kit.exec, false);
    if (!c.armedDelay) {
      EXPECT_TRUE(armed.empty());
      continue;
    }
    ASSERT_EQ(armed.size(), 1u);
    EXPECT_NEAR(armed[0].due, *c.armedDelay, 1e-6);
    EXPECT_EQ(armed[0].tolerance, 0.05);
  }
}

TEST(AppModelTimers, BoundaryTimerFollowsTheNextChangeFromPassToPass) {
  AppModelKit kit;
  kit.store->save(workBlock());                                   // begins in 30 s
  storeGrants(kit, {grant(kit.origin - 290, UnlockWindow::five)});  // ends in 10 s
  auto model = kit.makeModel();
  model->start(false);

  auto armed = modeltest::armedTimers(kit.exec, false);
  ASSERT_EQ(armed.size(), 1u);
  // The nearer of the two changes is taken: the grant's end at 10 s, not the Block's start at 30
  // s, plus the 0.05 s margin.
  EXPECT_NEAR(armed[0].due, 10.05, 1e-6);

  kit.exec.advanceTo(armed[0].due);
  EXPECT_TRUE(model->grants->empty());
  armed = modeltest::armedTimers(kit.exec, false);
  ASSERT_EQ(armed.size(), 1u);
  // At 10.05 s the Block is 19.95 s away, and with the margin the new timer is 20.0 s ahead. The
  // pass that dropped the grant also armed this timer.
  EXPECT_NEAR(armed[0].due - kit.exec.now(), 20.0, 1e-6);

  EXPECT_FALSE(model->plan->isBlocking());
  kit.exec.advanceTo(armed[0].due);
  EXPECT_TRUE(model->plan->isBlocking());
}

TEST(AppModelTimers, PassWithNothingAheadCancelsTheEarlierTimer) {
  AppModelKit kit;
  storeGrants(kit, {grant(kit.origin - 570, UnlockWindow::ten)});  // ends in 30 s
  auto model = kit.makeModel();
  model->start(false);
  ASSERT_EQ(modeltest::armedTimers(kit.exec, false).size(), 1u);

  // Just the wall clock jumps, to 10 s past the grant's end, while the executor's time stands
  // still. The timer armed for the old end is therefore still pending when the pass runs.
  kit.clocks->moveWallClock(40);  // the grant is over by the wall clock
  model->refresh();
  // With no grant and no Block left there is no next change, and the pass must take the old timer
  // away rather than leave it to fire.
  EXPECT_TRUE(modeltest::armedTimers(kit.exec, false).empty());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

TEST(AppModelObservation, FieldsNotifyOnRealChangesAndTheModelOncePerPassOrAction) {
  modeltest::AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  int planChanges = 0, nowChanges = 0, eventChanges = 0, coarse = 0;
  auto c1 = model->plan.changed().connect([&](const domain::BlockPlan&) { ++planChanges; });
  auto c2 = model->now.changed().connect([&](const domain::Moment&) { ++nowChanges; });
  auto c3 = model->events.changed().connect([&](const std::vector<domain::ActivityEvent>&) { ++eventChanges; });
  auto c4 = model->changed.connect([&] { ++coarse; });

  // One second makes the moment differ while the plan stays equal, which separates the two kinds
  // of field notification.
  kit.clocks->advance(1);
  model->refresh();
  EXPECT_EQ(planChanges, 0) << "an equal plan wakes nobody";
  EXPECT_EQ(nowChanges, 1);
  EXPECT_EQ(coarse, 1);

  // Both events carry the same wall date, as no time passes between the calls, so they are equal
  // and still count as two appends.
  model->record(domain::ActivityEvent::ultraHardBypassed(kit.wall()));
  model->record(domain::ActivityEvent::ultraHardBypassed(kit.wall()));
  EXPECT_EQ(eventChanges, 2) << "an append always notifies, even of an equal event";
  // One for the pass and one for each of the two recorded events.
  EXPECT_EQ(coarse, 3);
}

TEST(AppModelObservation, AToastWithTheSameMessageIsShownAgain) {
  modeltest::AppModelKit kit;
  auto model = kit.makeModel();
  int shown = 0;
  auto c = model->toast.changed.connect([&](const std::optional<Toast>&) { ++shown; });
  Toast first("Saved");
  model->toast.set(first);
  model->toast.set(first);
  // The message is equal but the toast is a new one, and that counts as a change. Setting the very
  // same toast twice does not, so three calls show two toasts.
  model->toast.set(Toast("Saved"));
  EXPECT_EQ(shown, 2);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
