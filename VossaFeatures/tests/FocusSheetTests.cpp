// The focus sheet on a seeded app model (Monday 12 October 2026 at 21:50 in Europe/London, en_GB)
// with a breathing factory whose 10 s breaths run on virtual time: the end time and the tiles,
// Start gated by the lists, the mode rule and the Ultra Hard switch through the safety check,
// starting with and without the arrival breath, setups naming deleted lists, the arrival finish
// checked again, the sheet going away during the breath, and the host's factory.

#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/FocusSheet.h>
#include <VossaFeatures/SafetyCheckSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <support/FocusKit.h>
#include <ComponentTesting.h>

#include <VossaAppCore/Router.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Switch.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Sheets = copy::Copy::Sheets;
namespace testing_support = design::testing_support;
using appcore::Router;
using appcore::Seed;
using domain::FocusSetup;
using domain::Mode;
using Duration = domain::FocusSession::Duration;
using Variant = FocusSheet::Variant;

// Each test builds a fresh Kit, opens one or more sheets on its model and acts as a user would,
// through clicks, keys or the controls' bindings, or calls start() directly. The outcome is read
// in two places: the sheet's own state (setup, texts, Start, the safety check) and the kit's
// records of focuses started, arrivals ended and closes. Time moves through k.advance(), so a
// breath or a heartbeat happens at a chosen point. The Kit holds both model and window, and so has
// to outlive the references that open() hands out.
QString qs(const std::string& text) { return QString::fromStdString(text); }

// Virtual seconds that let an arrival breath run out. Tests also advance by it after the breath
// has ended, to show that nothing comes late.
constexpr double breathDone = focustest::FocusKit::breathDone;

// The kit's model with a sheet in a shown window with the keyboard in it, counting its closes.
struct Kit : focustest::FocusKit {
  // Opening again on the same Kit replaces the window, and the previous sheet goes with it;
  // `closed` is not reset and counts on.
  FocusSheet& open(FocusSetup setup) {
    window = testing_support::host();
    sheet = new FocusSheet(model(), [this] { ++closed; }, std::move(setup));
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sheet);
    // The sheet's height depends on its width, so the window takes the height asked for at the
    // host's width before the layout runs.
    window->resize(FocusSheet::width, sheet->heightForWidth(FocusSheet::width));
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
    // Focus sits on a length tile, not on Start. A Return pressed in a test therefore shows that
    // the key reaches Start from elsewhere in the sheet and does not merely click the focused
    // control.
    sheet->tiles().front()->setFocus();
    return *sheet;
  }
  void press(Qt::Key key, const QString& text = QString()) { testing_support::pressKey(*window, key, text); }

  // Members of a derived struct are destroyed before its base, so the window and the sheet in it
  // go before the model that FocusKit holds.
  std::unique_ptr<QWidget> window;
  // Owned by the window through its layout; it dangles once the window is reset.
  FocusSheet* sheet = nullptr;
  int closed = 0;
};

// Takes `arrive` before the mode, while FocusSetup takes it last, after `ultraHard`. Both are
// bools, so a swap would compile and silently test the wrong setup.
FocusSetup setupOf(Duration duration, std::vector<UUID> lists, bool arrive, Mode mode = Mode::firm,
                   bool ultraHard = false) {
  return FocusSetup(duration, std::move(lists), mode, ultraHard, arrive);
}

// A tile with no accessible element counts as not selected.
bool isSelected(QAbstractButton* tile) {
  const std::optional<design::AccessibleElement> element = design::accessibleElement(tile);
  return element && element->traits.isSelected;
}

// ---- The length and the end time

