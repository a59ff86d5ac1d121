// The Today cards on a seeded model in Europe/London with en_GB texts: the now card's fields for
// every case and strictness and what its action does to the router, the window state and the
// model; its numbers (progress, focus share, unlock countdown); the day table's rows, hairlines,
// tag colours and spoken sentences; the time-went bars and times; and the help link, which opens
// only web pages.

#include <VossaFeatures/EndingSheet.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/Today/TodayCards.h>

#include "../support/SeededModel.h"

#include <ComponentTesting.h>
#include <support/InterfaceLanguage.h>

#include <DomainModel/EmergencyExit.h>
#include <DomainModel/UnlockGrant.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;
namespace Today = copy::Copy::Today;
namespace ts = design::testing_support;
using appcore::Router;
using Effect = NowCardFields::Effect;
using Now = TodayContent::Now;
using Tag = TodayContent::DayRow::Tag;
using featuretest::SeededModel;

// The seeded model at 14:00 in London with a window whose environment holds the window state, and
// the now card in it.
struct Kit {
  // The environment entry stores the address of this Kit's own state, which is how a card in the
  // window reaches it. The entry is set here, before show() creates the first card.
  explicit Kit(appcore::Seed seed = appcore::Seed::running) : seeded(seed, "Europe/London", 14, 0) {
    window = ts::host();
    design::setEnvironmentEntry(window.get(), mainWindowState, &state);
    // A layout created with a widget as its parent becomes that widget's layout and is owned by
    // it. show() relies on this: without it window->layout() would be null.
    new QVBoxLayout(window.get());
  }

  appcore::AppModel& model() { return *seeded.model; }
  // Read anew on each call, so blocks() and focus() built after setWall() are placed relative to
  // the moved time, while values built earlier keep their dates.
  Date wall() { return model().now->wall; }
  // Moves the wall time and carries the trusted part of the moment over unchanged.
  void setWall(Date wall) { appcore::AppModelTestAccess::assign(model().now, domain::Moment{wall, model().now->trusted}); }
  // Starts from an empty ledger and replaces the model's, so calls don't add up: useExits(1)
  // followed by useExits(2) leaves two exits used, not three. The exits are dated at the current
  // wall time, so move the clock first if a test needs both.
  void useExits(int used) {
    domain::EmergencyExitLedger ledger;
    for (int i = 0; i < used; ++i) ledger.use(wall(), model().env().calendar());
    appcore::AppModelTestAccess::assign(model().ledger, ledger);
  }

  // Replaces the card in the window. Deleting the old one also takes it out of its parent and the
  // layout, and on the first call the pointer is null, which delete accepts. The returned
  // reference is valid until the next show().
  TodayNowCard& show(Now now) {
    delete card;
    card = new TodayNowCard(model(), router, std::move(now), window.get());
    window->layout()->addWidget(card);
    ts::lay(*window, 560);
    return *card;
  }
  // Presses the card's action as a click does.
  void press() {
    auto* button = card->findChild<QAbstractButton*>(QStringLiteral("today.now.action"));
    // A failed ASSERT returns from press() alone, and the calling test goes on to its own
    // expectations.
    ASSERT_NE(button, nullptr);
    // Asks whether the button would show if the card did, so it works whether or not the window is
    // on screen. This matters because the button can exist while hidden.
    ASSERT_TRUE(button->isVisibleTo(card));
    // click() does nothing on a disabled button, so the expectations after press() also need the
    // action to be enabled.
    button->click();
  }

  // Times are in seconds and relative to the current wall time. With the defaults at 14:00 the run
  // began at 13:50 (600 s ago) and lasts 3600 s, so it ends at 14:50, the time that the tests
  // below expect in their texts.
  Now::Blocks blocks(domain::Strictness strictness, double startedAgo = 600, double length = 3600) {
    return Now::Blocks{.names = {"Deep Work"},
                       .blockID = block,
                       .look = domain::Look{domain::IdentityColor::lavender, domain::IdentitySymbol::sun},
                       .strictness = strictness,
                       .start = wall() - startedAgo,
                       .until = wall() - startedAgo + length,
                       .unlock = std::nullopt};
  }
  // Began 1800 s ago, so at 14:00 the start is 13:30 and the long, 90-minute session ends at
  // 15:00. The session exists in this value alone and is not started in the model.
  Now::Focus focus(domain::Mode mode, bool ultraHard, std::vector<std::string> lists = {}) {
    return Now::Focus{domain::FocusSession(session, wall() - 1800, domain::FocusSession::Duration::long_, {}, mode,
                                           ultraHard, std::nullopt),
                      std::move(lists)};
  }

