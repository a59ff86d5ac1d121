// Starting the app model: what it loads, what it leaves alone, what it registers and arms.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <VossaData/DatabaseStore.h>

#include <support/TempFolder.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using data::StoredKey;
using domain::ActivityEvent;
using modeltest::AppModelKit;

// Runs the app model's start against a kit whose store, clocks, blocking engine and executor the
// tests control. A test plants stored data first, then makes the model and calls start, because
// loading, pruning, registering with blocking and arming the heartbeat all happen there. Results
// are read from two sides: the model's observable values, and the kit's counts of saves, reads and
// calls. Deferred work runs when the kit's executor is run or advanced, so checks made before and
// after that step mean different things.
constexpr double daySeconds = 86'400;

// Keeps order and duplicates, so comparing with a list of dates also checks how many events there
// are and how they are sorted.
std::vector<Date> eventDates(const std::vector<ActivityEvent>& events) {
  std::vector<Date> out;
  for (const auto& e : events) out.push_back(e.date());
  return out;
}

TEST(AppModelStart, FreshStoreGivesTheStartingStateAndSavesOnlyTheFirstUse) {
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);

  EXPECT_FALSE(model->focus->has_value());
  EXPECT_TRUE(model->blocks->empty());
  EXPECT_TRUE(model->grants->empty());
  EXPECT_EQ(*model->settings, MacSettings{});
  EXPECT_EQ(*model->lastUnlockWindow, domain::UnlockWindow::ten);
  EXPECT_EQ(*model->focusMemory, domain::FocusMemory({}, domain::FocusSession::Duration::medium, true));
  EXPECT_TRUE(model->ledger->used.empty());
  EXPECT_EQ(model->emergencyExitsLeft(), 2);

  // The clock has not moved since the kit was made, so the stored date has to equal the origin
  // exactly.
  EXPECT_EQ(kit.store->value(StoredKey<Date>("firstUse")), kit.origin);
  EXPECT_EQ(kit.store->saves("firstUse"), 1);
  for (const char* key : {"settings", "focusMemory", "lastUnlockWindow", "unlockGrants", "focus"}) {
    EXPECT_EQ(kit.store->saves(key), 0) << key << " read with a default is not written back";
  }
  EXPECT_EQ(kit.store->saves("screenTime"), 1) << "the first recording of a run saves screen time";
  EXPECT_EQ(kit.blocking->policy(), model.get());
  EXPECT_EQ(kit.blocking->count("start"), 1);

  // Has to be checked before the executor runs: the answer arrives as deferred work, and after
  // runUntilIdle the value has already changed.
  EXPECT_EQ(*model->notificationPermission, NotificationPermission::notAsked) << "start does not wait for it";
  kit.exec.runUntilIdle();
  EXPECT_EQ(*model->notificationPermission, NotificationPermission::allowed);
}

TEST(AppModelStart, UndecodableSettingsGiveTheDefaultsAndStayStored) {
  AppModelKit kit;
  // Well-formed JSON, so it is the text value of the field that fails and not the parsing.
  const std::string broken = R"({"showInMenuBar":"yes"})";
  kit.store->plant("settings", broken);
  auto model = kit.makeModel();
  model->start(false);

  EXPECT_EQ(*model->settings, MacSettings{});
  // Compares the raw text, since a start that saved its defaults over the broken value would pass
  // the check above and still lose what the user had stored.
  EXPECT_EQ(kit.store->raw("settings"), broken);
}

TEST(AppModelStart, PrunesNinetyDaysAndLoadsThirtyFive) {
  AppModelKit kit;
  // One age on each side of both limits: 91 days is deleted, 40 days stays stored but is too old
  // to load, and 34 days is both stored and loaded.
  for (double age : {91 * daySeconds, 40 * daySeconds, 34 * daySeconds}) {
    kit.store->append(ActivityEvent::ultraHardBypassed(kit.origin - age));
  }
  auto model = kit.makeModel();
  model->start(false);

  // Reading from the distant past applies no age limit, so an event absent here was deleted and
  // not merely filtered out.
  EXPECT_EQ(eventDates(kit.store->events(Date::distantPast())),
            (std::vector<Date>{kit.origin - 40 * daySeconds, kit.origin - 34 * daySeconds}));
  EXPECT_EQ(eventDates(*model->events), (std::vector<Date>{kit.origin - 34 * daySeconds}));
}

TEST(AppModelStart, SecondStartLoadsNothingAndArmsNoSecondHeartbeat) {
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  model->start(false);

  EXPECT_EQ(kit.store->eventReads, 1);
  EXPECT_EQ(kit.blocking->count("start"), 1);
  auto beats = modeltest::armedTimers(kit.exec, true);
  // Stops the test on any other count, because the lines below index the first timer.
  ASSERT_EQ(beats.size(), 1u);
  EXPECT_EQ(beats[0].interval, 60);
  EXPECT_EQ(beats[0].tolerance, 5);
}

