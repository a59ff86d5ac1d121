// The setup and settings operations of the app model: the login item, notifications, the lock a
// commitment puts on the settings, the end of the first run, the hot keys' outcome and erasing all
// data.
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <gtest/gtest.h>

namespace vossa::appcore {
namespace {
namespace VOSSA_FILE {

using data::StoredKey;
using domain::ActiveSource;
using domain::Block;
using domain::Mode;
using domain::Strictness;
using modeltest::AppModelKit;
using modeltest::workBlock;

constexpr double hour = 3600;

// Only the state notCoveredYet counts as uncovered. A browser that still needs permission is left
// out, so of the four below just the first and the last remain, in the order the health lists
// them.
TEST(AppModelSetup, UncoveredBrowsersAreThoseNotCoveredYetInTheHealthsOrder) {
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  const auto& known = blocking::KnownBrowser::all();
  // The cases index up to known[3], so a shorter list of known browsers has to stop the test here
  // instead of reading past its end.
  ASSERT_GE(known.size(), 4u);
  using State = blocking::BrowserCoverage::State;
  // Starting from the model's present health leaves every field but the browsers as it was.
  blocking::BlockingHealth health = *model->health;
  health.browsers = {{known[0], State::notCoveredYet},
                     {known[1], State::covered},
                     {known[2], State::needsPermission},
                     {known[3], State::notCoveredYet}};
  kit.blocking->setHealth(health);

  EXPECT_EQ(model->uncoveredBrowsers(), (std::vector<blocking::KnownBrowser>{known[0], known[3]}));
}

// Turning the login item off is refused only while a firm Block runs. Turning it on goes through
// even then, and a gentle Block refuses neither.
TEST(AppModelSetup, TheLoginItemStaysWhileQuittingIsRefused) {
  struct Case {
    const char* what;
    std::optional<Mode> block;  // a Block running now
    bool on;
    std::vector<FakeSystemSetup::Call> setupCalls;
  };
  const Case cases[] = {
      {"off during a firm Block", Mode::firm, false, {}},
      {"off during a gentle Block", Mode::gentle, false, {FakeSystemSetup::Call::loginItem(false)}},
      {"off with nothing running", std::nullopt, false, {FakeSystemSetup::Call::loginItem(false)}},
      {"on during a firm Block", Mode::firm, true, {FakeSystemSetup::Call::loginItem(true)}},
  };
  for (const Case& c : cases) {
    AppModelKit kit;
    // The Block has to be in the store before the model starts. The clock then moves from 08:59:30
    // to 09:00:30, which puts the start inside the Block's hours.
    if (c.block) kit.store->save(workBlock(*c.block));
    kit.clocks->advance(60);
    auto model = kit.makeModel();
    model->start(false);
    // Starting makes calls of its own. They are dropped here because the checks below compare the
    // whole call lists.
    kit.setup->calls.clear();
    kit.blocking->calls.clear();
    int done = 0;

    model->setOpenAtLogin(c.on, [&] {
      // The health is asked again after the setup answered.
      EXPECT_EQ(kit.blocking->count("recheckHealth"), 1) << c.what;
      ++done;
    });

    // In the refused case the setup is not called at all, yet the health is still rechecked and
    // the completion still runs once, so a caller waiting for it is not left hanging.
    EXPECT_EQ(kit.setup->calls, c.setupCalls) << c.what;
    EXPECT_EQ(kit.blocking->calls, std::vector<std::string>{"recheckHealth"}) << c.what;
    EXPECT_EQ(done, 1) << c.what;
  }
}

TEST(AppModelSetup, NotificationPermissionFollowsTheNotifiersAnswer) {
  AppModelKit kit;
  kit.notifier->granted = NotificationPermission::notAsked;
  auto model = kit.makeModel();
  model->start(false);
  // Work queued by the start is run to its end first, so that no late answer can overwrite what
  // the steps below set.
  kit.exec.runUntilIdle();
  ASSERT_EQ(*model->notificationPermission, NotificationPermission::notAsked);

  std::optional<NotificationPermission> answer;
  model->askForNotifications([&](NotificationPermission p) { answer = p; });
  // Nothing here sets the permission to allowed: the kit's notifier grants it when asked. The
  // callback and the model's own value must agree.
  EXPECT_EQ(answer, NotificationPermission::allowed);
  EXPECT_EQ(*model->notificationPermission, NotificationPermission::allowed);

  // Turned off in the desktop's settings since: a re-check notices, without asking.
  kit.notifier->granted = NotificationPermission::denied;
  int rechecked = 0;
  model->recheckNotifications([&] { ++rechecked; });
  EXPECT_EQ(rechecked, 1);
  EXPECT_EQ(*model->notificationPermission, NotificationPermission::denied);
}

TEST(AppModelSetup, TheSettingsLockIsTheStrictestSourceThenTheLatestEnd) {
  // The kit's origin is 08:59:30, so 30 s later is nine o'clock sharp. The sources begin at 08:00
  // and end the given number of hours after nine: 1 gives 10:00, 0.5 gives 09:30.
  const Date nine = Date(AppModelKit::originSeconds + 30);
  auto source = [&](std::string name, Strictness strictness, double hoursAfterNine) {
    return ActiveSource(ActiveSource::Kind::block(UUID()), std::move(name),
                        DateInterval(nine - hour, nine + hoursAfterNine * hour), strictness, domain::SourceContent(),
                        std::nullopt, std::nullopt);
  };
  const ActiveSource gentle = source("Gentle", Strictness::gentle, 5);
  const ActiveSource ten = source("Ten", Strictness::firm, 1);
  const ActiveSource eleven = source("Eleven", Strictness::firm, 2);
  const ActiveSource elevenToo = source("Eleven too", Strictness::firm, 2);
  // Ends at 09:30, before both firm sources, so it can win on strictness alone. If the end were
  // compared first, "Eleven" would be the answer.
  const ActiveSource ultraNine = source("Ultra", Strictness::ultraHard, 0.5);
  struct Case {
    const char* what;
    std::vector<ActiveSource> sources;
    std::optional<std::string> lock;
  };
  const Case cases[] = {
      {"nothing", {}, std::nullopt},
      {"a gentle source alone", {gentle}, std::nullopt},
      {"firm to 10:00 and 11:00", {gentle, ten, eleven}, "Eleven"},
      {"firm to 11:00 and 10:00", {eleven, ten}, "Eleven"},
      {"equal ends: the first stays", {eleven, elevenToo}, "Eleven"},
      {"Ultra Hard ending first", {ten, eleven, ultraNine}, "Ultra"},
  };
  for (const Case& c : cases) {
    AppModelKit kit;
    auto model = kit.makeModel();
    // The model is not started. The plan is put in directly, so the lock depends on nothing but
    // the sources of the case and their order.
    AppModelTestAccess::setPlan(*model, domain::BlockPlan(c.sources, {}, {}, {}, std::nullopt, std::nullopt));
    std::optional<ActiveSource> lock = model->settingsLock();
    // Names are compared because the two sources that end at 11:00 differ in nothing else that the
    // case could tell apart by its rule.
    EXPECT_EQ(lock ? std::optional<std::string>(lock->name) : std::nullopt, c.lock) << c.what;
  }
}

// The second call finds the flag already set and does nothing more, so two calls give one save and
// one refresh callback. No saved checkpoint shows that no pass ran.
TEST(AppModelSetup, CompletingTheFirstRunSavesOnceWithoutAPass) {
  AppModelKit kit;
  auto model = kit.makeModel();
  model->start(false);
  kit.store->resetCounts();
  int refreshed = 0;
  // Attached after the start, so the count holds only the callbacks that completing the first run
  // causes.
  model->onRefresh = [&] { ++refreshed; };

  model->completeFirstRun();
  model->completeFirstRun();

  EXPECT_TRUE(model->settings->firstRunCompleted);
  EXPECT_EQ(kit.store->value(MacSettings::key())->firstRunCompleted, true);
  EXPECT_EQ(kit.store->saves("settings"), 1);
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(kit.store->saves("trustedCheckpoint"), 0);
}

// Listeners hear of a change in value, not of each report. An equal outcome is swallowed, while a
// different error code makes the value unequal even though both are failures.
TEST(AppModelSetup, TheSameHotKeyOutcomeTwiceNotifiesOnce) {
  AppModelKit kit;
  auto model = kit.makeModel();
  int notified = 0;
  Connection c = model->shortcutRegistrations.changed().connect([&](const ShortcutRegistrations&) { ++notified; });
  using Registration = blocking::GlobalHotKeys::Registration;
  const ShortcutRegistrations taken{Registration::registered(), Registration::takenByAnotherApp()};

  model->noteShortcutRegistrations(taken);
  model->noteShortcutRegistrations(taken);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(*model->shortcutRegistrations, taken);

  // A failure with another code is another outcome.
  model->noteShortcutRegistrations({Registration::failed(-9878), std::nullopt});
  model->noteShortcutRegistrations({Registration::failed(-9879), std::nullopt});
  // One for the taken key and one for each of the two failure codes.
  EXPECT_EQ(notified, 3);
}

// A started model with a Block, a list, a focus, a Focus filter, events, a used emergency exit and
// changed settings, an hour before or inside a Block of the given mode.
struct ResetFixture {
  // Declared before the model, so the model is destroyed first, while the kit it was made from
  // still exists.
  AppModelKit kit;
  Block block;
  domain::AppList list = modeltest::siteList("Quiet", {"video.example"});
  std::unique_ptr<AppModel> model;