TEST(FocusSheet, EndsAtCountsTheLengthAndTheArrivalBreathFromTheModelsNow) {
  // Worked from 21:50: 25 minutes give 22:15, the arrival breath adds one minute for 22:16, and 90
  // minutes give 23:20. The last column is the same sum after the clock has moved on 60 seconds.
  const struct {
    Duration duration;
    bool arrive;
    const char* text;
    const char* minuteLater;
  } cases[] = {
      {Duration::short_, true, "Ends at 22:16.", "Ends at 22:17."},
      {Duration::short_, false, "Ends at 22:15.", "Ends at 22:16."},
      {Duration::long_, false, "Ends at 23:20.", "Ends at 23:21."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Kit k;
    const FocusSetup setup = setupOf(c.duration, {k.oneApp.id}, c.arrive);
    // The static endsAt() is asked before a sheet exists, then the sheet's text has to agree with
    // it.
    EXPECT_EQ(Sheets::endsAt(FocusSheet::endsAt(setup, k.model())), c.text);
    FocusSheet& sheet = k.open(setup);
    EXPECT_EQ(sheet.endsAtText()->text(), QString::fromUtf8(c.text));
    // The heartbeat's pass moves the model's now, and the text with it.
    k.advance(60);
    EXPECT_EQ(sheet.endsAtText()->text(), QString::fromUtf8(c.minuteLater));
  }
}

TEST(FocusSheet, TheTilesChooseTheLengthAndOnlyTheChosenOneIsSelected) {
  Kit k;
  FocusSheet& sheet = k.open(setupOf(Duration::medium, {k.oneApp.id}, false));
  ASSERT_EQ(sheet.tiles().size(), 3u);
  // The number and its unit are joined by a no-break space; an ordinary space would fail here.
  EXPECT_EQ(sheet.tiles()[1]->text(), QStringLiteral("50\u00A0min"));
  EXPECT_EQ((std::vector<bool>{isSelected(sheet.tiles()[0]), isSelected(sheet.tiles()[1]), isSelected(sheet.tiles()[2])}),
            (std::vector<bool>{false, true, false}));
  for (QAbstractButton* tile : sheet.tiles()) EXPECT_GE(tile->height(), FocusSheet::tileMinHeight);
  // Comparing the two outer tiles shows that the row shares its width evenly, whatever the lengths
  // of their labels.
  EXPECT_EQ(sheet.tiles()[0]->width(), sheet.tiles()[2]->width());
  // The row is one group named "Length" that keeps its tiles as elements.
  const std::optional<design::AccessibleElement> row = design::accessibleElement(sheet.lengthRow());
  ASSERT_TRUE(row);
  EXPECT_EQ(row->label, qs(Sheets::length()));
  EXPECT_EQ(row->role, std::optional<QAccessible::Role>(QAccessible::Grouping));

  // One click has to move three things together: the setup, the selection and the end time, here
  // 21:50 plus 90 minutes with no breath.
  sheet.tiles()[2]->click();
  EXPECT_EQ(sheet.setup().duration, Duration::long_);
  EXPECT_TRUE(isSelected(sheet.tiles()[2]));
  EXPECT_FALSE(isSelected(sheet.tiles()[1]));
  EXPECT_EQ(sheet.endsAtText()->text(), QStringLiteral("Ends at 23:20."));
}

// ---- Start gated by the lists

TEST(FocusSheet, StartWaitsForAListWithSomethingInIt) {
  Kit k;
  FocusSheet& sheet = k.open(setupOf(Duration::short_, {}, false));
  EXPECT_FALSE(sheet.canStart());
  EXPECT_FALSE(sheet.startButton()->isEnabled());
  EXPECT_TRUE(sheet.reason()->isVisibleTo(&sheet));
  EXPECT_EQ(sheet.reason()->text(), qs(Sheets::pickAList()));
  // Neither Return nor any other way to Start does anything.
  k.press(Qt::Key_Return, QStringLiteral("\r"));
  // The direct call does not pass through the disabled button, so the refusal has to lie in
  // start() itself.
  sheet.start();
  EXPECT_TRUE(k.started.empty());
  EXPECT_EQ(k.closed, 0);

  // An empty list is still nothing to block.
  sheet.listsField()->value().listIDs.set({k.empty.id});
  EXPECT_FALSE(sheet.startButton()->isEnabled());
  // One list with an app in it is enough, and the empty one beside it stays in the setup.
  sheet.listsField()->value().listIDs.set({k.empty.id, k.oneApp.id});
  EXPECT_EQ(sheet.setup().listIDs, (std::vector<UUID>{k.empty.id, k.oneApp.id}));
  EXPECT_TRUE(sheet.startButton()->isEnabled());
  EXPECT_FALSE(sheet.reason()->isVisibleTo(&sheet));
  // Emptied elsewhere while the sheet shows: Start goes back to waiting.
  domain::AppList emptied = k.oneApp;
  // Notes is the one app in this list, so removing it leaves the list empty. The change is made on
  // a copy and reaches the sheet through the model's save, with no call on the sheet in between.
  emptied.remove(domain::AppID("com.apple.Notes"));
  ASSERT_TRUE(k.model().save(emptied).has_value());
  EXPECT_FALSE(sheet.startButton()->isEnabled());
  EXPECT_TRUE(sheet.reason()->isVisibleTo(&sheet));
}

// The setup and the chips may differ: an id without a list stays in the setup but gets no chip and
// does not count towards Start.
TEST(FocusSheet, ASetupNamingDeletedListsShowsOnlyTheListsThatExist) {
  Kit k;
  // Stands for a deleted list: an id that none of the kit's lists has.
  const UUID gone = UUID();
  {
    FocusSheet& sheet = k.open(setupOf(Duration::short_, {gone, k.oneApp.id}, false));
    EXPECT_EQ(sheet.listsField()->chipIDs(), std::vector<UUID>{k.oneApp.id});
    EXPECT_TRUE(sheet.startButton()->isEnabled());
    // What the user chose stays chosen: adding a list from the field's menu keeps the rest.
    for (const MenuButtonItem& item : sheet.listsField()->addMenu()->value().items)
      if (item.title == QStringLiteral("Empty")) item.action();
    // The new id is appended and the unknown one keeps its place at the front.
    EXPECT_EQ(sheet.setup().listIDs, (std::vector<UUID>{gone, k.oneApp.id, k.empty.id}));
    EXPECT_EQ(sheet.listsField()->chipIDs(), (std::vector<UUID>{k.oneApp.id, k.empty.id}));
  }
  {
    FocusSheet& sheet = k.open(setupOf(Duration::short_, {gone}, false));
    EXPECT_TRUE(sheet.listsField()->chipIDs().empty());
    // An id that names no list leaves Start waiting just as an empty choice does.
    EXPECT_FALSE(sheet.startButton()->isEnabled());
    EXPECT_TRUE(sheet.reason()->isVisibleTo(&sheet));
    sheet.start();
    EXPECT_TRUE(k.started.empty());
  }
}

// ---- The mode and Ultra Hard mode

TEST(FocusSheet, GentleClearsUltraHardAndHidesItsRow) {
  // The rule on its own, without a sheet: gentle clears the flag, while choosing firm again on a
  // firm setup leaves it on.
  EXPECT_FALSE(FocusSheet::withMode(setupOf(Duration::short_, {}, false, Mode::firm, true), Mode::gentle).ultraHard);
  EXPECT_TRUE(FocusSheet::withMode(setupOf(Duration::short_, {}, false, Mode::firm, true), Mode::firm).ultraHard);

  Kit k;
  // A setup that arrives with Ultra Hard mode on is shown as it is; the check belongs to switching
  // it on in the sheet.
  FocusSheet& sheet = k.open(setupOf(Duration::short_, {k.oneApp.id}, false, Mode::firm, true));
  EXPECT_TRUE(sheet.ultraHardRow()->isVisibleTo(&sheet));
  EXPECT_TRUE(sheet.ultraHardSwitch()->value().isOn.get());
  EXPECT_EQ(sheet.modeText()->text(), qs(Sheets::focusFirm()));

  sheet.modePicker()->value().selection.set(Mode::gentle);
  EXPECT_EQ(sheet.setup().mode, Mode::gentle);
  EXPECT_FALSE(sheet.setup().ultraHard);
  EXPECT_FALSE(sheet.ultraHardRow()->isVisibleTo(&sheet));
  EXPECT_EQ(sheet.modeText()->text(), qs(Sheets::focusGentle()));

  // Going back to firm brings the row back but not the earlier choice, because gentle cleared the
  // flag and did not just hide it.
  sheet.modePicker()->value().selection.set(Mode::firm);
  EXPECT_TRUE(sheet.ultraHardRow()->isVisibleTo(&sheet));
  EXPECT_FALSE(sheet.ultraHardSwitch()->value().isOn.get());
}

TEST(FocusSheet, UltraHardModeComesOnlyThroughAConfirmedSafetyCheck) {
  enum class Answer { cancel, dismiss, confirm };
  // A new Kit for each answer, so that no answer starts from the state the one before it left.
  for (const Answer answer : {Answer::cancel, Answer::dismiss, Answer::confirm}) {
    SCOPED_TRACE(static_cast<int>(answer));
    Kit k;
    FocusSheet& sheet = k.open(setupOf(Duration::medium, {k.oneApp.id}, false));
    sheet.ultraHardSwitch()->value().isOn.set(true);
    // Asking changes nothing yet.
    EXPECT_FALSE(sheet.setup().ultraHard);
    EXPECT_FALSE(sheet.ultraHardSwitch()->value().isOn.get());
    EXPECT_TRUE(sheet.safetyCheck());
    SheetPresentation* shown = sheet.safetySheet();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->width(), 520);
    auto* check = dynamic_cast<SafetyCheckSheet*>(shown->content());
    ASSERT_NE(check, nullptr);
    // The check's subject holds either a block or a focus setup. std::get on the next line throws
    // if it is not the setup, and the setup compared still has Ultra Hard mode off.
    EXPECT_EQ(check->subject().asBlock(), nullptr);
    EXPECT_EQ(std::get<FocusSetup>(check->subject().value), sheet.setup());
    // A second flip while it shows asks nothing more.
    sheet.ultraHardSwitch()->value().isOn.set(true);
    EXPECT_EQ(sheet.safetySheet(), shown);

    switch (answer) {
      case Answer::cancel: check->scaffold()->cancelButton()->click(); break;
      // Closes the presentation from outside, without touching the check's own buttons; it has to
      // count as a no.
      case Answer::dismiss: shown->reject(); break;
      case Answer::confirm:
        // Confirming takes two steps in this order: tick the box, then press the default button.
        check->checkbox()->value().isOn.set(true);
        check->scaffold()->defaultButton()->click();
        break;
    }
    EXPECT_FALSE(sheet.safetyCheck());
    EXPECT_EQ(sheet.safetySheet(), nullptr);
    EXPECT_EQ(sheet.setup().ultraHard, answer == Answer::confirm);
    EXPECT_EQ(sheet.ultraHardSwitch()->value().isOn.get(), answer == Answer::confirm);
    // Whatever the answer, the check alone goes away and the focus sheet stays open.
    EXPECT_EQ(k.closed, 0);
    if (answer == Answer::confirm) {
      // Switching off clears it at once, without a question.
      sheet.ultraHardSwitch()->value().isOn.set(false);
      EXPECT_FALSE(sheet.setup().ultraHard);
      EXPECT_FALSE(sheet.safetyCheck());
    }
  }
}

