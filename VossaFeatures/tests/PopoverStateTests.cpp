// What the status item's popover shows, built from app models in Europe/Berlin with en_GB texts,
// around Wednesday 3 June 2026 (summer time, two hours ahead of UTC).
#include <VossaFeatures/PopoverState.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/Look.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/Strictness.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/UnlockGrant.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/Fatal.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/AppModelState.h>
#include <VossaAppCore/Clocks.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaData/StoredKey.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaDesign/IdentityTone.h>
#include <VossaDesign/NowLead.h>
#include <VossaFeatures/KeyText.h>

#include <support/Calendars.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using domain::AppRef;
using domain::TimeOfDay;
using Pane = appcore::Router::SettingsPane;
using Row = PopoverState::Row;
using Item = PopoverItem;

// The Berlin wall time on Wednesday 3 June 2026, or that many days on.
Date at(int hour, int minute, int second = 0, int days = 0) {
  const Calendar berlin = testsupport::zonedCalendar("Europe/Berlin");
  // 10:00 UTC is noon in Berlin, well away from midnight. The days are added first and the hour is
  // set afterwards, so at(9, 0, 0, -1) is 09:00 on Tuesday 2 June.
  const std::optional<Date> day = berlin.date(Calendar::Component::day, days, testsupport::isoDate("2026-06-03T10:00:00Z"));
  const std::optional<Date> date = day ? berlin.dateBySettingHour(hour, minute, second, *day) : std::nullopt;
  // Stops the run, since a wrong date would make the later comparisons meaningless.
  if (!date) fatal("PopoverStateTests: the calendar cannot place the time");
  return *date;
}

// An app model started at a wall date over stored Blocks, lists, events and focus session.
struct Kit {
  // The default event, yesterday at 09:00, makes this a model with some activity behind it. Tests
  // about the very first Block, or about empty numbers, must pass an empty list of events instead.
  Kit(Date wall, std::vector<domain::Block> blocks, std::vector<domain::AppList> lists = {},
      std::vector<domain::ActivityEvent> events = {domain::ActivityEvent::stayedOff(domain::StayedOffSource::picker, at(9, 0, 0, -1))},
      std::optional<domain::FocusSession> focus = std::nullopt) {
    kit.zone = "Europe/Berlin";
    // The clock starts at the given wall date and takes its progress from the executor, so time
    // stands still unless a test advances it. The lambda holds this Kit's address, so a Kit must
    // stay where it was built.
    kit.clocks = std::make_shared<appcore::PinnedClocks>(wall, 1.0, [this] { return kit.exec.now(); });
    // The store is filled before the model is made and started, so the model finds these records
    // as it would after an earlier run.
    for (const domain::Block& block : blocks) kit.store->save(block);
    for (const domain::AppList& list : lists) kit.store->save(list);
    for (const domain::ActivityEvent& event : events) kit.store->append(event);
    if (focus) kit.store->set(data::StoredKey<domain::FocusSession>::focus(), *focus);
    model = kit.makeModel();
    model->start(false);
  }

  // Grants as the operations would have left them, then a pass.
  void setGrants(std::vector<domain::UnlockGrant> grants) {
    // Assigned directly, without the checks of a real unlock; the refresh that follows lets the
    // model take the grants into account before state() is read.
    AppModelTestAccess::assign(model->grants, std::move(grants));
    model->refresh();
  }

  // Builds a new PopoverState on each call, from the model's present wall time. A value taken
  // earlier does not follow later changes, so tests call this again after changing the model.
  PopoverState state(KeyText::Style style = KeyText::Style::glyphs) const { return PopoverState(*model, model->now->wall, style); }

  // Must stay ahead of the model: members are destroyed in reverse order, so the model goes while
  // its store, clocks and executor are still there.
  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
};

// Gentle and daily unless a test says otherwise. The hours are Berlin wall time, like those of
// at().
domain::Block block(std::string name, int fromHour, int fromMinute, int toHour, int toMinute,
                    domain::Mode mode = domain::Mode::gentle, domain::WeekdaySet days = domain::Weekdays::everyDay()) {
  return domain::domaintest::testBlock({.name = std::move(name),
                                        .websites = {"news.example"},
                                        .schedule = domain::Schedule::range(std::move(days), TimeOfDay(fromHour, fromMinute),
                                                                            TimeOfDay(toHour, toMinute)),
                                        .mode = mode});
}

// app("Mailbox") has the identifier "com.example.Mailbox"; grants in the tests spell that out and
// must match it.
AppRef app(const std::string& name) { return AppRef{domain::AppID("com.example." + name), name}; }