  SeededModel seeded;
  Router router;
  MainWindowState state;
  // Declared after the model, the router and the state, so it is destroyed before them. Its cards
  // are its children and hold references to those objects, so keep this order.
  std::unique_ptr<QWidget> window;
  // Not owned here: the window deletes it as its child, or show() does when it puts up the next
  // card.
  TodayNowCard* card = nullptr;
  // Kept for the Kit's lifetime so that a test can compare the identifier in an action or a sheet
  // with the one it passed in.
  UUID block = UUID();
  UUID session = UUID();
};

// ---- The now card

TEST(TodayNowCard, TheActionFollowsTheCaseAndTheStrictness) {
  using S = domain::Strictness;
  struct Case {
    const char* what;
    // A function and not a value, because the loop makes a new Kit for each case, and the
    // identifiers and times have to come from that Kit.
    std::function<Now(Kit&)> now;
    // One used exit still offers the emergency action and two offer none, so the allowance in
    // these cases is two.
    int exitsUsed;
    std::optional<std::string> label;
    std::optional<Effect> effect;
    // Which identifier the action must carry. A Block's action has the Block alone, a focus action
    // the session alone, and the actions for a new Block or a new focus have neither.
    bool blockPassed;
    bool focusPassed;
  };
  const std::vector<Case> cases{
      {"gentle Block", [](Kit& k) { return Now(k.blocks(S::gentle)); }, 0, Today::turnOff(), Effect::turnOff, true, false},
      {"firm Block", [](Kit& k) { return Now(k.blocks(S::firm)); }, 0, Today::endEarly(), Effect::endEarly, true, false},
      {"Ultra Hard Block, 1 exit", [](Kit& k) { return Now(k.blocks(S::ultraHard)); }, 1, Today::emergency(),
       Effect::emergencyExit, true, false},
      {"Ultra Hard Block, none", [](Kit& k) { return Now(k.blocks(S::ultraHard)); }, 2, std::nullopt, std::nullopt, false, false},
      {"gentle focus", [](Kit& k) { return Now(k.focus(domain::Mode::gentle, false)); }, 0, Today::endFocus(),
       Effect::endFocus, false, true},
      {"firm focus", [](Kit& k) { return Now(k.focus(domain::Mode::firm, false)); }, 0, Today::endEarly(),
       Effect::endEarly, false, true},
      {"Ultra Hard focus", [](Kit& k) { return Now(k.focus(domain::Mode::firm, true)); }, 0, Today::emergency(),
       Effect::emergencyExit, false, true},
      {"focus filter", [](Kit&) { return Now(Now::FocusFilterCase{"Work", {"Social"}, S::firm}); }, 0, std::nullopt,
       std::nullopt, false, false},
      {"no Blocks", [](Kit&) { return Now(Now::NoBlocks{}); }, 0, Today::newBlock(), Effect::newBlock, false, false},
      {"nothing this week", [](Kit&) { return Now(Now::NothingThisWeek{}); }, 0, Today::focusNow(), Effect::focusNow,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Kit k;
    k.useExits(c.exitsUsed);
    const NowCardFields f = nowCardFields(c.now(k), k.model());
    // Ends the test on a mismatch, so that the label and the effect can be dereferenced below
    // whenever there is an action.
    ASSERT_EQ(f.action.has_value(), c.label.has_value());
    if (!f.action) continue;
    EXPECT_EQ(f.action->label, *c.label);
    EXPECT_EQ(f.action->effect, *c.effect);
    EXPECT_EQ(f.action->block, c.blockPassed ? std::optional(k.block) : std::nullopt);
    EXPECT_EQ(f.action->focus, c.focusPassed ? std::optional(k.session) : std::nullopt);
  }
}

TEST(TodayNowCard, PressingTheActionReachesOnlyItsTarget) {
  using S = domain::Strictness;
  {
    SCOPED_TRACE("Turn off: the window state only");
    Kit k;
    // A gentle Block is not turned off by the press itself: it marks the Block in the window state
    // and leaves the router alone.
    k.show(k.blocks(S::gentle));
    k.press();
    EXPECT_EQ(*k.state.turningOff, k.block);
    EXPECT_EQ(*k.router.sheet, std::nullopt);
    EXPECT_EQ(*k.router.section, Router::Section::today);
  }
  {
    SCOPED_TRACE("End early and Emergency?: the ending sheet with the pair");
    Kit k;
    k.show(k.focus(domain::Mode::firm, false));
    k.press();
    // The pair is Block, then focus. Just one side is filled, here the session, and below for the
    // Ultra Hard Block the other.
    EXPECT_EQ(*k.router.sheet, Router::Sheet::endEarly(std::nullopt, k.session));
    // Clears the first result, so that the sheet found after the second press must come from that
    // press.
    k.router.sheet.set(std::nullopt);
    // Has to come before show(), which builds the card from the ledger. With one exit used the
    // button is there; with two used there would be none to press.
    k.useExits(1);
    k.show(k.blocks(S::ultraHard));
    k.press();
    EXPECT_EQ(*k.router.sheet, Router::Sheet::emergencyExit(k.block, std::nullopt));
    EXPECT_EQ(*k.state.turningOff, std::nullopt);
  }
  {
    SCOPED_TRACE("End Focus: the gentle focus stops at once, no sheet");
    Kit k;
    // This action works on the model itself, so it needs a focus that is really running, unlike
    // the made-up session of focus(). Taking the first list requires that the seed has at least
    // one.
    k.model().startFocus(domain::FocusSetup(domain::FocusSession::Duration::short_, {k.model().lists->front().id},
                                            domain::Mode::gentle, false, false));
    const std::optional<domain::FocusSession> running = k.model().runningFocus();
    ASSERT_TRUE(running.has_value());
    k.show(Now::Focus{*running, {}});
    k.press();
    // Checked right after the click with no wait, so the focus must end within the press.
    EXPECT_FALSE(k.model().runningFocus().has_value());
    EXPECT_EQ(*k.router.sheet, std::nullopt);
  }
  {
    SCOPED_TRACE("New Block: Blocks, then the sheet");
    Kit k;
    // The final values of the router cannot show which was set first, so the change signals write
    // down their order. Blocks must be the section before the sheet is asked for.
    std::vector<std::string> order;
    const Connection section = k.router.section.changed.connect([&](const Router::Section&) { order.push_back("section"); });
    const Connection sheet = k.router.sheet.changed.connect([&](const auto&) { order.push_back("sheet"); });
    k.show(Now::NoBlocks{});
    k.press();
    EXPECT_EQ(*k.router.section, Router::Section::blocks);
    EXPECT_EQ(*k.router.sheet, Router::Sheet::newBlock());
    EXPECT_EQ(order, (std::vector<std::string>{"section", "sheet"}));
  }
  {
    SCOPED_TRACE("Focus now: the focus sheet over Today");
    Kit k;
    k.show(Now::NothingThisWeek{});
    k.press();
    EXPECT_EQ(*k.router.sheet, Router::Sheet::focus());
    // The sheet opens without a change of section, in contrast to the new Block case above.
    EXPECT_EQ(*k.router.section, Router::Section::today);
  }
}

TEST(TodayNowCard, TheUltraHardNoteNamesTheRefillDayOnlyWhenNoExitIsLeft) {
  Kit k;
  // Built once and used with both ledgers, so a change in the note can come from the number of
  // used exits alone.
  const Now now = k.blocks(domain::Strictness::ultraHard);
  k.useExits(1);
  const std::string note = Today::ultraHardNote("14:50");
  EXPECT_EQ(nowCardFields(now, k.model()).note, note);
  k.useExits(2);
  EXPECT_EQ(nowCardFields(now, k.model()).note,
            note + " " + Today::noExitsLeft(emergencyExitsResetDay(k.model())));
  // The expected text above takes its day from emergencyExitsResetDay, so a wrong day could agree
  // with itself. The written-out date pins the result.
  EXPECT_NE(nowCardFields(now, k.model()).note->find("1 November"), std::string::npos);
  EXPECT_EQ(nowCardFields(k.blocks(domain::Strictness::firm), k.model()).note, std::nullopt);
}

TEST(TodayNowCard, ActiveForWhatBlocksNowOnly) {
  Kit k;
  // The focus filter counts as blocking although it offers no action, and a Block that is still an
  // hour away does not count.
  const std::vector<std::pair<Now, bool>> cases{{k.blocks(domain::Strictness::firm), true},
                                                {k.focus(domain::Mode::firm, false), true},
                                                {Now::FocusFilterCase{"Work", {}, domain::Strictness::gentle}, true},
                                                {Now::Next{"Deep Work", {}, k.wall() + 3600}, false},
                                                {Now::NoBlocks{}, false},
                                                {Now::NothingThisWeek{}, false}};
  for (const auto& [now, active] : cases) {
    TodayNowCard& card = k.show(now);
    EXPECT_EQ(card.fields().isActive, active) << card.fields().title;
    // The flag is checked twice: in the computed fields, and in the value that reached the design
    // card inside.
    EXPECT_EQ(card.card().value().isActive, active) << card.fields().title;
  }
}

TEST(TodayNowCard, TheBlocksNumbers) {
  Kit k;
  // 10 minutes into a 60-minute run; at its end; a run of no length.
  EXPECT_DOUBLE_EQ(*nowCardFields(k.blocks(domain::Strictness::gentle, 600, 3600), k.model()).progress, 50.0 / 60);
  // Progress is the share that is left, not the share done: 10 minutes into 60 it is 50/60, and at
  // the end it is 0.
  EXPECT_DOUBLE_EQ(*nowCardFields(k.blocks(domain::Strictness::gentle, 3600, 3600), k.model()).progress, 0);
  // With no length the share would be 0 divided by 0, which is not a number and equals nothing.
  // The result must be a plain 0.
  EXPECT_DOUBLE_EQ(*nowCardFields(k.blocks(domain::Strictness::gentle, 0, 0), k.model()).progress, 0);

  Now::Blocks two = k.blocks(domain::Strictness::firm);
  two.names = {"Deep Work", "Evening"};
  const NowCardFields f = nowCardFields(two, k.model());
  EXPECT_EQ(f.title, "Deep Work and Evening");
  // From 14:00 to the end at 14:50 leaves 50 minutes. Two names are joined in the title and do not
  // change this line.
  EXPECT_EQ(f.detail, Today::until("14:50", "50 m"));
  EXPECT_EQ(f.mode, Copy::Blocks::firm());
  EXPECT_EQ(f.lead, design::NowLead::block("sun.max", design::tone(domain::IdentityColor::lavender)));
}

TEST(TodayNowCard, TheUnlockLineCountsDownToZero) {
  Kit k;
  // Saved before the clock moves, because wall() gives the moved time afterwards and both steps
  // below count from here.
  const Date start = k.wall();  // 14:00:00
  Now::Blocks blocks = k.blocks(domain::Strictness::gentle);
  const domain::UnlockTarget target = domain::UnlockTarget::website("example.com");
  // Fifteen minutes from 14:00 end at 14:15.
  blocks.unlock = domain::UnlockGrant(UUID(), target, k.block, std::nullopt, start, domain::UnlockWindow::fifteen);
  k.setWall(start + 210);  // 14:03:30
  NowCardFields f = nowCardFields(blocks, k.model());
  ASSERT_TRUE(f.unlock.has_value());
  // 900 s were granted and 210 s have passed, which leaves 690 s, or 11:30.
  EXPECT_EQ(f.unlock->timeLeft, "11:30 left");
  EXPECT_EQ(f.unlock->text, k.model().name(target) + " open until 14:15");
  // 14:16:40, so 100 s after the unlock ended. The line stays and its count stops at zero instead
  // of going negative.
  k.setWall(start + 1000);
  EXPECT_EQ(nowCardFields(blocks, k.model()).unlock->timeLeft, "0:00 left");
}

TEST(TodayNowCard, TheFocusShareAndDetail) {
  Kit k;  // a long (90-minute) focus, 30 minutes in
  const NowCardFields bare = nowCardFields(k.focus(domain::Mode::firm, false), k.model());
  // The ring shows the share left: 60 of the 90 minutes.
  EXPECT_EQ(bare.lead, design::NowLead::focus(60.0 / 90));
  EXPECT_EQ(bare.detail, Today::focusUntil("15:00", "1 h", std::nullopt));
  EXPECT_EQ(bare.title, Today::focus());
  const NowCardFields listed = nowCardFields(k.focus(domain::Mode::firm, false, {"Social", "News"}), k.model());
  // The lists keep the order they were given in, with no sorting: Social comes before News.
  EXPECT_TRUE(listed.detail.ends_with("Social, News")) << listed.detail;
  EXPECT_EQ(listed.detail, Today::focusUntil("15:00", "1 h", "Social, News"));
}

// ---- The day table

TodayContent::DayRow day(std::string name, Tag tag) {
  // Rows share the same hours and tone, so they differ in name, tag and identifier. The hours come
  // twice, with a dash for the screen and with "to" for the spoken sentence.
  return TodayContent::DayRow{UUID(), std::move(name), design::IdentityTone::sage, "09:00 – 12:00",
                              "09:00 to 12:00", tag};
}

TEST(DayTable, RowsHairlinesTagsAndSentences) {
  ts::host();
  const std::vector<TodayContent::DayRow> three{day("Deep Work", Tag::now()), day("Evening", Tag::mode(domain::Strictness::ultraHard)),
                                                day("Morning", Tag::endedEarly())};
  // look() gives the texts, colours and counts without building a widget; the widget itself is
  // checked further down.
  const DayTable::Look look = DayTable::look(three);
  // Hairlines stand between rows, so there is one fewer than rows: 2 for three rows, and 0 for a
  // single one.
  EXPECT_EQ(look.hairlines, 2);
  EXPECT_EQ(look.rows[0].tag, Today::now());
  // The running Block's tag has the accent colour, while a tag that names a mode, as in the next
  // row, has the secondary text colour.
  EXPECT_EQ(look.rows[0].tagColor, design::Palette::accentText.name());
  EXPECT_EQ(look.rows[1].tag, Copy::Blocks::firmUltraHard());
  EXPECT_EQ(look.rows[1].tagColor, design::Palette::textSecondary.name());
  EXPECT_EQ(look.rows[2].tag, Today::endedEarly());
  EXPECT_EQ(look.rows[0].sentence, "Deep Work, 09:00 to 12:00, Now");
  EXPECT_EQ(DayTable::look({three.front()}).hairlines, 0);

  DayTable table(three);
  ts::lay(table, 360);
  EXPECT_EQ(table.rows().size(), 3U);
  EXPECT_EQ(table.hairlines().size(), 2U);
  for (QWidget* row : table.rows()) EXPECT_GE(row->height(), DayTable::rowHeight);
  EXPECT_EQ(design::accessibleElement(table.rows()[0])->label, QStringLiteral("Deep Work, 09:00 to 12:00, Now"));
  // Filling an existing table must replace its content: the two surplus rows and both hairlines
  // have to go.
  table.set({three.front()});
  ts::lay(table, 360);
  EXPECT_EQ(table.rows().size(), 1U);
  EXPECT_TRUE(table.hairlines().empty());
}

// ---- Where the time went

TEST(TimeWentCard, BarsIconsAndTimes) {
  Kit k;
  const domain::AppID unknown("org.example.nowhere");
  // The seconds sit on either side of a rounding edge: 3570 s is 59.5 minutes and rounds up to "1
  // h 0 m", 3569 s rounds down to "59 m". The last number is the bar's share, passed on as it is.
  const std::vector<TodayContent::AppRow> rows{{unknown, "Nowhere", 3570, 1}, {unknown, "Half", 3569, 0.5},
                                               {unknown, "None", 0, 0}};
  const TimeWentCard::Look look = TimeWentCard::look(k.model(), rows);
  ASSERT_EQ(look.rows.size(), 3U);
  EXPECT_EQ(look.rows[0].share, 1);
  EXPECT_EQ(look.rows[1].share, 0.5);
  EXPECT_EQ(look.rows[2].share, 0);
  EXPECT_EQ(look.rows[0].time, "1 h 0 m");
  EXPECT_EQ(look.rows[1].time, "59 m");
  // The identifier belongs to no installed app, so the icon must say so.
  EXPECT_TRUE(look.rows[0].icon.isNotInstalled());

  // Saving a picture does not create folders, so the folder has to exist first. mkpath also
  // succeeds if it is already there.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  for (const bool dark : {false, true}) {
    auto host = ts::host(dark);
    auto* card = new TimeWentCard(k.model(), rows, host.get());
    ts::lay(*card, 360);
    EXPECT_EQ(card->rows().size(), 3U);
    EXPECT_TRUE(ts::picture(*card, 2).save(dark ? "review/today-time-went-dark.png" : "review/today-time-went-light.png"));
  }
}

