// The status item's popover view, offscreen, on app models in Europe/Berlin with en_GB texts at
// 19:55 on Wednesday 3 June 2026, with a router that records what it is asked; time is virtual.
#include <VossaFeatures/PopoverView.h>

#include <DomainModel/ActivityEvent.h>
#include <DomainModel/AppID.h>
#include <DomainModel/AppList.h>
#include <DomainModel/Block.h>
#include <DomainModel/BreathRecord.h>
#include <DomainModel/Breathing.h>
#include <DomainModel/FocusSession.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/UnlockGrant.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Calendar.h>
#include <Foundation/Fatal.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/AppModelState.h>
#include <VossaAppCore/Clocks.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaBlocking/BlockingHealth.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaData/StoredKey.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Numbers.h>
#include <VossaDesign/Popover.h>

#include <support/Calendars.h>
#include <support/ReviewPictures.h>

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using appcore::AppModelTestAccess;
using appcore::Router;
using Item = PopoverItem;

// The Berlin wall time on Wednesday 3 June 2026.
Date at(int hour, int minute, int second = 0) {
  // The anchor is noon in Berlin, so setting an hour keeps the date at 3 June.
  const Calendar berlin = testsupport::zonedCalendar("Europe/Berlin");
  const std::optional<Date> date =
      berlin.dateBySettingHour(hour, minute, second, testsupport::isoDate("2026-06-03T10:00:00Z"));
  if (!date) fatal("PopoverViewTests: the calendar cannot place the time");
  return *date;
}

// The one list every kit stores, which the focus sessions apply.
const domain::AppList& news() {
  // Static so that repeated calls give the same list with the same id. The sessions refer to
  // news().id and Kit stores news(); a new list per call would leave the sessions pointing at
  // nothing stored.
  static const domain::AppList list = appcore::modeltest::siteList("News", {"news.example"});
  return list;
}

// Begun five minutes before the kits' 19:55, so a kit that stores it starts with a running focus.
domain::FocusSession focus(domain::Mode mode) {
  return domain::FocusSession(UUID(), at(19, 50), domain::FocusSession::Duration::medium, {news().id}, mode, false,
                              std::nullopt);
}

// The seconds are given apart from the chosen length of three, so a test can set the time breathed
// freely; the minutes shown come from the seconds.
domain::ActivityEvent breathed(double seconds) {
  return domain::ActivityEvent::breath(
      domain::BreathRecord(UUID(), {domain::BreathStyle::calm, domain::BreathLength::three},
                           domain::BreathEntry::breathe, at(19, 0), seconds, true, std::nullopt));
}

// A model at 19:55 over stored events and focus, the popover view over it, and what the router
// was asked.
struct Kit {
  // With the defaults, the model has no activity, no focus and no Blocks, and the screen reader
  // query is empty, so nobody is asked.
  explicit Kit(std::vector<domain::ActivityEvent> events = {},
               std::optional<domain::FocusSession> running = std::nullopt, ScreenReaderQuery screenReader = {},
               std::vector<domain::Block> blocks = {}) {
    kit.zone = "Europe/Berlin";
    // The lambda keeps this Kit's address, as do the router's callbacks below, so a Kit must not
    // be moved after it is built.
    kit.clocks = std::make_shared<appcore::PinnedClocks>(at(19, 55), 1.0, [this] { return kit.exec.now(); });
    for (const domain::ActivityEvent& event : events) kit.store->append(event);
    for (const domain::Block& block : blocks) kit.store->save(block);
    kit.store->save(news());
    if (running) kit.store->set(data::StoredKey<domain::FocusSession>::focus(), *running);
    model = kit.makeModel();
    model->start(false);
    // All is well unless a test breaks it.
    blocking::BlockingHealth health;
    // Set after start(), so it replaces whatever health the model had by then, and no fix line
    // shows by accident.
    health.accessibility = true;
    health.loginItem = blocking::LoginItemState::enabled;
    AppModelTestAccess::assign(model->health, health);
    router.openWindow = [this](const Router::Window& window) { opened.push_back(window); };
    // Counts the request and hides the view at once, as a real popup would go. The check is needed
    // because this is set before the view exists, and the Pictures test gives its views away.
    router.closePopover = [this] {
      ++closes;
      if (view) view->hide();
    };
    view = std::make_unique<PopoverView>(*model, router, std::move(screenReader));
    // Qt then treats the widget as shown, with visibility and show events, without putting a
    // window on the display.
    view->setAttribute(Qt::WA_DontShowOnScreen);
  }