// The prune at start trusts the wall clock only while it agrees with the loaded checkpoint of the
// same boot: a clock set far ahead would otherwise delete real history.
TEST(AppModelStart, PruneIsSkippedWhileTheWallClockRunsFarAheadOfTheSameBoot) {
  struct Case {
    const char* name;
    const char* bootID;
    double wallAhead;
    bool pruned;
  };
  // The two same-boot cases lie on either side of the tolerated lead without fixing its exact
  // size; the last shows that a checkpoint from another boot does not hold the prune back.
  const Case cases[] = {
      {"same boot, two days ahead", "pinned", 2 * daySeconds, false},
      {"same boot, 23 hours ahead", "pinned", 23 * 3600, true},
      {"another boot, two days ahead", "earlier-boot", 2 * daySeconds, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppModelKit kit;
    // The checkpoint was taken at this boot's second 0, with the wall clock `wallAhead` behind today's.
    kit.store->set(StoredKey<domain::TrustedCheckpoint>::trustedCheckpoint(),
                   domain::TrustedCheckpoint{c.bootID, 0, domain::TrustedInstant{500}, kit.origin - c.wallAhead});
    // The only event in the store and one day past the 90-day limit, so an empty store afterwards
    // means that the prune ran.
    kit.store->append(ActivityEvent::ultraHardBypassed(kit.origin - 91 * daySeconds));
    auto model = kit.makeModel();
    model->start(false);

    EXPECT_EQ(kit.store->events(Date::distantPast()).empty(), c.pruned);
  }
}

TEST(AppModelStart, RelaunchFlagIsSetOnlyAfterTheFirstPass) {
  AppModelKit kit;
  auto model = kit.makeModel();
  std::vector<bool> seenInPass;
  // Set before start because the first pass runs inside it. The callback notes the flag as it
  // stands during the pass, and the single entry expected below also shows that start makes
  // exactly one pass.
  model->onRefresh = [&] { seenInPass.push_back(*model->relaunchedAfterQuit); };
  model->start(true);

  EXPECT_EQ(seenInPass, (std::vector<bool>{false}));
  EXPECT_TRUE(*model->relaunchedAfterQuit);
}

TEST(AppModelStart, HealthChangeUpdatesAndRefreshesTheShellWithoutAPassAndNotAfterDestruction) {
  AppModelKit kit;
  auto model = kit.makeModel();
  int shellRefreshes = 0;
  model->onRefresh = [&] { ++shellRefreshes; };
  model->start(false);
  // Start itself saves and refreshes, so both counts go back to zero to leave only what the health
  // change causes.
  kit.store->resetCounts();
  shellRefreshes = 0;

  blocking::BlockingHealth trusted;
  trusted.accessibility = true;
  kit.blocking->setHealth(trusted);
  EXPECT_EQ(*model->health, trusted);
  EXPECT_EQ(shellRefreshes, 1);
  EXPECT_EQ(kit.store->saves("trustedCheckpoint"), 0) << "no reconcile pass";

  model.reset();
  EXPECT_EQ(kit.blocking->policy(), nullptr);
  kit.blocking->setHealth(blocking::BlockingHealth::unknown());
  // Two heartbeat intervals of 60 seconds, enough for a timer that was still armed to fire and
  // save a checkpoint.
  kit.exec.advance(120);  // no heartbeat of the dead model runs either
  EXPECT_EQ(shellRefreshes, 1);
  EXPECT_EQ(kit.store->saves("trustedCheckpoint"), 0);
}

TEST(AppModelStart, StateComesBackFromTheSameDatabaseFile) {
  testsupport::TempFolder folder;
  const std::string url = folder / "Vossa.store";
  Date firstUse;
  domain::TrustedInstant trustedBefore;
  {
    // The inner scope ends the first model, kit and store before the same file is opened again, as
    // a real relaunch would. Only the two values declared outside are carried over for comparison.
    auto opened = data::DatabaseStore::open(url);
    ASSERT_TRUE(opened.has_value());
    AppModelKit kit(std::shared_ptr<data::VossaStore>(std::move(opened.value())));
    auto model = kit.makeModel();
    model->start(false);
    kit.exec.advance(120);
    // Recorded 120 seconds after the origin, which is the date the second model has to load.
    model->record(ActivityEvent::ultraHardBypassed(kit.wall()));
    firstUse = kit.origin;
    trustedBefore = model->now->trusted;
  }
  auto reopened = data::DatabaseStore::open(url);
  ASSERT_TRUE(reopened.has_value());
  AppModelKit kit(std::shared_ptr<data::VossaStore>(std::move(reopened.value())));
  // The new kit begins at the same origin again, so without this hour the second launch would come
  // before the event recorded at 120 seconds.
  kit.clocks->advance(3600);
  auto model = kit.makeModel();
  model->start(false);

  EXPECT_EQ(kit.store->value(StoredKey<Date>("firstUse")), firstUse);
  // The launch is an hour later than the stored date, and a start that wrote the first use again
  // would replace it with the wrong one.
  EXPECT_EQ(kit.store->saves("firstUse"), 0);
  EXPECT_EQ(eventDates(*model->events), (std::vector<Date>{firstUse + 120}));
  EXPECT_GT(model->now->trusted, trustedBefore) << "the trusted timeline goes on from the stored checkpoint";
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