domain::AppList list(std::string name, std::vector<AppRef> apps = {}) {
  return domain::domaintest::testList({.name = std::move(name), .apps = std::move(apps)});
}

// A medium session lasts 50 minutes: one begun at 19:55 ends at 20:45, which is 3000 seconds for
// the ring.
domain::FocusSession focus(Date start, std::vector<UUID> lists, domain::Mode mode, bool ultraHard) {
  return domain::FocusSession(UUID(), start, domain::FocusSession::Duration::medium, std::move(lists), mode, ultraHard,
                              std::nullopt);
}

// Drops titles and shortcuts so that the order of the rows can be compared by itself.
std::vector<Item> ids(const std::vector<Row>& rows) {
  std::vector<Item> out;
  for (const Row& row : rows) out.push_back(row.id);
  return out;
}

TEST(PopoverState, ARunningBlockShowsItsTimeItsShareAndAnOpenUnlock) {
  domain::Block study = block("Study", 19, 25, 20, 25);
  study.look = domain::Look{domain::IdentityColor::sky, domain::IdentitySymbol::moon};
  // The Block does not refer to this list. It is stored so that the unlocked app has a name,
  // "Mailbox", to show in place of its identifier.
  const domain::AppList mail = list("Mail", {app("Mailbox")});
  Kit kit(at(19, 55), {study, block("Gym", 21, 30, 22, 30)}, {mail});

  PopoverState::Now now = kit.state().now;
  EXPECT_EQ(now.lead, design::NowLead::block("moon", design::IdentityTone::sky));
  EXPECT_EQ(now.title, "Study");
  // A no-break space (U+00A0) stands between 30 and m, so the text has to be compared with that
  // character.
  EXPECT_EQ(now.detail, "until 20:25 · 30\u00A0m left");
  EXPECT_EQ(now.mode, "Gentle");
  ASSERT_TRUE(now.progress);
  // 19:25 to 20:25 is 60 minutes, and at 19:55 there are 30 behind: 30 / 60 = 0.5.
  EXPECT_DOUBLE_EQ(*now.progress, 0.5);
  EXPECT_EQ(now.unlock, std::nullopt);
  EXPECT_EQ(now.next, "Next: Gym at 21:30");
  EXPECT_EQ(now.sentence, "Study, Gentle, until 20:25, 30 minutes left");

  // Ten minutes from 19:47:30 end at 19:57:30. The title cuts that to 19:57, the countdown shows
  // the exact 2:30, and the spoken sentence rounds up to 3 minutes.
  kit.setGrants({domain::UnlockGrant(UUID(), domain::UnlockTarget::app(domain::AppID("com.example.Mailbox")), study.id,
                                     std::nullopt, at(19, 47, 30), domain::UnlockWindow::ten)});
  // Read again, because the earlier value is a copy from before the grant.
  now = kit.state().now;
  EXPECT_EQ(now.unlock, (PopoverState::Unlock{"Mailbox open until 19:57", "2:30 left"}));
  // While an unlock is open, its countdown takes the place of the progress share, and the sentence
  // speaks of the unlock instead of the Block's time left.
  EXPECT_EQ(now.progress, std::nullopt);
  EXPECT_EQ(now.sentence, "Study, Gentle, until 20:25, Mailbox open for 3 minutes more");
}