// ---- Starting

TEST(FocusSheet, StartWithoutTheArrivalBreathStartsTheFocusAndCloses) {
  Kit k;
  // Gentle and the longest length differ from the helper's default mode and from the first tile,
  // so a start that lost the setup's values would show.
  FocusSheet& sheet = k.open(setupOf(Duration::long_, {k.oneApp.id}, false, Mode::gentle));
  k.press(Qt::Key_Return, QStringLiteral("\r"));
  ASSERT_EQ(k.started.size(), 1u);
  EXPECT_EQ(k.started[0].duration, Duration::long_);
  EXPECT_EQ(k.started[0].listIDs, std::vector<UUID>{k.oneApp.id});
  EXPECT_EQ(k.started[0].mode, Mode::gentle);
  EXPECT_EQ(k.closed, 1);
  EXPECT_EQ(sheet.arriving(), nullptr);
  // Without the arrival, the breathing factory is not asked for a script at all.
  EXPECT_TRUE(k.breathing->scripts.empty());
}

TEST(FocusSheet, TheArrivalBreathStartsTheFocusWhenItEndsOrAtStartNow) {
  for (const bool early : {true, false}) {
    SCOPED_TRACE(early ? "Start Now" : "left to finish");
    Kit k;
    FocusSheet& sheet = k.open(setupOf(Duration::short_, {k.oneApp.id}, true));
    sheet.startButton()->click();
    // Asserted rather than expected, like the next line, because the checks below dereference the
    // player.
    ASSERT_EQ(sheet.shownVariant(), Variant::arriving);
    ASSERT_NE(sheet.arriving(), nullptr);
    EXPECT_EQ(sheet.arriving()->key(), FocusSetup::arriveBreath);
    EXPECT_EQ(sheet.arriving()->entry(), domain::BreathEntry::arrive);
    // The player may still be counting in right after Start, so either state shows that the breath
    // is under way.
    EXPECT_TRUE(sheet.arriving()->session().state().isRunning() ||
                sheet.arriving()->session().state().isCountingIn());
    EXPECT_EQ(sheet.scaffold()->title()->text(), qs(Sheets::arriveTitle()));
    EXPECT_EQ(sheet.scaffold()->subtitle()->text(), qs(Sheets::arriveDetail()));
    // The arriving page offers no Cancel.
    EXPECT_EQ(sheet.scaffold()->cancelButton(), nullptr);
    EXPECT_NE(testing_support::descendant<SheetBreath>(*sheet.scaffold()), nullptr);
    EXPECT_TRUE(k.started.empty());
    EXPECT_EQ(k.closed, 0);

    k.advance(3);
    if (early) {
      k.press(Qt::Key_Return, QStringLiteral("\r"));  // Start Now
    } else {
      k.advance(breathDone);
    }
    ASSERT_EQ(k.started.size(), 1u);
    EXPECT_EQ(k.started[0].duration, Duration::short_);
    EXPECT_EQ(k.closed, 1);
    // One record per arrival: true if the breath ran to its end, false if Start Now cut it short.
    EXPECT_EQ(k.arrivals(), std::vector<bool>{!early});
    // Nothing more comes of the breath.
    k.advance(breathDone);
    EXPECT_EQ(k.started.size(), 1u);
    EXPECT_EQ(k.closed, 1);
  }
}

