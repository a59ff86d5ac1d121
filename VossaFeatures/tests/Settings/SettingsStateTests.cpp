// The settings state over a model on Friday 14 March 2025, 16:00 in Berlin: the lock's lines, the
// lock enforced on writes, the status lines and the hot-key rules.
#include "Settings/SettingsKit.h"

#include <VossaFeatures/KeyText.h>
#include <VossaFeatures/Settings/FakeUpdates.h>
#include <VossaFeatures/Settings/SettingsState.h>

#include <VossaAppCore/MacSettings.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/GlobalHotKeys.h>
#include <VossaBlocking/HotKey.h>

#include <DomainModel/ActivityEvent.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using blocking::GlobalHotKeys;
using blocking::HotKey;
using domain::Mode;
using settingstest::daily;
using settingstest::SettingsKit;
using settingstest::testBlock;
using Shortcut = SettingsState::Shortcut;

// Blocks running now (from 15:00) until the given end.
domain::Block study(Mode mode = Mode::firm) {
  // Ends first of the three, at 20:25, so a line naming Study would show that the later end was
  // not preferred.
  return testBlock({.name = "Study", .websites = {"a.example"}, .schedule = daily({15, 0}, {20, 25}), .mode = mode});
}
domain::Block evening(Mode mode = Mode::firm) {
  // Has the latest end, 22:10. It wins among Firm Blocks, and loses to Sprint although Sprint ends
  // earlier.
  return testBlock({.name = "Evening", .websites = {"b.example"}, .schedule = daily({15, 0}, {22, 10}), .mode = mode});
}
domain::Block sprint() {
  // Strict through the ultraHard flag, with no mode given. Its end, 21:05, lies between the other
  // two, so it can be named neither for being the first to end nor for being the last.
  return testBlock(
      {.name = "Sprint", .websites = {"c.example"}, .schedule = daily({15, 0}, {21, 5}), .ultraHard = true});
}

