// The Today view on seeded models in Europe/London with en_GB texts: today's numbers and their
// sentence, the page's columns and parts by window width, text size and content, the turn-off
// question with its answers (a recording alert presenter), the uncovered card's link and Breathe
// now (a recording router and the system's URL opener), and one rebuild per turn. Pictures of the
// page in both appearances go to review/today-view-*.png.

#include <VossaFeatures/Columns.h>
#include <VossaFeatures/MainWindowMetrics.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/RecordingAlertPresenter.h>
#include <VossaFeatures/Today/TodayCards.h>
#include <VossaFeatures/Today/TodayView.h>

#include "../support/SeededModel.h"

#include <ComponentTesting.h>

#include <DomainModel/DayCounts.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/FakeSystemSetup.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Numbers.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Popover.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>

#include <QApplication>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Today = copy::Copy::Today;
namespace ts = design::testing_support;
using appcore::Router;
using featuretest::SeededModel;

// ---- The numbers

TEST(TodayNumbersValue, ValuesLabelsAndTheSentence) {
  // The text for a day without activity as a QString, the type in which the value holds its
  // sentence.
  const QString none = QString::fromStdString(Today::numbersNothingYet());
  // An empty value stands for a number with nothing to show; a zero is never written as "0".
  // Minutes are rounded to the nearest: 149 s is 2.48 and gives 2, 150 s is 2.5 and gives 3, and
  // 29 s gives 0, which is left empty. The expected sentences take the rounded minutes too.
  const struct {
    const char* what;
    domain::DayCounts counts;
    std::vector<std::optional<QString>> values;
    std::string breathLabel;
    std::string sentence;
  } cases[] = {
      {"nothing yet", {}, {std::nullopt, std::nullopt, std::nullopt}, Today::breaths(), Today::numbersNothingYet()},
      {"2 breaths, 149 s, stayed off once",
       {.reachedFor = 3, .breaths = 2, .secondsBreathed = 149, .stayedOff = 1, .unlocks = 0},
       {"2", "2", "1"}, Today::breaths(), Today::numbersSentence(2, 2, 1)},
      {"150 s rounds up", {.reachedFor = 0, .breaths = 3, .secondsBreathed = 150, .stayedOff = 0, .unlocks = 0},
       {"3", "3", std::nullopt}, Today::breaths(), Today::numbersSentence(3, 3, 0)},
      {"one breath of 29 s", {.reachedFor = 0, .breaths = 1, .secondsBreathed = 29, .stayedOff = 0, .unlocks = 0},
       {"1", std::nullopt, std::nullopt}, Today::breath(), Today::numbersSentence(1, 0, 0)},
      {"only one unlock", {.reachedFor = 0, .breaths = 0, .secondsBreathed = 0, .stayedOff = 0, .unlocks = 1},
       {std::nullopt, std::nullopt, std::nullopt}, Today::breaths(), Today::numbersSentence(0, 0, 0)},
      {"only one reach", {.reachedFor = 1, .breaths = 0, .secondsBreathed = 0, .stayedOff = 0, .unlocks = 0},
       {std::nullopt, std::nullopt, std::nullopt}, Today::breaths(), Today::numbersSentence(0, 0, 0)},
      {"12 stayed off", {.reachedFor = 12, .breaths = 0, .secondsBreathed = 0, .stayedOff = 12, .unlocks = 0},
       {std::nullopt, std::nullopt, "12"}, Today::breaths(), Today::numbersSentence(0, 0, 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TodayNumbersValue value = TodayNumbersValue::of(c.counts);
    // The number of entries does not depend on the counts: an empty figure keeps its place, so the
    // indexes below hold in every case.
    ASSERT_EQ(value.numbers.size(), 3u);
    // The identifiers and their order are fixed. The page test below finds the first as the object
    // name of the first tile, so changing one here also changes what the tiles are called.
    EXPECT_EQ(value.numbers[0].id, QStringLiteral("breaths"));
    EXPECT_EQ(value.numbers[1].id, QStringLiteral("minutes"));
    EXPECT_EQ(value.numbers[2].id, QStringLiteral("stayed"));
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(value.numbers[i].value, c.values[i]) << i;
    // Only exactly one breath takes the singular label; none at all takes the plural.
    EXPECT_EQ(value.numbers[0].label.toStdString(), c.breathLabel);
    EXPECT_EQ(value.numbers[1].label.toStdString(), Today::minBreathed());
    EXPECT_EQ(value.numbers[2].label.toStdString(), Today::stayedOff());
    EXPECT_EQ(value.sentence.toStdString(), c.sentence);
    EXPECT_EQ(value.sentence == none, c.sentence == Today::numbersNothingYet());
  }
  // The cases compare with the same copy functions that the code may use, so a changed text would
  // pass them all. This line holds the actual words.
  EXPECT_EQ(Today::numbersNothingYet(), "Today: nothing yet");
}

// ---- The page

// A main window of a width and text size with the Today view of a seeded model in it, at 10:00
// in London on a Monday (Deep Work runs from 09:00 to 12:00).
struct Page {
  // The metrics, text size and window state are set on the window before the view is made, so its
  // first build already sees them. The widget is 220 narrower than the width in the metrics: 1100
  // gives 880. The height of 2400 leaves the page room to show all its parts.
  explicit Page(appcore::Seed seed = appcore::Seed::running, double width = 1100, int steps = 0, bool dark = false)
      : seeded(seed, "Europe/London", 10, 0), window(ts::host(dark)) {
    design::setEnvironmentEntry(window.get(), mainWindowState, &state);
    design::setEnvironmentEntry(window.get(), mainWindowMetrics, MainWindowMetrics{{width, 800}});
    design::setVossaBiggerText(window.get(), design::BiggerText(steps));
    // Records each window the view asks for instead of opening one. The function keeps a pointer
    // to this page, so the page must stay where it was made.
    router.openWindow = [this](const Router::Window& w) { opened.push_back(w); };
    auto* ground = new design::VossaBackground(design::Palette::bg, window.get());
    view = new TodayView(model(), router, state, &alerts, ground);
    auto* layers = new QVBoxLayout(window.get());
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    window->resize(static_cast<int>(width) - 220, 2400);
    settle();
  }
  // A shorthand for the seeded model. The reference is good for as long as the page lives.
  appcore::AppModel& model() { return *seeded.model; }
  // Runs the posted rebuild and lets every layout that follows it settle (each level of the page
  // asks its parent for room in a later turn).
  void settle() {
    // A fixed number of turns and not a wait for quiet. In each turn the model's own queue runs
    // first, then Qt's events, so a rebuild that the first posts can be laid out by the second.
    for (int turn = 0; turn < 6; ++turn) {
      seeded.exec.runUntilIdle();
      QApplication::processEvents();
    }
  }
  // Changes the same three things that the constructor sets, then settles. The test of one rebuild
  // per turn sets its values directly instead, because settling in between would hide what it
  // counts.
  void resize(double width, int steps) {
    design::setEnvironmentEntry(window.get(), mainWindowMetrics, MainWindowMetrics{{width, 800}});
    design::setVossaBiggerText(window.get(), design::BiggerText(steps));
    window->resize(static_cast<int>(width) - 220, 2400);
    settle();
  }
  // Whether the widget is part of the page as shown.
  bool shows(const QWidget* widget) const { return widget && widget->isVisibleTo(view); }

  // Members are destroyed from last to first, so the window, and the view inside it, goes before
  // the model, router, state and alerts that the view refers to. Moving the window above them
  // would leave the view with dead references while it is torn down.
  SeededModel seeded;
  Router router;
  MainWindowState state;
  RecordingAlertPresenter alerts;
  std::vector<Router::Window> opened;
  std::unique_ptr<QWidget> window;
  // Owned by the window through the ground, so it is gone as soon as the window is reset.
  TodayView* view;
};

// Checks the reported layout and also where the cards really are. One page goes through all the
// cases in turn, so the view must also change back, for example from tiles at step 4 to a row in
// two columns at 1440.
TEST(TodayView, ColumnsFollowTheWindowWidthAndTheTextSize) {
  Page page(appcore::Seed::running);
  // Two columns need a width of at least 1280 and a text size of at most step 1: 1279 is one
  // short, and at step 2 even 1600 is not enough. Tiles depend on step 4 alone, at 1000 as at
  // 1600.
  const struct {
    double width;
    int steps;
    int columns;
    bool tiles;
  } cases[] = {
      {1279, 0, 1, false}, {1280, 0, 2, false}, {1280, 1, 2, false}, {1600, 2, 1, false},
      {1600, 3, 1, false}, {1600, 4, 1, true},  {1000, 4, 1, true},  {1440, 0, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, steps " << c.steps);
    page.resize(c.width, c.steps);
    TodayView& view = *page.view;
    EXPECT_EQ(view.currentLayout().columns, c.columns);
    // The layout's own figure could be right while the page was not rebuilt to match, so the
    // columns that exist are counted as well.
    EXPECT_EQ(view.columns()->count(), c.columns);
    // Two columns put the screen-time card beside the now card, one under it.
    ASSERT_TRUE(page.shows(view.dayTable()));
    // The two cards can have different parents, so their positions are compared only after both
    // are mapped to the view.
    const QPoint now = view.nowCard()->mapTo(&view, QPoint());
    const QPoint day = view.dayTable()->mapTo(&view, QPoint());
    // Side by side means that the tops are level and at least 24 pixels lie between the cards.
    if (c.columns == 2) {
      EXPECT_GE(day.x(), now.x() + view.nowCard()->width() + 24);
      EXPECT_EQ(day.y(), now.y());
    } else {
      EXPECT_EQ(day.x(), now.x());
      // In one column the day table comes after the now card and also after Breathe now, so it
      // must start below the button's lower edge.
      EXPECT_GT(day.y(), view.breatheNow()->mapTo(&view, QPoint()).y() + view.breatheNow()->height());
    }
    // Every text has the height it asks for at the window's text size: nothing is cut.
    for (QWidget* child : view.findChildren<QWidget*>()) {
      // findChildren also returns hidden widgets and other kinds, so anything that is not a shown
      // text is passed over.
      auto* text = dynamic_cast<design::RoleText*>(child);
      if (!text || !page.shows(text)) continue;
      // A text that wraps needs a height that depends on its width, so its size hint alone would
      // not show whether a line is cut.
      const int wanted = text->hasHeightForWidth() ? text->heightForWidth(text->width()) : text->sizeHint().height();
      EXPECT_GE(text->height(), wanted) << text->text().toStdString();
    }
    // The numbers: one row, or from the largest text size a stack of tiles read as one sentence.
    EXPECT_EQ(view.currentLayout().tiles, c.tiles);
    if (c.tiles) {
      // The row and the tiles exclude each other: the accessor of the form not in use gives null
      // here and an empty list in the other branch.
      EXPECT_EQ(view.numbersRow(), nullptr);
      ASSERT_EQ(view.numberTiles().size(), 3u);
      EXPECT_EQ(view.numberTiles()[0]->objectName(), QStringLiteral("breaths"));
      EXPECT_EQ(view.numberTiles()[2]->value().style, design::NumbersStyle::window);
      // To assistive technology the three tiles are one element. Its children are ignored and its
      // label is the whole sentence, so the figures are not read out one by one.
      const std::optional<design::AccessibleElement> element = design::accessibleElement(view.numbersBlock());
      ASSERT_TRUE(element);
      EXPECT_EQ(element->children, design::AccessibleElement::Children::ignore);
      EXPECT_EQ(element->label, view.numbers().sentence);
      // Stacked: each tile below the one before.
      EXPECT_GT(view.numberTiles()[1]->y(), view.numberTiles()[0]->y() + view.numberTiles()[0]->height() - 1);
    } else {
      ASSERT_NE(view.numbersRow(), nullptr);
      EXPECT_TRUE(view.numberTiles().empty());
      EXPECT_EQ(view.numbersRow()->value().style, design::NumbersStyle::window);
      // As a row, the numbers carry the same sentence, so what is read aloud does not change with
      // the text size.
      EXPECT_EQ(view.numbersRow()->value().accessibilityText, view.numbers().sentence);
      EXPECT_EQ(view.numbersRow()->value().numbers, view.numbers().numbers);
    }
  }
}

// The table says what each seed is expected to hold. The content built from the model is checked
// against it first, so a changed seed fails there and does not quietly weaken the checks on the
// view.
TEST(TodayView, PartsAreThereOnlyWithTheirContent) {
  const struct {
    appcore::Seed seed;
    bool notices;
    bool uncovered;
    bool dayTable;
    bool timeWent;
  } cases[] = {
      {appcore::Seed::running, false, false, true, true},
      {appcore::Seed::empty, false, false, false, true},
      {appcore::Seed::fresh, true, false, false, false},
      {appcore::Seed::noAccess, true, false, true, true},
      {appcore::Seed::uncovered, false, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(domain::rawValue(c.seed));
    Page page(c.seed);
    TodayView& view = *page.view;
    // Built from the same model as the view, so it also supplies the greeting and the date that
    // the page must show.
    const TodayContent content(page.model());
    EXPECT_EQ(!content.day.empty(), c.dayTable);
    EXPECT_EQ(!content.apps.empty(), c.timeWent);
    // The stack of notices is shared by health issues and the uncovered card, so either is enough
    // for it to exist.
    EXPECT_EQ(view.notices() != nullptr, c.notices || c.uncovered);
    // Absent, not an empty stack.
    if (!c.notices && !c.uncovered) {
      EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("today.notices")), nullptr);
    }
    EXPECT_EQ(view.uncovered() != nullptr, c.uncovered);
    if (view.notices()) {
      // The list is made from the same two model values a second time, so the number of banners is
      // compared with the model and not with a number written here.
      const std::vector<HealthIssue> issues = HealthIssue::list(*page.model().health, *page.model().switchedOff);
      std::size_t banners = 0;
      for (QWidget* child : view.notices()->findChildren<QWidget*>())
        if (dynamic_cast<design::NoticeBanner*>(child)) ++banners;
      // The uncovered card is not a banner. With the uncovered seed the stack exists, there are no
      // issues, and the count must be 0.
      EXPECT_EQ(banners, issues.size());
      EXPECT_EQ(!issues.empty(), c.notices);
    }
    // shows() is false for null as well as for a hidden widget, so this holds whether the view
    // leaves a part out or hides it.
    EXPECT_EQ(page.shows(view.dayTable()), c.dayTable);
    EXPECT_EQ(page.shows(view.timeWent()), c.timeWent);
    EXPECT_TRUE(page.shows(view.screenTime()));
    EXPECT_TRUE(page.shows(view.nowCard()));
    EXPECT_EQ(view.nowCard()->objectName(), QStringLiteral("today.now"));
    EXPECT_EQ(view.greeting()->text().toStdString(), content.greeting);
    EXPECT_EQ(view.date()->text().toStdString(), content.date);
    const std::optional<design::AccessibleElement> heading = design::accessibleElement(view.greeting());
    ASSERT_TRUE(heading);
    // The greeting is the page's heading for assistive technology, which it cannot tell from the
    // size of the text.
    EXPECT_TRUE(heading->traits.isHeader);
  }
}

// ---- Turning a Block off

TEST(TodayView, TurnOffAsksAndConfirmSavesTheBlockOffCancelSavesNothing) {
  // Each answer gets a page of its own, because a confirmed turn-off would leave the second round
  // without an enabled Block.
  for (const AlertAnswer answer : {AlertAnswer::confirm, AlertAnswer::cancel}) {
    SCOPED_TRACE(answer == AlertAnswer::confirm ? "confirm" : "cancel");
    Page page(appcore::Seed::running);
    // A copy taken before anything happens. A reference into the model's list could change with
    // the save, and the comparison below would prove nothing.
    const domain::Block block = page.model().blocks->front();
    ASSERT_TRUE(block.isEnabled);
    // Setting this value is what asks: the request is there on the next line, without a turn in
    // between.
    page.state.turningOff.set(block.id);
    ASSERT_EQ(page.alerts.requests().size(), 1u);
    EXPECT_EQ(page.alerts.alerts()[0], (Alert{Today::turnOffTitle(block.name), Today::turnOffDetail(),
                                              Today::turnOffConfirm(), Today::cancel()}));
    EXPECT_EQ(page.alerts.requests()[0].window, page.view);
    // Asked once while it waits, whatever else changes.
    page.model().changed.emit();
    page.settle();
    // A change of the model leads to a rebuild while the question is open, and the rebuild must
    // not ask a second time.
    EXPECT_EQ(page.alerts.requests().size(), 1u);

    // Collects this Block from every change of the list. The watch starts after the question is
    // asked, so it sees only what the answer causes.
    std::vector<domain::Block> saved;
    const Connection watch = page.model().blocks.changed().connect([&](const std::vector<domain::Block>& all) {
      for (const domain::Block& b : all)
        if (b.id == block.id) saved.push_back(b);
    });
    page.alerts.answerNext(answer);
    // Cleared by either answer. Left set, it would keep naming a Block whose question has already
    // been answered.
    EXPECT_EQ(page.state.turningOff.get(), std::nullopt);
    if (answer == AlertAnswer::confirm) {
      // Exactly one change is expected, so a save in two steps would fail even if the final state
      // were right.
      ASSERT_EQ(saved.size(), 1u);
      // The original with one flag changed: comparing the whole Block shows that the turn-off
      // touches nothing else.
      domain::Block expected = block;
      expected.isEnabled = false;
      EXPECT_EQ(saved[0], expected);
      EXPECT_FALSE(page.model().block(block.id)->isEnabled);
    } else {
      EXPECT_TRUE(saved.empty());
      EXPECT_EQ(*page.model().block(block.id), block);
    }
    page.settle();
    // Neither clearing the value nor the rebuild that follows a save may bring the question back.
    EXPECT_EQ(page.alerts.requests().size(), 1u);
  }
}

TEST(TodayView, TurnOffOfAGoneOrRefusedBlockChangesNothing) {
  // Deleted before the answer, or before the question: an empty name, and confirm saves nothing.
  {
    Page page(appcore::Seed::running);
    const std::vector<domain::Block> before = *page.model().blocks;
    // A new identifier that matches no Block in the seed.
    const UUID gone;
    page.state.turningOff.set(gone);
    ASSERT_EQ(page.alerts.requests().size(), 1u);
    EXPECT_EQ(page.alerts.alerts()[0].message, Today::turnOffTitle(""));
    page.alerts.answerNext(AlertAnswer::confirm);
    // The whole list is compared, so neither a changed Block nor an added one would pass.
    EXPECT_EQ(*page.model().blocks, before);
    EXPECT_EQ(page.state.turningOff.get(), std::nullopt);
  }
  {
    Page page(appcore::Seed::running);
    const domain::Block block = page.model().blocks->front();
    page.state.turningOff.set(block.id);
    // The Block goes away while its question is still waiting, so the answer refers to something
    // that existed when it was asked.
    ASSERT_TRUE(static_cast<bool>(page.model().deleteBlock(block.id)));
    // Taken after the deletion, so the comparison below also fails if confirming writes the
    // deleted Block back.
    const std::vector<domain::Block> before = *page.model().blocks;
    page.alerts.answerNext(AlertAnswer::confirm);
    EXPECT_EQ(*page.model().blocks, before);
    EXPECT_EQ(page.model().block(block.id), std::nullopt);
    EXPECT_EQ(page.state.turningOff.get(), std::nullopt);
  }
  // Read-only meanwhile (its Ultra Hard commitment holds): refused, said as a toast, nothing saved.
  {
    Page page(appcore::Seed::ultraHard);
    std::optional<domain::Block> held;
    // The held Block is found by what the model says about it and not by a place or a name in the
    // seed.
    for (const domain::Block& b : *page.model().blocks)
      if (page.model().isReadOnly(b)) held = b;
    ASSERT_TRUE(held) << "the seed holds a Block in Ultra Hard mode";
    // Clears whatever the seed left behind, so a toast found later can only come from the refused
    // turn-off.
    page.model().toast.set(std::nullopt);
    page.state.turningOff.set(held->id);
    ASSERT_EQ(page.alerts.requests().size(), 1u);
    page.alerts.answerNext(AlertAnswer::confirm);
    EXPECT_EQ(*page.model().block(held->id), *held);
    ASSERT_TRUE(page.model().toast.get());
    // Only the Block's name is looked for, so the wording of the message can change without
    // breaking this test.
    EXPECT_NE(page.model().toast.get()->message.find(held->name), std::string::npos) << page.model().toast.get()->message;
    EXPECT_EQ(page.state.turningOff.get(), std::nullopt);
  }
}

// Follows the whole path from the card: the button sets the value in the window state, the value
// asks the question, and until an answer comes the Block stays on.
TEST(TodayView, TheNowCardsTurnOffAsksFirst) {
  Page page(appcore::Seed::running);
  const TodayContent content(page.model());
  const auto* blocks = content.now.as<TodayContent::Now::Blocks>();
  ASSERT_NE(blocks, nullptr);
  // Fixes the mode this test relies on, so a changed seed fails here with a reason and not later
  // at the button.
  ASSERT_EQ(blocks->strictness, domain::Strictness::gentle) << "the seed runs a gentle Block";
  auto* action = page.view->nowCard()->findChild<QAbstractButton*>(QStringLiteral("today.now.action"));
  ASSERT_NE(action, nullptr);
  action->click();
  EXPECT_EQ(page.state.turningOff.get(), blocks->blockID);
  ASSERT_EQ(page.alerts.requests().size(), 1u);
  // The click alone saves nothing; only a confirmed answer may turn the Block off.
  EXPECT_TRUE(page.model().block(blocks->blockID)->isEnabled);
}

// ---- Links and Breathe now

TEST(TodayView, TheUncoveredLinkOpensTheBrowsersPaneAndNothingElse) {
  Page page(appcore::Seed::uncovered);
  // The cast to a reference throws if the environment holds some other setup, which ends the test
  // at once.
  auto& setup = dynamic_cast<appcore::FakeSystemSetup&>(*page.seeded.env.setup);
  // Building the page may already have made calls, so only those recorded after this point are
  // examined at the end.
  const std::size_t calls = setup.calls.size();
  UncoveredCard* card = page.view->uncovered();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->text(), HealthIssue::uncoveredNotice(page.model()));
  QLabel* label = card->label();
  // If this were on, Qt would open the address itself and would not emit linkActivated, so the
  // view would never hear of the press.
  EXPECT_FALSE(label->openExternalLinks());
  // The label holds rich text, so the link's words are looked for in their escaped form, and its
  // colour as the hex name written into the markup.
  EXPECT_TRUE(label->text().contains(QString::fromStdString(Today::whichBrowsers()).toHtmlEscaped()));
  EXPECT_TRUE(label->text().contains(design::Palette::accentText.resolve(label).name()));
  Q_EMIT label->linkActivated(QString::fromLatin1(UncoveredCard::link));
  Q_EMIT label->linkActivated(QStringLiteral("https://example.com/"));
  // Both signals count, the one with the card's own link and the one with a foreign address: each
  // opens the Browsers pane, so the address is never followed.
  ASSERT_EQ(page.opened.size(), 2u);
  EXPECT_EQ(page.opened[0], Router::Window::settings(Router::SettingsPane::browsers));
  EXPECT_EQ(page.opened[1], Router::Window::settings(Router::SettingsPane::browsers));
  for (std::size_t i = calls; i < setup.calls.size(); ++i)
    EXPECT_EQ(std::get_if<appcore::FakeSystemSetup::Call::OpenURL>(&setup.calls[i].value()), nullptr);

  // In the dark appearance the sentence and the link take the dark colours.
  Page dark(appcore::Seed::uncovered, 1100, 0, true);
  ASSERT_NE(dark.view->uncovered(), nullptr);
  QLabel* darkLabel = dark.view->uncovered()->label();
  EXPECT_EQ(darkLabel->palette().color(QPalette::WindowText), design::Palette::textPrimary.resolve(darkLabel));
  // Makes sure that the two appearances really differ in this colour; if they were equal, the
  // check above would also pass with the light one.
  EXPECT_NE(design::Palette::textPrimary.resolve(darkLabel), design::Palette::textPrimary.resolve(label));
  EXPECT_TRUE(darkLabel->text().contains(design::Palette::accentText.resolve(darkLabel).name()));
}

TEST(TodayView, BreatheNowReadsTheSettingsAtThePressAndTheCaptionNamesTheHotKey) {
  Page page(appcore::Seed::running);
  // The reference must stay valid through both presses, and no turn runs between here and the
  // second click.
  design::BreatheNowButton& button = *page.view->breatheNow();
  EXPECT_EQ(button.value().placement, design::BreatheNowPlacement::window);
  // In a window the button carries neither a detail nor the hot key. The key is named by a caption
  // of its own, checked at the end.
  EXPECT_EQ(button.value().detail, std::nullopt);
  EXPECT_EQ(button.value().shortcut, std::nullopt);
  page.model().update([](appcore::MacSettings& s) {
    s.style = domain::BreathStyle::calm;
    s.length = domain::BreathLength::one;
  });
  button.click();
  // Changed after the page was built, and without a rebuild: the press reads them again.
  page.model().update([](appcore::MacSettings& s) {
    s.style = domain::BreathStyle::ground;
    s.length = domain::BreathLength::five;
  });
  button.click();
  ASSERT_EQ(page.opened.size(), 2u);
  // The first request keeps the values of its own press, although the settings have changed since.
  EXPECT_EQ(page.opened[0], Router::Window::breathe(domain::SessionKey{domain::BreathStyle::calm, domain::BreathLength::one}));
  EXPECT_EQ(page.opened[1], Router::Window::breathe(domain::SessionKey{domain::BreathStyle::ground, domain::BreathLength::five}));

  // The default hot key, in the desktop's key names; none: no caption.
  page.settle();
  // The caption depends on this setting, so the test first makes sure that the seed has a hot key.
  ASSERT_TRUE(page.model().settings->breatheShortcut);
  EXPECT_TRUE(page.shows(page.view->shortcutCaption()));
  EXPECT_EQ(page.view->shortcutCaption()->text().toStdString(), Today::fromAnywhere("Ctrl+Alt+Super+B"));
  // Without a hot key the caption must go, and this happens only with the rebuild that settle()
  // runs.
  page.model().update([](appcore::MacSettings& s) { s.breatheShortcut = std::nullopt; });
  page.settle();
  EXPECT_FALSE(page.shows(page.view->shortcutCaption()));
}

// Changes four things the view depends on without letting a turn pass: the model, the router's
// selection, the window's metrics and the text size. All four must end in a single rebuild.
TEST(TodayView, RebuildsOncePerTurn) {
  Page page(appcore::Seed::running, 1100);
  const int before = page.view->rebuilds();
  page.model().changed.emit();
  page.router.selectedBlock.set(UUID());
  design::setEnvironmentEntry(page.window.get(), mainWindowMetrics, MainWindowMetrics{{1400, 800}});
  design::setVossaBiggerText(page.window.get(), design::BiggerText(1));
  // Still the old count, so the changes only ask for a rebuild. Rebuilding on the spot would show
  // here as up to four more.
  EXPECT_EQ(page.view->rebuilds(), before);
  page.settle();
  EXPECT_EQ(page.view->rebuilds(), before + 1);
  // 1400 wide at step 1 allows two columns, so the one rebuild has used the last values and not
  // those of the first change.
  EXPECT_EQ(page.view->currentLayout().columns, 2);

  // Destroyed with a rebuild pending: nothing runs.
  page.model().changed.emit();
  // Destroys the view but not the model and its queue, so the work already posted is still there
  // for the next line to run. It must notice that its view is gone.
  page.window.reset();
  page.seeded.exec.runUntilIdle();
}

TEST(TodayView, EveryControlHasAnIdentifierAndAName) {
  // These two seeds add the uncovered card and the health notices, so their controls are checked
  // along with those of the page itself.
  for (const appcore::Seed seed : {appcore::Seed::uncovered, appcore::Seed::noAccess}) {
    SCOPED_TRACE(domain::rawValue(seed));
    Page page(seed);
    int controls = 0;
    for (QWidget* widget : page.view->findChildren<QWidget*>()) {
      // A control is whatever the Tab key can reach on the page as shown. The flag is tested as a
      // bit, since other ways of taking focus can be set beside it.
      if (!(widget->focusPolicy() & Qt::TabFocus) || !page.shows(widget)) continue;
      if (dynamic_cast<QAbstractScrollArea*>(widget)) continue;  // the page's scroll area
      ++controls;
      EXPECT_FALSE(widget->objectName().isEmpty()) << widget->metaObject()->className();
      EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->objectName().toStdString();
    }
    // A lower limit, so that the test cannot pass merely because it found no controls to check.
    EXPECT_GE(controls, 3);  // Turn off…, Breathe now, Learn more, and the notices' own
  }
}

// ---- Pictures

TEST(TodayViewPictures, SeedsInBothAppearances) {
  // Covers one column and two, the notices, the uncovered card and the largest text size, step 4,
  // where the numbers become tiles.
  const struct {
    const char* file;
    appcore::Seed seed;
    double width;
    int steps;
  } pages[] = {
      {"today-view-running", appcore::Seed::running, 1100, 0},
      {"today-view-wide", appcore::Seed::running, 1280, 0},
      {"today-view-noaccess", appcore::Seed::noAccess, 1100, 0},
      {"today-view-uncovered", appcore::Seed::uncovered, 1280, 0},
      {"today-view-largest", appcore::Seed::ultraHard, 1100, 4},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.file);
    std::vector<QImage> pictures;
    for (const bool dark : {false, true}) {
      // A new page for each appearance, because the appearance is chosen when the window is made.
      Page page(p.seed, p.width, p.steps, dark);
      // Nothing of the page is cut: every card has the height its width asks for.
      for (QWidget* card : std::initializer_list<QWidget*>{page.view->screenTime(), page.view->dayTable(), page.view->timeWent()})
        if (page.shows(card) && card->hasHeightForWidth()) {
          // A card that this seed leaves out never gets here: shows() is false for null, and the
          // condition stops before the pointer is used.
          EXPECT_GE(card->height(), card->heightForWidth(card->width()));
        }
      // Only after the check does the window shrink from the tall test height to the size of the
      // picture: 1100 gives 880 by 740, and with bigger text 700 is added, making 1440. The page
      // then has to settle again before it is drawn.
      page.window->resize(static_cast<int>(p.width) - 220, 740 + (p.steps ? 700 : 0));
      page.settle();
      pictures.push_back(ts::picture(*page.window, 1));
    }
    // The light picture comes first and the dark one second, and both go into one file.
    EXPECT_TRUE(ts::saveReview(pictures, QString::fromLatin1(p.file) + QStringLiteral(".png")));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