// ---- The arrival checked again, and the sheet going away

TEST(FocusSheet, ListsEmptiedDuringTheArrivalStartNothing) {
  Kit k;
  k.open(setupOf(Duration::short_, {k.oneApp.id}, true, Mode::firm, true)).start();
  k.advance(3);
  // The list passed the gate at Start and is deleted three seconds into the breath, so only a
  // second look at the end can catch it.
  ASSERT_TRUE(k.model().deleteList(k.oneApp.id).has_value());
  k.advance(breathDone);
  EXPECT_TRUE(k.started.empty());
  EXPECT_FALSE(k.model().focus.get().has_value());
  // The sheet still closes, and the arrival is recorded as completed, since the breath itself ran
  // its course; just the focus is not started.
  EXPECT_EQ(k.closed, 1);
  EXPECT_EQ(k.arrivals(), std::vector<bool>{true});
}

TEST(FocusSheet, TheSheetGoingAwayDuringTheArrivalEndsTheBreathAndStartsNothing) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "hidden");
    Kit k;
    FocusSheet& sheet = k.open(setupOf(Duration::short_, {k.oneApp.id}, true));
    sheet.start();
    // This shared pointer keeps the player alive after the sheet is destroyed. From then on the
    // `sheet` reference may dangle, so the checks below ask the player and the kit.
    const std::shared_ptr<BreathPlayerModel> player = sheet.arriving();
    k.advance(3);
    if (destroy) {
      k.window.reset();
    } else {
      k.window->hide();
    }
    EXPECT_TRUE(player->isFinished());
    EXPECT_EQ(k.arrivals(), std::vector<bool>{false});
    k.advance(breathDone);
    EXPECT_TRUE(k.started.empty());
    // Going away is not the close action, so the host is not told to close.
    EXPECT_EQ(k.closed, 0);
  }
}