  ResetFixture(Mode mode, double fromOrigin) : block(workBlock(mode)) {
    kit.store->save(block);
    kit.store->save(list);
    // One emergency exit was used an hour before the origin. The reset must not give it back.
    kit.secure->setEmergencyExitLedger(domain::EmergencyExitLedger{{kit.origin - hour}, kit.origin});
    // With 60 the model starts at 09:00:30, inside the Block's hours.
    kit.clocks->advance(fromOrigin);
    model = kit.makeModel();
    model->start(false);
    model->update([](MacSettings& s) { s.breatheBreak = true; });
    model->completeFirstRun();
    model->setFocusFilter({list.id}, Mode::gentle);
    model->startFocus(domain::FocusSetup(domain::FocusSession::Duration::short_, {list.id}, Mode::gentle, false, false));
    model->record(domain::ActivityEvent::stayedOff(domain::StayedOffSource::picker, kit.wall()));
    kit.exec.advance(60);
    // From here on the store counts only the saves that the test itself causes.
    kit.store->resetCounts();
  }
};

// The refusal has to come before the first deletion: the Block, the events and the settings stay
// in memory, the Block stays in the store, and none of the three values that a reset writes is
// saved.
TEST(AppModelSetup, NothingIsErasedWhileAFirmBlockRuns) {
  ResetFixture f(Mode::firm, 60);
  // The fixture's focus and Focus filter are gentle and lock nothing, so the lock can come only
  // from the firm Block.
  ASSERT_TRUE(f.model->settingsLock().has_value());

  EXPECT_FALSE(f.model->resetAllData());

  EXPECT_EQ(f.kit.store->loadBlocks().size(), 1u);
  EXPECT_EQ(f.model->blocks->size(), 1u);
  EXPECT_TRUE(f.model->settings->breatheBreak);
  EXPECT_FALSE(f.model->events->empty());
  EXPECT_EQ(f.kit.store->saves("settings") + f.kit.store->saves("firstUse") + f.kit.store->saves("trustedCheckpoint"),
            0);
}

TEST(AppModelSetup, ResettingEverythingKeepsTheMachinesRecord) {
  ResetFixture f(Mode::gentle, 60);
  ASSERT_FALSE(f.model->settingsLock().has_value()) << "a gentle Block does not lock";
  const std::optional<domain::FocusFilter> filter = *f.model->focusFilter;
  // Read before the clock moves on, so that a checkpoint saved by the reset a minute later must
  // carry a later time than this one.
  const Date checkpointBefore = f.kit.store->value(StoredKey<domain::TrustedCheckpoint>::trustedCheckpoint())->wall;
  f.kit.exec.advance(60);

  EXPECT_TRUE(f.model->resetAllData());

  EXPECT_TRUE(f.model->blocks->empty());
  EXPECT_TRUE(f.model->lists->empty());
  EXPECT_FALSE(f.model->focus->has_value());
  EXPECT_TRUE(f.model->events->empty());
  // The fixture's focus was short and used a list. The memory must be back to no lists and the
  // medium length, not hold that last choice.
  EXPECT_EQ(*f.model->focusMemory, domain::FocusMemory({}, domain::FocusSession::Duration::medium, true));
  EXPECT_EQ(*f.model->settings, MacSettings{});
  EXPECT_TRUE(f.kit.store->loadBlocks().empty());
  EXPECT_TRUE(f.kit.store->loadLists().empty());
  // Reading from the distant past covers the whole record, so no old event can hide behind a later
  // start date.
  EXPECT_TRUE(f.kit.store->events(Date::distantPast()).empty());
  EXPECT_EQ(f.kit.store->value(MacSettings::key()), MacSettings{});
  // The date of first use is not just removed but set anew, to the moment of the reset.
  EXPECT_EQ(f.kit.store->value(StoredKey<Date>("firstUse")), f.kit.wall());
  EXPECT_FALSE(f.kit.store->value(StoredKey<domain::FocusSession>::focus()).has_value());

  // Kept: the exits used this month, the Focus filter in memory, and the checkpoint saved again.
  EXPECT_EQ(f.model->emergencyExitsLeft(), 1);
  EXPECT_EQ(*f.model->focusFilter, filter);
  // The filter stays in the running model only. The store holds nothing under its key after the
  // reset.
  EXPECT_FALSE(f.kit.store->raw("focusFilter").has_value());
  const auto checkpoint = f.kit.store->value(StoredKey<domain::TrustedCheckpoint>::trustedCheckpoint());
  ASSERT_TRUE(checkpoint.has_value());
  EXPECT_GT(checkpoint->wall, checkpointBefore);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::appcore