TEST(PopoverState, RowsFollowTheFocusAndTheUltraHardCommitment) {
  domain::Block guard = block("Guard", 19, 0, 21, 0, domain::Mode::firm);
  guard.ultraHard = true;
  const domain::AppList news = list("News", {app("Feed")});
  // Begun at 19:50, both sessions are five minutes old at 19:55. The gentle one carries the Ultra
  // Hard flag on purpose: the flag must have no effect without the firm mode.
  Kit firmFocus(at(19, 55), {}, {news}, {}, focus(at(19, 50), {news.id}, domain::Mode::firm, false));
  Kit gentleFocus(at(19, 55), {}, {news}, {}, focus(at(19, 50), {news.id}, domain::Mode::gentle, true));
  Kit ultraHard(at(19, 55), {guard});
  Kit quiet(at(19, 55), {});
  Kit unset(at(19, 55), {});
  // The settings are copied, changed and assigned as a whole, so the hot key is the one thing that
  // sets this model apart from the quiet one.
  appcore::MacSettings settings = *unset.model->settings;
  settings.focusShortcut.reset();
  AppModelTestAccess::assign(unset.model->settings, settings);

  const Row openVossa{Item::openVossa, "Open Vossa", "Ctrl+O"};
  const Row openSettings{Item::settings, "Settings…", "Ctrl+,"};
  const struct {
    const char* name;
    // A reference to one of the kits above, which have to outlive the table; a Kit owns its model
    // and cannot be copied.
    const Kit& kit;
    std::vector<Row> rows;
  } cases[] = {
      {"firm focus", firmFocus, {{Item::endFocusEarly, "End Focus early…", std::nullopt}, openVossa, openSettings}},
      {"gentle focus flagged Ultra Hard", gentleFocus, {{Item::endFocus, "End Focus", std::nullopt}, openVossa, openSettings}},
      {"Ultra Hard Block", ultraHard, {openVossa, openSettings}},
      {"nothing running", quiet, {{Item::focusNow, "Focus now…", "Ctrl+Alt+Super+F"}, openVossa, openSettings}},
      {"no focus hot key", unset, {{Item::focusNow, "Focus now…", std::nullopt}, openVossa, openSettings}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.kit.state(KeyText::Style::names).rows, c.rows);
  }

  // The Mac glyphs for the same rows.
  const std::vector<Row> glyphRows = quiet.state().rows;
  // Checked with ASSERT because the lines below index three rows.
  ASSERT_EQ(ids(glyphRows), (std::vector<Item>{Item::focusNow, Item::openVossa, Item::settings}));
  EXPECT_EQ(glyphRows[0].shortcut, "⌃⌥⌘F");
  EXPECT_EQ(glyphRows[1].shortcut, "⌘O");
  EXPECT_EQ(glyphRows[2].shortcut, "⌘,");
  // The Breathe now shortcut is a field of its own and is not among the rows, yet follows the same
  // key style.
  EXPECT_EQ(quiet.state().breatheShortcut, "⌃⌥⌘B");
  EXPECT_EQ(quiet.state(KeyText::Style::names).breatheShortcut, "Ctrl+Alt+Super+B");

  // A gentle session is never Ultra Hard; the firm Ultra Hard Block's note is its next line.
  const PopoverState::Now gentle = gentleFocus.state().now;
  EXPECT_EQ(gentle.mode, "Gentle");
  EXPECT_EQ(gentle.next, std::nullopt);
  EXPECT_EQ(ultraHard.state().now.mode, "Firm · Ultra Hard");
  // The note replaces the line about the next Block and names the end of the running one, 21:00.
  EXPECT_EQ(ultraHard.state().now.next, "Ultra Hard mode: nothing ends it early. Vossa keeps running until 21:00.");
}

TEST(PopoverState, AFocusNamesItsListsThatStillExistAndItsRingStaysWithinWhole) {
  const domain::AppList writing = list("Writing", {app("Editor")});
  const domain::AppList news = list("News", {app("Feed")});
  // The UUID between the two lists matches nothing stored; the detail must read "Writing, News"
  // with no gap in the middle.
  Kit kit(at(20, 33), {}, {writing, news}, {}, focus(at(19, 55), {writing.id, UUID(), news.id}, domain::Mode::firm, true));

  const PopoverState::Now now = kit.state().now;
  EXPECT_EQ(now.title, "Focus");
  EXPECT_EQ(now.detail, "Until 20:45 · 12 min left · Writing, News");
  EXPECT_EQ(now.mode, "Firm · Ultra Hard");
  EXPECT_EQ(now.next, "Ultra Hard mode: nothing ends it early. Vossa keeps running until 20:45.");
  ASSERT_TRUE(now.lead.as<design::NowLead::Focus>());
  // At 20:33 there are 12 minutes to 20:45: 720 of 3000 seconds, so 0.24 of the ring.
  EXPECT_DOUBLE_EQ(now.lead.as<design::NowLead::Focus>()->remaining, 720.0 / 3000);
  // Open Vossa and Settings remain. A firm Ultra Hard session offers no row for ending it.
  EXPECT_EQ(kit.state().rows.size(), 2U);

  // A wall clock set back before the session began: the whole ring, never more.
  const PopoverState setBack(*kit.model, at(19, 0));
  // From 19:00 to 20:45 is 105 minutes, which would be 2.1 times the 50-minute session; the share
  // has to be held at 1.
  ASSERT_TRUE(setBack.now.lead.as<design::NowLead::Focus>());
  EXPECT_EQ(setBack.now.lead.as<design::NowLead::Focus>()->remaining, 1.0);
}