TEST(FocusSheet, EveryControlHasAnIdentifierAndAName) {
  Kit k;
  FocusSheet& sheet = k.open(setupOf(Duration::short_, {k.oneApp.id}, true, Mode::firm));
  QStringList seen;
  // Run once on the form and once on the arrival page; it asks for the scaffold afresh both times
  // and gathers the identifiers of both in `seen`.
  const auto check = [&] {
    for (QWidget* widget : sheet.scaffold()->findChildren<QWidget*>()) {
      // Only what the Tab key can reach and the user can see has to be named.
      if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(&sheet)) continue;
      // The lists field and the mode picker name their own parts (chips by their lists, segments
      // by their titles); each is named as a whole.
      if (sheet.listsField() && sheet.listsField()->isAncestorOf(widget)) continue;
      // Null is allowed for because the same check runs on the arrival page as well as on the
      // form.
      if (sheet.modePicker() && sheet.modePicker()->isAncestorOf(widget)) continue;
      EXPECT_FALSE(widget->objectName().isEmpty()) << widget->metaObject()->className();
      QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
      EXPECT_TRUE(element && !element->text(QAccessible::Name).isEmpty()) << widget->objectName().toStdString();
      if (!seen.contains(widget->objectName())) seen << widget->objectName();
    }
  };
  check();  // the form
  sheet.start();
  QApplication::processEvents();
  check();  // the arrival
  // Sorted so that the comparison does not depend on the order in which the widgets are found.
  seen.sort();
  // The list is exact: a control added to either page has to be added here. Firm mode in the setup
  // is what brings the Ultra Hard switch into it.
  EXPECT_EQ(seen, (QStringList{"focus.arrive", "focus.cancel", "focus.length.25", "focus.length.50", "focus.length.90",
                               "focus.start", "focus.startNow", "focus.ultraHard"}));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