// ---- Screen time and its help link

TEST(ScreenTimeCard, LearnMoreOpensTheHelpPageOnlyAsAWebPage) {
  Kit k;
  // A cast to a reference throws std::bad_cast if the seeded setup is another type, so the test
  // cannot go on with a wrong one.
  auto& setup = dynamic_cast<appcore::FakeSystemSetup&>(*k.seeded.env.setup);
  const TodayContent content(k.model());
  auto host = ts::host();
  auto* card = new ScreenTimeCard(k.model(), content, host.get());
  ts::lay(*card, 360);
  // The setup may already hold calls from building the model and the card, so the click is
  // measured as exactly one more.
  const std::size_t before = setup.calls.size();
  card->learnMoreButton()->click();
  ASSERT_EQ(setup.calls.size(), before + 1);
  // get_if gives null if the last call is of another kind, such as opening a settings pane, and
  // the ASSERT stops before the address is read.
  const auto* opened = std::get_if<appcore::FakeSystemSetup::Call::OpenURL>(&setup.calls.back().value());
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->url.starts_with("https://")) << opened->url;
  EXPECT_TRUE(opened->url.ends_with("/mac#mac-faq")) << opened->url;
  // With the English texts the address has no language part; the German form is checked below.
  EXPECT_EQ(opened->url.find("/de/"), std::string::npos);
  EXPECT_EQ(*k.router.section, Router::Section::today);

  EXPECT_EQ(ScreenTimeCard::webPage("file:///"), std::nullopt);
  EXPECT_EQ(ScreenTimeCard::webPage("javascript:alert(1)"), std::nullopt);
  // The scheme alone is not enough: this one is https but names no host, so it is refused like the
  // file and script addresses above.
  EXPECT_EQ(ScreenTimeCard::webPage("https:///mac"), std::nullopt);
  // Plain http is accepted too, and the address comes back unchanged with its fragment.
  EXPECT_EQ(ScreenTimeCard::webPage("http://example.com/a#b"), "http://example.com/a#b");

  const ScreenTimeCard::Look look = ScreenTimeCard::look(content);
  EXPECT_EQ(look.value, copy::Format::screenTime(content.screenTime));
  EXPECT_EQ(look.line, content.screenTimeLine);
}

// The DISABLED_ prefix makes GoogleTest skip this in an ordinary run, where the texts are English
// and it would fail. The test below runs it under German.
TEST(ScreenTimeCardInGerman, DISABLED_theHelpPageHasTheLanguagePrefix) {
  EXPECT_TRUE(ScreenTimeCard::helpPage().ends_with("/de/mac#mac-faq")) << ScreenTimeCard::helpPage();
  EXPECT_TRUE(ScreenTimeCard::webPage(ScreenTimeCard::helpPage()).has_value());
}

TEST(ScreenTimeCard, TheHelpPageFollowsTheInterfaceLanguage) {
  // The filter selects the German suite by its name, so renaming that suite means changing this
  // text as well, or it would match no test.
  EXPECT_TRUE(testsupport::passInLanguage("de", "ScreenTimeCardInGerman.*"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