TEST(PopoverState, TheNextBlockIsToldByItsDay) {
  // Seen from Wednesday 19:55: 21:30 is still ahead today, 00:10 has passed and comes again
  // tomorrow, and Saturday is three days off, so it goes by its weekday.
  const struct {
    domain::Block block;
    const char* detail;
  } cases[] = {
      {block("Gym", 21, 30, 22, 30), "Next: Gym at 21:30"},
      {block("Gym", 0, 10, 1, 0), "Next: Gym tomorrow at 00:10"},
      {block("Gym", 9, 0, 10, 0, domain::Mode::gentle, {domain::Weekday::saturday}), "Next: Gym on Saturday at 09:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    Kit kit(at(19, 55), {c.block});
    const PopoverState::Now now = kit.state().now;
    EXPECT_EQ(now.lead, design::NowLead::quiet("moon"));
    EXPECT_EQ(now.title, "Nothing running");
    EXPECT_EQ(now.detail, c.detail);
    EXPECT_EQ(now.mode, std::nullopt);
  }
}

TEST(PopoverState, TheFirstBlockNamesItsDistinctApps) {
  const domain::AppList work = list("Work", {app("Notes"), app("Mailbox"), app("Chat")});
  domain::Block first = block("Gym", 21, 30, 22, 30);
  // The second id belongs to no list and adds no apps.
  first.listIDs = {work.id, UUID()};
  // The same app under another spelling of its identifier is one app.
  first.extraApps = {AppRef{domain::AppID("COM.EXAMPLE.NOTES"), "Notes"}, app("Video")};

  // No stored events, so this Block counts as the first one. The third Kit argument holds the
  // lists, the fourth the events.
  Kit never(at(19, 55), {first}, {work}, {});
  const PopoverState::Now now = never.state().now;
  EXPECT_EQ(now.lead, design::NowLead::quiet("clock"));
  EXPECT_EQ(now.title, "Gym starts at 21:30");
  // Five references, four apps: Notes, Mailbox, Chat and Video, as identifiers are compared
  // without regard to case. Two are named and two are counted.
  EXPECT_EQ(now.detail, "Your first Block. Notes, Mailbox and 2 more.");
  // The sentence carries the title alone; the list of apps is left to the visible detail.
  EXPECT_EQ(now.sentence, now.title);

  // The same Block and list with the default event: one earlier activity is enough to end the
  // first-Block text.
  Kit used(at(19, 55), {first}, {work});
  EXPECT_EQ(used.state().now.title, "Nothing running");
}

// Several cases hold two problems at once to fix their order: a failure before accessibility, a
// notice before a browser, a browser before the login item.
TEST(PopoverState, TheFirstProblemWinsTheFix) {
  using State = blocking::BrowserCoverage::State;
  const blocking::BrowserCoverage waiting{{"com.example.browser", "Browser", blocking::KnownBrowser::Family::chromium},
                                          State::needsPermission};
  const blocking::BrowserCoverage denied{{"com.example.denied", "Denied", blocking::KnownBrowser::Family::chromium},
                                         State::denied};
  // From a family marked uncovered but in the covered state. It must not count as a problem, so it
  // can stand first in a case and be passed over.
  const blocking::BrowserCoverage unknown{{"org.nobody.knows", "Elsewhere", blocking::KnownBrowser::Family::uncovered},
                                          State::covered};
  const auto health = [](bool accessibility, std::optional<std::string> failure,
                         std::vector<blocking::BrowserCoverage> browsers, blocking::LoginItemState login) {
    return blocking::BlockingHealth{.accessibility = accessibility,
                                    .browsers = std::move(browsers),
                                    .loginItem = login,
                                    .failure = std::move(failure)};
  };
  using Login = blocking::LoginItemState;
  using Notice = appcore::SwitchedOffNotice;
  const struct {
    const char* name;
    blocking::BlockingHealth health;
    std::optional<Notice> notice;
    std::optional<PopoverState::Fix> fix;
  } cases[] = {
      {"failure over accessibility", health(false, "It stopped", {}, Login::enabled), std::nullopt,
       PopoverState::Fix{"Blocking is paused. It stopped", Pane::blocking}},
      {"accessibility", health(false, std::nullopt, {}, Login::enabled), std::nullopt,
       PopoverState::Fix{"Vossa can’t follow windows, so blocked apps get the room.", Pane::blocking}},
      {"closed notice over a browser", health(true, std::nullopt, {waiting}, Login::enabled), Notice::whileClosed,
       PopoverState::Fix{"Ultra Hard mode was switched off while Vossa was closed.", std::nullopt}},
      {"denied browser over the login item", health(true, std::nullopt, {unknown, denied, waiting}, Login::notRegistered),
       std::nullopt, PopoverState::Fix{"Denied needs permission. Websites in Denied aren’t blocked.", Pane::browsers}},
      {"login item alone", health(true, std::nullopt, {unknown}, Login::requiresApproval), std::nullopt,
       PopoverState::Fix{"Vossa won’t open when you log in, so Blocks pause after a restart.", Pane::general}},
      {"nothing", health(true, std::nullopt, {unknown}, Login::enabled), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fix::make works from the health and the notice alone, so these cases need no app model.
    EXPECT_EQ(PopoverState::Fix::make(c.health, c.notice), c.fix);
  }
}

TEST(PopoverState, NumbersShowOnceAnyCounterMoves) {
  // The empty fourth argument takes away the default event. With no activity the numbers are
  // absent, not a row of zeros.
  Kit quiet(at(19, 55), {}, {}, {});
  EXPECT_EQ(quiet.state().numbers, std::nullopt);
  const domain::UnlockGrant grant(UUID(), domain::UnlockTarget::website("news.example"), std::nullopt, std::nullopt,
                                  at(19, 0), domain::UnlockWindow::five);
  // One stored unlock brings the numbers out, and the counters that did not move then read 0.
  Kit unlocked(at(19, 55), {}, {}, {domain::ActivityEvent::unlock(grant)});
  ASSERT_TRUE(unlocked.state().numbers);
  EXPECT_EQ(unlocked.state().numbers->unlocks, 1);
  EXPECT_EQ(unlocked.state().numbers->breaths, 0);
  EXPECT_EQ(unlocked.state().breatheMinutes, 1);
}

TEST(PopoverState, InputTheModelNoLongerBacksStaysWithinTheRules) {
  // A thousand ids with no list behind them. The state has to pass over them and still find the
  // running Block.
  std::vector<UUID> gone(1000);
  domain::Block study = block("Study", 19, 25, 20, 25);
  const domain::AppList removed = list("Removed", {AppRef{domain::AppID("com.gone.App"), "Gone"}});
  study.listIDs = gone;
  study.listIDs.push_back(removed.id);
  domain::Block later = block("Gym", 21, 30, 22, 30);
  later.listIDs = gone;
  Kit kit(at(19, 55), {study, later}, {removed}, {});
  // Ten minutes from 19:50 end at 20:00, so the grant is still open at 19:55. The refresh inside
  // setGrants runs while the list still exists.
  kit.setGrants({domain::UnlockGrant(UUID(), domain::UnlockTarget::app(domain::AppID("com.gone.App")), study.id,
                                     std::nullopt, at(19, 50), domain::UnlockWindow::ten)});
  // The list of the unlocked app is removed before the next pass: no list names the app any
  // more, and the grant is named by its identifier.
  AppModelTestAccess::setLists(*kit.model, {});
  const PopoverState state = kit.state();
  ASSERT_TRUE(state.now.unlock);
  EXPECT_EQ(state.now.unlock->text, "com.gone.App open until 20:00");

  // Comparisons of order with NaN come out false, so this date is neither before nor after a
  // Block's start or end. The state has to fall back to nothing running, without a share of
  // progress.
  const PopoverState noNumber(*kit.model, Date(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(noNumber.now.title, "Nothing running");
  EXPECT_EQ(noNumber.now.progress, std::nullopt);

  // A first Block whose lists are all gone names no apps.
  Kit first(at(19, 0), {later}, {}, {});
  EXPECT_EQ(first.state().now.title, "Gym starts at 21:30");
}

// With nothing focused, a step down takes the first item and a step up the last. The ends hold
// without wrapping round. An item missing from the list, such as endFocus here, counts as nothing
// focused, and an empty list gives no item.
TEST(PopoverItemMove, StepsAndHoldsAtTheEnds) {
  const std::vector<Item> items{Item::breatheNow, Item::focusNow, Item::openVossa, Item::settings};
  const struct {
    std::optional<Item> from;
    int by;
    std::optional<Item> to;
  } cases[] = {
      {std::nullopt, 1, Item::breatheNow}, {std::nullopt, -1, Item::settings}, {Item::settings, 1, Item::settings},
      {Item::breatheNow, -1, Item::breatheNow}, {Item::endFocus, 1, Item::breatheNow}, {Item::focusNow, 1, Item::openVossa},
  };
  for (const auto& c : cases) EXPECT_EQ(move(c.from, c.by, items), c.to);
  EXPECT_EQ(move(Item::settings, 1, {}), std::nullopt);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