  PopoverScreen& screen() const { return view->screen(); }
  // Pending events are handled before returning, so a test sees the view after its appearance has
  // run.
  void show() {
    view->show();
    QApplication::processEvents();
  }
  // One problem: a browser waiting for permission (the Browsers pane) or, with `switchedOff`,
  // the background service switched off while running (no pane: the login items fix it).
  void breakHealth(bool switchedOff) {
    if (switchedOff) {
      AppModelTestAccess::assign(model->switchedOff, appcore::SwitchedOffNotice::whileRunning);
    } else {
      blocking::BlockingHealth health = *model->health;
      health.browsers = {blocking::BrowserCoverage{
          {"com.example.browser", "Browser", blocking::KnownBrowser::Family::chromium},
          blocking::BrowserCoverage::State::needsPermission}};
      AppModelTestAccess::assign(model->health, health);
    }
    // The screen keeps the state it last built, so a change in the model needs this call;
    // otherwise it would show at the next tick of a visible popover.
    screen().rebuild();
  }
  // Turns the recorded calls into text such as "open(loginItems)", which a test can compare
  // directly.
  std::vector<std::string> setupCalls() const {
    std::vector<std::string> out;
    for (const auto& call : kit.setup->calls) out.push_back(call.description());
    return out;
  }

  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  Router router;
  std::vector<Router::Window> opened;
  int closes = 0;
  // Last, so it is destroyed first, while the model and router it was built on still exist.
  std::unique_ptr<PopoverView> view;
};

// A step of +1 is the down key and -1 the up key. The result is the item focused after the last
// step.
std::optional<Item> afterKeys(PopoverScreen& screen, const std::vector<int>& steps) {
  for (int step : steps) screen.moveFocus(step);
  return screen.focused();
}