// Strictness is compared first and the end time second. With Study and Evening both Firm, 22:10
// beats 20:25 and Evening is named; adding Sprint moves all three lines to Sprint and 21:05.
// Gentle Blocks lock nothing, so each line is then absent rather than empty. Sprint stands in the
// middle of its list, so the place in the list does not decide either.
TEST(SettingsState, TheLockNamesTheStrictestSourceAndTheLinesFollowIt) {
  const struct {
    const char* what;
    std::vector<domain::Block> blocks;
    std::optional<std::string> locked;
    std::optional<std::string> reset;
    std::optional<std::string> uncovered;  // with blocking uncovered browsers on
  } cases[] = {
      {"two firm Blocks: the later end",
       {study(), evening()},
       "Evening is Firm until 22:10. These settings are locked until then.",
       "Evening runs until 22:10. Reset waits until then.",
       "Evening is Firm until 22:10. You can turn this on, not off."},
      {"Ultra Hard beside them: the stricter",
       {study(), sprint(), evening()},
       "Sprint is in Ultra Hard mode until 21:05. These settings are locked until then.",
       "Sprint runs until 21:05. Reset waits until then.",
       "Sprint is Firm until 21:05. You can turn this on, not off."},
      {"gentle only", {study(Mode::gentle), evening(Mode::gentle)}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SettingsKit kit(c.blocks);
    const SettingsState state(*kit.model);
    EXPECT_EQ(state.lockedLine(), c.locked) << c.what;
    EXPECT_EQ(state.resetLockedLine(), c.reset) << c.what;
    // The switch is still off here. Turning it on is allowed under the lock, so there is nothing
    // to explain yet.
    EXPECT_EQ(state.blockUncoveredLockedLine(), std::nullopt) << c.what << ": only with the switch on";
    kit.model->update([](appcore::MacSettings& s) { s.blockUncoveredBrowsers = true; });
    // The same state object answers differently after the update, so the lines are worked out from
    // the model when asked and not kept from construction.
    EXPECT_EQ(state.blockUncoveredLockedLine(), c.uncovered) << c.what;
  }
}

TEST(SettingsState, UnderTheLockBindingsKeepEverySettingThatWouldLoosenIt) {
  SettingsKit locked({study()});
  const SettingsState state(*locked.model);
  // The rest of the test means nothing without a lock, so it stops here if the Firm Block does not
  // produce one.
  ASSERT_TRUE(locked.model->settingsLock());
  // Building the kit may already have saved settings, so the count is taken now and compared with
  // itself later.
  const int saves = locked.kit.store->saves("settings");

  // Three writes that would loosen the lock or leave things as they are: hiding off, a gentle mode
  // for new Blocks, and uncovered browsers off, which is already its value. A refused write is
  // dropped silently; the caller learns of it by reading the value back.
  state.binding(&appcore::MacSettings::hideOnStayOff).set(false);
  state.binding(&appcore::MacSettings::newBlockMode).set(Mode::gentle);
  state.binding(&appcore::MacSettings::blockUncoveredBrowsers).set(false);
  EXPECT_EQ(locked.kit.store->saves("settings"), saves) << "nothing stored";
  EXPECT_TRUE(locked.model->settings->hideOnStayOff);
  EXPECT_EQ(locked.model->settings->newBlockMode, Mode::firm);

  // Blocking uncovered browsers is stricter: it is taken, and then kept.
  const auto uncovered = state.binding(&appcore::MacSettings::blockUncoveredBrowsers);
  // The direction of the change decides. From false to true is stricter and goes through; from
  // true to false is refused by the very same binding a moment later. get() in between reads the
  // stored value.
  uncovered.set(true);
  EXPECT_TRUE(uncovered.get());
  uncovered.set(false);
  EXPECT_TRUE(locked.model->settings->blockUncoveredBrowsers);
  // Settings the lock does not cover are written as ever.
  state.binding(&appcore::MacSettings::showInMenuBar).set(false);
  EXPECT_FALSE(locked.model->settings->showInMenuBar);

  // Without a lock every write is stored.
  SettingsKit free({study(Mode::gentle)});
  // The Block is running here too, but it is gentle, so there is no lock.
  const SettingsState open(*free.model);
  open.binding(&appcore::MacSettings::hideOnStayOff).set(false);
  open.binding(&appcore::MacSettings::newBlockMode).set(Mode::gentle);
  // Turned on first, because off is where this setting starts: a single write of false could not
  // be told from a refused one.
  open.binding(&appcore::MacSettings::blockUncoveredBrowsers).set(true);
  open.binding(&appcore::MacSettings::blockUncoveredBrowsers).set(false);
  EXPECT_FALSE(free.model->settings->hideOnStayOff);
  EXPECT_EQ(free.model->settings->newBlockMode, Mode::gentle);
  EXPECT_FALSE(free.model->settings->blockUncoveredBrowsers);
}

TEST(SettingsState, ARefreshingBindingStoresAndThenRunsAPass) {
  SettingsKit kit;
  const SettingsState state(*kit.model);
  // A week with a stay-off has a recap to send.
  kit.model->record(domain::ActivityEvent::stayedOff(domain::StayedOffSource::picker, kit.now - 3600));
  // The pass reads the recorded event, one hour before the kit's time, and schedules the recap
  // that the next steps cancel.
  kit.model->refresh();
  // Without a scheduled recap the later check for its absence would pass for the wrong reason.
  ASSERT_TRUE(kit.model->scheduledNotifications().contains("recap"));
  // Stores the setting and runs the pass inside set(), which is why the recap is gone on the next
  // lines without a call to refresh().
  state.refreshingBinding(&appcore::MacSettings::notifyWeeklyRecap).set(false);
  EXPECT_FALSE(kit.model->settings->notifyWeeklyRecap);
  EXPECT_FALSE(kit.model->scheduledNotifications().contains("recap")) << "the recap is cancelled at once";
  // A plain binding stores and leaves the pass to the next tick.
  state.binding(&appcore::MacSettings::notifyWeeklyRecap).set(true);
  // The setting is on again, yet the recap is still missing, since no pass has run since the
  // write.
  EXPECT_FALSE(kit.model->scheduledNotifications().contains("recap"));
}

TEST(SettingsState, StatusLines) {
  SettingsKit kit;
  const SettingsState state(*kit.model);
  // Berlin is one hour ahead of UTC in mid-March, so 13:10Z reads as 14:10 on the kit's own day.
  // The February date falls on another day and is shown without a time.
  const Date today1410 = testsupport::isoDate("2025-03-14T13:10:00Z");
  const Date february28 = testsupport::isoDate("2025-02-28T10:00:00Z");
  const struct {
    std::optional<FakeUpdates> updates;
    const char* line;
  } updates[] = {
      {std::nullopt, "Updates are off in development builds"},
      {FakeUpdates(false, today1410), "Updates are off in development builds"},
      {FakeUpdates(true, std::nullopt), "Not checked yet"},
      {FakeUpdates(true, today1410), "Last checked today at 14:10"},
      {FakeUpdates(true, february28), "Last checked 28 February"},
  };
  // A missing updater is passed as a null pointer and reads like one that is switched off. In the
  // second row the switched-off updater has a last check, and the date is left out.
  for (const auto& c : updates) EXPECT_EQ(state.updateLine(c.updates ? &*c.updates : nullptr), c.line);
  EXPECT_EQ(state.weeklyRecapLine(), "Sundays at 18:00.");

  using State = blocking::BrowserCoverage::State;
  const auto browser = [](const char* name, State coverage) {
    return blocking::BrowserCoverage{blocking::KnownBrowser{std::string("id.") + name, name}, coverage};
  };
  // A copy of the model's health is changed and assigned whole, so everything but the browser list
  // stays as the kit set it up.
  blocking::BlockingHealth health = *kit.model->health;
  health.browsers = {browser("Chromium", State::covered), browser("Firefox", State::notCoveredYet),
                     browser("Brave", State::denied), browser("Zen", State::notCoveredYet)};
  AppModelTestAccess::assign(kit.model->health, health);
  // The total counts every browser in the list, also Brave, which was denied: 1 covered out of 4.
  EXPECT_EQ(state.browsersCoveredLine(), "1 of 4 browsers covered");
  // Names just the browsers not covered yet, in list order. Brave is missing because denied is a
  // state of its own.
  EXPECT_EQ(state.uncoveredNames(), "Firefox and Zen");

  health.browsers = {browser("Chromium", State::covered)};
  AppModelTestAccess::assign(kit.model->health, health);
  // With nobody to name the answer is no value, not an empty text, so a caller can leave the line
  // out.
  EXPECT_EQ(state.uncoveredNames(), std::nullopt);
}

TEST(SettingsState, AHotKeyTheOtherShortcutHoldsIsRefusedAndNothingStored) {
  SettingsKit kit;
  const SettingsState state(*kit.model);
  // The key is compared with the one stored for the other shortcut. The refusal comes back as
  // text, and both settings keep their keys.
  EXPECT_EQ(state.setShortcut(Shortcut::focus, HotKey::breatheNow()),
            "Ctrl+Alt+Super+B is already used by another app. Choose another, or it may not work everywhere.");
  EXPECT_EQ(kit.model->settings->focusShortcut, HotKey::focusNow());
  EXPECT_EQ(kit.model->settings->breatheShortcut, HotKey::breatheNow());
  // The glyph style writes the same refusal in the Mac form.
  EXPECT_EQ(SettingsState(*kit.model, KeyText::Style::glyphs).setShortcut(Shortcut::focus, HotKey::breatheNow()),
            "⌃⌥⌘B is already used by another app. Choose another, or it may not work everywhere.");

  // The same key code with other modifiers is another key.
  const HotKey controlCommandB(11, HotKey::controlKey | HotKey::commandKey);
  // Code 11 is the B of breatheNow(), but Option is missing from the modifiers, so the two keys
  // differ. No value returned means the key was accepted and stored.
  EXPECT_EQ(state.setShortcut(Shortcut::focus, controlCommandB), std::nullopt);
  EXPECT_EQ(kit.model->settings->focusShortcut, controlCommandB);
}

TEST(SettingsState, RegistrationOutcomesAndClearing) {
  SettingsKit kit;
  const SettingsState state(*kit.model);
  const struct {
    std::optional<GlobalHotKeys::Registration> outcome;
    std::optional<std::string> refusal;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {GlobalHotKeys::Registration::registered(), std::nullopt},
      {GlobalHotKeys::Registration::failed(-50), "Ctrl+Alt+Super+B couldn’t be set up. Choose another."},
      {GlobalHotKeys::Registration::takenByAnotherApp(),
       "Ctrl+Alt+Super+B is already used by another app. Choose another, or it may not work everywhere."},
      {GlobalHotKeys::Registration::takenBySystem(),
       "Ctrl+Alt+Super+B is a shortcut of your desktop. Choose another, or change it in Settings › Keyboard."},
  };
  for (const auto& c : cases) {
    // The first place belongs to the breathe shortcut and the second to focus. Focus is left
    // without an outcome, so it must not be reported as taken in any row.
    AppModelTestAccess::assign(kit.model->shortcutRegistrations, appcore::ShortcutRegistrations{c.outcome, std::nullopt});
    EXPECT_EQ(state.registrationRefusal(Shortcut::breathe), c.refusal);
    // Taken here means that there is a refusal to show, whatever its cause: a failed registration
    // counts as well. A missing outcome, when nothing has been reported, is no refusal.
    EXPECT_EQ(state.isTaken(Shortcut::breathe), c.refusal.has_value());
    EXPECT_FALSE(state.isTaken(Shortcut::focus));
  }

  // Clearing always succeeds, and a cleared key is never refused or taken.
  EXPECT_EQ(state.setShortcut(Shortcut::breathe, std::nullopt), std::nullopt);
  EXPECT_EQ(kit.model->settings->breatheShortcut, std::nullopt);
  // The loop ended with the outcome takenBySystem for this shortcut. Once the key is cleared there
  // is nothing left to refuse.
  EXPECT_EQ(state.registrationRefusal(Shortcut::breathe), std::nullopt);
  EXPECT_FALSE(state.isTaken(Shortcut::breathe));
  EXPECT_EQ(state.setShortcut(Shortcut::focus, std::nullopt), std::nullopt);
}

TEST(SettingsState, AStoredHotKeyNoKeyPressCouldMakeShowsAsNone) {
  // The settings are written to the environment's store in the kit's callback, so the odd keys
  // come in as stored data and do not pass through setShortcut().
  SettingsKit kit({}, [](appcore::AppEnvironment& env) {
    appcore::MacSettings stored;
    stored.breatheShortcut = HotKey(122, HotKey::commandKey);                   // F1: no name
    stored.focusShortcut = HotKey(3, HotKey::commandKey | HotKey::shiftKey | 1);  // a stray bit
    env.store->set(appcore::MacSettings::key(), stored);
  });
  const SettingsState state(*kit.model);
  // A stored key is checked when it is read. One that cannot be written as a shortcut is answered
  // with no value, so the field shows no key instead of half a name.
  EXPECT_EQ(state.hotKey(Shortcut::breathe), std::nullopt);
  EXPECT_EQ(state.hotKey(Shortcut::focus), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