TEST(PopoverView, TheFocusOrderEndsWithThePhoneRowOnlyWhileNoFixShows) {
  Kit quiet;
  quiet.show();
  ASSERT_FALSE(quiet.screen().state().fix);
  const std::vector<Item> order{Item::breatheNow, Item::focusNow, Item::openVossa, Item::settings, Item::phone};
  EXPECT_EQ(PopoverScreen::focusOrder(quiet.screen().state()), order);

  Kit fixed;
  // Shown first and broken afterwards, so breakHealth's rebuild also has to take the phone row out
  // of a visible popover.
  fixed.show();
  fixed.breakHealth(false);
  ASSERT_TRUE(fixed.screen().state().fix);
  // The same order without its last entry: a fix takes the phone row away and moves nothing else.
  EXPECT_EQ(PopoverScreen::focusOrder(fixed.screen().state()), std::vector<Item>(order.begin(), order.end() - 1));

  // Cases share the two kits by reference, so the loop has to reset the focus before each one.
  struct Case {
    const char* name;
    Kit& kit;
    std::vector<int> steps;
    std::optional<Item> focused;
  };
  // Five steps down from nothing pass Breathe now, Focus now, Open Vossa and Settings and land on
  // the phone. One step up from nothing lands on the last item, which is Settings while a fix
  // shows.
  const std::vector<Case> cases{
      {"down from nothing", quiet, {+1}, Item::breatheNow},
      {"up from nothing, no fix", quiet, {-1}, Item::phone},
      {"up from nothing, a fix", fixed, {-1}, Item::settings},
      {"down from the last row reaches the phone", quiet, {+1, +1, +1, +1, +1}, Item::phone},
      {"down stops at the phone", quiet, {-1, +1, +1}, Item::phone},
      {"down stops at the last row with a fix", fixed, {-1, +1, +1}, Item::settings},
      {"up stops at Breathe now", quiet, {+1, -1, -1}, Item::breatheNow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.kit.view->hide();
    c.kit.show();  // each case starts with nothing focused
    ASSERT_EQ(c.kit.screen().focused(), std::nullopt);
    EXPECT_EQ(afterKeys(c.kit.screen(), c.steps), c.focused);
  }
  // The phone row and its identifier are gone while the fix shows; the fix line is there instead.
  EXPECT_EQ(fixed.screen().widget(Item::phone), nullptr);
  // The phone widget is still in the tree, merely hidden, so its visibility is tested here while
  // widget() answers with null.
  EXPECT_FALSE(fixed.view->findChild<QWidget*>(QString::fromLatin1(PopoverScreen::phoneIdentifier))->isVisible());
  EXPECT_TRUE(fixed.screen().fixLine()->isVisible());
  EXPECT_TRUE(quiet.view->findChild<QWidget*>(QString::fromLatin1(PopoverScreen::phoneIdentifier))->isVisible());
  EXPECT_FALSE(quiet.screen().fixLine()->isVisible());
}

TEST(PopoverView, ReturnRunsTheFocusedItemOrBreatheNowAndEscapeOnlyCloses) {
  Kit breathe;
  // A style and length chosen before the popover is shown; the same pair must arrive in the window
  // that opens.
  breathe.model->update([](appcore::MacSettings& s) {
    s.style = domain::BreathStyle::ground;
    s.length = domain::BreathLength::five;
  });
  breathe.show();
  // Nothing has been focused, so Return falls back to Breathe now.
  breathe.screen().activateFocused();
  ASSERT_EQ(breathe.opened.size(), 1u);
  EXPECT_EQ(breathe.opened[0],
            Router::Window::breathe(domain::SessionKey{domain::BreathStyle::ground, domain::BreathLength::five}));
  EXPECT_EQ(breathe.closes, 1);
  EXPECT_FALSE(breathe.view->isVisible());

  Kit escape;
  escape.show();
  // An item is focused before closing, to show that Escape does not run it.
  escape.screen().moveFocus(+1);
  escape.screen().close();
  EXPECT_TRUE(escape.opened.empty());
  EXPECT_EQ(escape.closes, 1);
  EXPECT_TRUE(escape.setupCalls().empty());

  // The rows name the keys as a PC keyboard prints them.
  Kit rows;
  rows.show();
  auto shortcut = [&](Item item) {
    // The cast is unchecked and holds for items drawn as a PopoverRow, such as the two asked for
    // below.
    return static_cast<design::PopoverRow*>(rows.screen().widget(item))->value().shortcut.value_or(QString());
  };
  EXPECT_EQ(shortcut(Item::openVossa), QStringLiteral("Ctrl+O"));
  EXPECT_EQ(shortcut(Item::settings), QStringLiteral("Ctrl+,"));
  // From nothing, the first step up reaches the phone row and the second reaches Settings.
  rows.screen().moveFocus(-1);
  rows.screen().moveFocus(-1);  // Settings…
  rows.screen().activateFocused();
  ASSERT_EQ(rows.opened.size(), 1u);
  EXPECT_EQ(rows.opened[0], Router::Window::settings());
}

TEST(PopoverView, FocusRowsEndTheGentleFocusOrOpenTheEndingSheetForTheFirmOne) {
  Kit gentle({}, focus(domain::Mode::gentle));
  gentle.show();
  ASSERT_TRUE(gentle.screen().widget(Item::endFocus));
  gentle.screen().perform(Item::endFocus);
  // Ending a gentle focus takes effect at once and opens no window.
  EXPECT_EQ(gentle.model->runningFocus(), std::nullopt);
  EXPECT_EQ(gentle.closes, 1);
  EXPECT_TRUE(gentle.opened.empty());

  // Kept in a variable because the sheet must name the id of this very session.
  const domain::FocusSession firmSession = focus(domain::Mode::firm);
  Kit firm({}, firmSession);
  firm.show();
  ASSERT_TRUE(firm.screen().widget(Item::endFocusEarly));
  firm.screen().perform(Item::endFocusEarly);
  // The row sets the section and the sheet on the router and opens the main window. The session
  // goes on running, since it is the sheet that deals with the early end.
  EXPECT_EQ(*firm.router.section, Router::Section::today);
  EXPECT_EQ(*firm.router.sheet, Router::Sheet::endEarly(std::nullopt, firmSession.id));
  EXPECT_EQ(firm.opened, std::vector<Router::Window>{Router::Window::main()});
  EXPECT_TRUE(firm.model->runningFocus().has_value());
  EXPECT_EQ(firm.closes, 1);
}

TEST(PopoverView, AFixOpensItsPaneOrTheLoginItemsAndAnUnknownPaneFallsBackToThem) {
  Kit browser;
  browser.show();
  browser.breakHealth(false);
  // ASSERT, because the next line reads the fix out of its optional.
  ASSERT_TRUE(browser.screen().state().fix);
  browser.screen().openFix(*browser.screen().state().fix);
  EXPECT_EQ(browser.opened, std::vector<Router::Window>{Router::Window::settings(Router::SettingsPane::browsers)});
  EXPECT_EQ(browser.closes, 1);

  Kit login;
  login.show();
  login.breakHealth(true);
  ASSERT_TRUE(login.screen().state().fix);
  EXPECT_EQ(login.screen().state().fix->pane, std::nullopt);
  login.screen().openFix(*login.screen().state().fix);
  // Without a pane there is no window to open; the request goes to the login items and the popover
  // still closes once.
  EXPECT_EQ(login.setupCalls(), std::vector<std::string>{"open(loginItems)"});
  EXPECT_TRUE(login.opened.empty());
  EXPECT_EQ(login.closes, 1);

  Kit unknown;
  unknown.show();
  // 42 is outside the known panes. It has to end like a fix without a pane instead of opening a
  // settings window.
  unknown.screen().openFix({"A problem", static_cast<Router::SettingsPane>(42)});
  EXPECT_EQ(unknown.setupCalls(), std::vector<std::string>{"open(loginItems)"});
  EXPECT_TRUE(unknown.opened.empty());
  EXPECT_EQ(unknown.closes, 1);
}

TEST(PopoverView, KeysPressedWhileThePopupClosesRunOneAction) {
  Kit kit;
  // Counts without hiding, so the view stays up and goes on taking keys after it has asked to
  // close.
  kit.router.closePopover = [&kit] { ++kit.closes; };  // the popup is slow to go
  kit.show();
  // Thirty inputs in ten rounds. The first runs Breathe now and asks to close; the other 29 must
  // do nothing, hence one window and one close.
  for (int i = 0; i < 10; ++i) {
    kit.screen().activateFocused();
    kit.screen().close();
    kit.screen().moveFocus(+1);
  }
  EXPECT_EQ(kit.opened.size(), 1u);
  EXPECT_EQ(kit.closes, 1);
  // Shown again, it answers again.
  kit.view->hide();
  // A new appearance lifts the block on input, so the next close is counted as the second.
  kit.show();
  kit.screen().close();
  EXPECT_EQ(kit.closes, 2);
}

TEST(PopoverView, MinutesBreathedRoundHalfAwayFromZeroAndNoActivityShowsTheEmptyForm) {
  struct Case {
    std::vector<domain::ActivityEvent> events;
    std::vector<std::optional<QString>> values;
    QString spoken;
  };
  // 150 seconds are 2.5 minutes and round to 3; 149 seconds are about 2.48 and round to 2. Without
  // activity the values are absent, which is different from "0".
  const std::vector<Case> cases{
      {{breathed(150)}, {"1", "3", "0"}, "Today: 1 breaths, 3 minutes breathed, stayed off 0 times"},
      {{breathed(149)}, {"1", "2", "0"}, "Today: 1 breaths, 2 minutes breathed, stayed off 0 times"},
      {{}, {std::nullopt, std::nullopt, std::nullopt}, "Today: nothing yet"},
  };
  for (const Case& c : cases) {
    Kit kit(c.events);
    kit.show();
    const design::TodayNumbers::Value& numbers = kit.screen().numbers()->value();
    SCOPED_TRACE(c.spoken.toStdString());
    // ASSERT guards the three index reads that follow.
    ASSERT_EQ(numbers.numbers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(numbers.numbers[i].value, c.values[i]) << i;
    EXPECT_EQ(numbers.numbers[1].label, QStringLiteral("min breathed"));
    EXPECT_EQ(numbers.accessibilityText, c.spoken);
  }
}

TEST(PopoverView, BiggerTextIsTheSettingsStepsCappedByTheLanguage) {
  struct Case {
    int offset;
    const char* language;
    int steps;
  };
  // An offset of 6 is held at 2 steps in English and at 1 in German, and 9 in Japanese also gives
  // 1. An offset of 3 gives 1 step, and a negative one gives 0, not a smaller text.
  for (const Case& c : std::vector<Case>{{6, "en", 2}, {6, "de", 1}, {-2, "en", 0}, {3, "en", 1}, {9, "ja", 1}}) {
    EXPECT_EQ(PopoverView::shownSteps(c.offset, c.language), c.steps) << c.offset << " " << c.language;
  }
  // The view applies them: the settings' 3 steps around the screen, 2 inside it (English).
  Kit kit;
  kit.model->update([](appcore::MacSettings& s) { s.textSizeOffset = 6; });
  kit.show();
  // The two limits differ by place: the view's own environment has the full 3 steps of offset 6,
  // while a button inside the screen sees the capped 2.
  EXPECT_EQ(design::environment(kit.view.get()).vossaBiggerText.steps, 3);
  EXPECT_EQ(design::environment(kit.screen().breatheNowButton()).vossaBiggerText.steps, 2);
}

TEST(PopoverView, BreatheNowTakesTheFocusOnAppearingOnlyWhenAScreenReaderRuns) {
  // The query stores its callbacks instead of answering, so the test decides when, and whether, an
  // answer comes.
  std::vector<std::function<void(bool)>> questions;
  Kit kit({}, std::nullopt, [&questions](std::function<void(bool)> answer) { questions.push_back(std::move(answer)); });
  kit.show();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(kit.screen().focused(), std::nullopt);
  questions[0](true);
  EXPECT_EQ(kit.screen().focused(), Item::breatheNow);

  kit.view->hide();
  // Hiding clears the focus, so the next appearance starts from nothing and asks again.
  EXPECT_EQ(kit.screen().focused(), std::nullopt);
  kit.show();
  ASSERT_EQ(questions.size(), 2u);
  questions[1](false);
  EXPECT_EQ(kit.screen().focused(), std::nullopt);

  // An answer that comes after the popup closed changes nothing.
  kit.view->hide();
  kit.show();
  ASSERT_EQ(questions.size(), 3u);
  kit.view->hide();
  // The answer is yes but belongs to an appearance that has ended, so it must not focus an item in
  // a hidden popover.
  questions[2](true);
  EXPECT_EQ(kit.screen().focused(), std::nullopt);

  Kit none;
  none.show();
  EXPECT_EQ(none.screen().focused(), std::nullopt);
  EXPECT_FALSE(PopoverScreen::fullKeyboardAccess());
}

TEST(PopoverView, TheStateIsRebuiltOnceASecondOnlyWhileShown) {
  const domain::Block study = appcore::modeltest::testBlock(
      {.name = "Study", .websites = {"mail.example"}, .schedule = appcore::modeltest::daily({19, 25}, {20, 25})});
  Kit kit({}, std::nullopt, {}, {study});
  // Ten minutes from 19:47:30 end at 19:57:30, which leaves 2:30 at 19:55.
  AppModelTestAccess::assign(kit.model->grants,
                             {domain::UnlockGrant(UUID(), domain::UnlockTarget::website("mail.example"), study.id,
                                                  std::nullopt, at(19, 47, 30), domain::UnlockWindow::ten)});
  kit.model->refresh();
  EXPECT_FALSE(kit.screen().isTicking());
  kit.show();
  ASSERT_TRUE(kit.screen().isTicking());
  // Taken after showing, because the appearance may rebuild as well; the checks below count from
  // here.
  const int shown = kit.screen().rebuilds();
  // An empty text when no unlock shows, so a missing unlock fails the comparison instead of
  // reading an empty optional.
  const auto timeLeft = [&kit] {
    const auto& unlock = kit.screen().nowRow()->value().unlock;
    return unlock ? unlock->timeLeft : QString();
  };
  EXPECT_EQ(timeLeft(), QStringLiteral("2:30 left"));
  // The executor drives both the tick and the model's clock, so one virtual second brings one
  // rebuild and takes one second off the countdown.
  kit.kit.exec.advance(1.0);
  EXPECT_EQ(kit.screen().rebuilds(), shown + 1);
  EXPECT_EQ(timeLeft(), QStringLiteral("2:29 left"));
  kit.kit.exec.advance(3.0);
  // One rebuild from the first second and three from these, so four since the count was taken.
  EXPECT_EQ(kit.screen().rebuilds(), shown + 4);

  kit.view->hide();
  EXPECT_FALSE(kit.screen().isTicking());
  // Ten seconds pass while hidden and the count stays at four: the ticking has to stop with the
  // popover, not just its drawing.
  kit.kit.exec.advance(10.0);
  EXPECT_EQ(kit.screen().rebuilds(), shown + 4);
}

// Pictures of the popover for review: a quiet day with the phone row, a running focus with a fix,
// in light and dark.
TEST(PopoverView, Pictures) {
  Kit quiet({breathed(150), domain::ActivityEvent::stayedOff(domain::StayedOffSource::picker, at(18, 0))});
  Kit fixed({}, focus(domain::Mode::firm));
  fixed.breakHealth(false);
  for (bool dark : {false, true}) {
    featuretest::ReviewPage page = featuretest::reviewPage(dark, "Quiet, phone row", "Focus, a fix");
    for (auto [kit, column] : {std::pair{&quiet, 1}, std::pair{&fixed, 2}}) {
      // Undoes the offscreen setting from Kit, as the view is now to be drawn as part of the page.
      kit->view->setAttribute(Qt::WA_DontShowOnScreen, false);
      // Adding the view to the grid hands it to the page in Qt's ownership, so the unique_ptr has
      // to let go, or the view would be deleted twice.
      page.grid->addWidget(kit->view.release(), 1, column, Qt::AlignTop);
    }
    page.root->show();
    // Lets the layout and first paint happen before the page is grabbed.
    QApplication::processEvents();
    // Saving does not create directories, so the folder must exist first; the path is relative to
    // the working directory of the run.
    QDir().mkpath("review");
    EXPECT_TRUE(page.root->grab().save(QString("review/popover-%1.png").arg(dark ? "dark" : "light")));
    // The views go with the page; the next appearance makes new ones.
    quiet.view = std::make_unique<PopoverView>(*quiet.model, quiet.router);
    // The pointer has been empty since release(), and the dark round needs a view again. The
    // broken health is kept in the model, so the new view shows the fix without another
    // breakHealth().
    fixed.view = std::make_unique<PopoverView>(*fixed.model, fixed.router);
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
