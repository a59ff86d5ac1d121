// The Block sheet's form over a draft of a new Block, with native controls, in Berlin with en_GB
// times on Monday 12 October 2026 at 15:00: the time row and its length, the fields' writes (also
// on the day the clocks spring forward), the problem lines, the name's length and the overlap
// notice.
#include <VossaFeatures/Blocks/BlockEditorDraft.h>
#include <VossaFeatures/Blocks/BlockEditorSheet.h>
#include <VossaFeatures/EditorControls/DayToggles.h>
#include <VossaFeatures/EditorControls/FormText.h>
#include <VossaFeatures/NativeControls.h>

#include <support/BlockKit.h>
#include <ComponentTesting.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaDomainTestKit/Blocks.h>

#include <DomainModel/Block.h>
#include <DomainModel/Schedule.h>
#include <DomainModel/TimeOfDay.h>
#include <DomainModel/TrustedTime.h>
#include <DomainModel/Weekday.h>
#include <Foundation/Calendar.h>
#include <Foundation/Date.h>
#include <Foundation/Locale.h>
#include <Foundation/UUID.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Notices.h>
#include <VossaDesign/RoleText.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;
using domain::Block;
using domain::Schedule;
using domain::TimeOfDay;
using domain::Weekday;
using domain::WeekdaySet;
using domain::domaintest::testBlock;
using featuretest::BlockKit;

// Goes through formWidget() and the runtime type, so a control that shows some other widget is
// reported instead of being cast wrongly. ADD_FAILURE does not end the test: null still reaches
// the caller after the failure is recorded.
template <class T>
T* nativeForm(PairedControl* control) {
  auto* form = dynamic_cast<T*>(control->formWidget());
  if (form == nullptr) ADD_FAILURE() << "the control does not show its native form";
  return form;
}

// Reads the text the native time edit displays, not the value the field was given. The tests
// compare both, because one could change without the other.
QString shown(VossaTimeField* field) { return nativeForm<QTimeEdit>(field)->text(); }

class BlockEditorFormTest : public ts::DesignTest {
 protected:
  // The order of these members matters, as they are destroyed from the last to the first: the
  // window goes with the form inside it, then the draft the form was built on, then the kit whose
  // model the draft was given.
  BlockKit kit;
  std::unique_ptr<BlockEditorDraft> draft;
  std::unique_ptr<QWidget> window = ts::host();
  // Not owned here: the window is its Qt parent and deletes it. Null until open() has run, so each
  // test of this fixture calls open() first.
  BlockEditorForm* form = nullptr;

  // A form over a draft of a new blank Block, shown in a window 520 pt wide.
  void open() {
    draft = std::make_unique<BlockEditorDraft>(kit.model, std::nullopt, std::nullopt);
    // Set on the window before the form is built under it, so the controls come up in their native
    // form; nativeForm() depends on that.
    design::setVossaRendersNativeControls(window.get(), true);
    auto* column = new QVBoxLayout(window.get());
    form = new BlockEditorForm(*draft, false, window.get());
    column->addWidget(form);
    window->resize(520, 360);
    window->show();
    // Lets the pending show and layout events run, so that visibility, positions and key input can
    // be tested as soon as open() returns.
    QApplication::processEvents();
  }

  // The model's wall clock at this time (Berlin) on that day of 2026; no pass runs.
  void setToday(int month, int day) {
    // Starts from a copy of the model's current moment and replaces only its wall time, so
    // whatever else the moment carries stays as it was. The day must exist in 2026, since the
    // calendar's result is dereferenced unchecked.
    domain::Moment now = *kit.model.now;
    now.wall = *kit.seeded.calendar.date(DateComponents{2026, month, std::nullopt, day, 10, 0, 0, std::nullopt});
    appcore::AppModelTestAccess::assign(kit.model.now, now);
  }
};

// An end before the start belongs to the next day: 22:00 to 06:00 is 1320 to 360 minutes, and 360
// - 1320 + 1440 = 480, or 8 hours. Equal times give a difference of 0, which counts as a full 24
// hours and not as nothing. The last two cases cover the wording for mixed hours and minutes (150
// minutes is 2 h 30 min) and for less than an hour.
TEST_F(BlockEditorFormTest, TheLengthCountsPastMidnightAndAWholeDay) {
  open();
  struct Case {
    TimeOfDay start;
    TimeOfDay end;
    const char* from;
    const char* until;
    const char* length;
  };
  const Case cases[] = {
      {TimeOfDay(22, 0), TimeOfDay(6, 0), "22:00", "06:00", "8 hours"},
      {TimeOfDay(9, 0), TimeOfDay(9, 0), "09:00", "09:00", "24 hours"},
      {TimeOfDay(8, 15), TimeOfDay(10, 45), "08:15", "10:45", "2 h 30 min"},
      {TimeOfDay(10, 0), TimeOfDay(10, 40), "10:00", "10:40", "40 minutes"},
  };
  // All cases run on the same open form, so they also show that it follows later edits of the
  // draft. Between the two setters the draft holds a mixed range, such as 09:00 to 06:00 in the
  // second case, so nothing is checked until both are set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    draft->setStart(c.start);
    draft->setEnd(c.end);
    EXPECT_EQ(form->lengthText()->text(), QString::fromUtf8(c.length));
    EXPECT_EQ(form->startField()->value().display, QString::fromUtf8(c.from));
    EXPECT_EQ(form->endField()->value().display, QString::fromUtf8(c.until));
    EXPECT_EQ(shown(form->startField()), QString::fromUtf8(c.from));
    EXPECT_EQ(shown(form->endField()), QString::fromUtf8(c.until));
  }
}

TEST_F(BlockEditorFormTest, AllDayLeavesOnlyTheCheckboxAndUntickingGivesNineToFive) {
  open();
  // A range other than nine to five is set first. Otherwise the end of the test could not tell the
  // 09:00 to 17:00 default from the earlier range being restored.
  draft->setStart(TimeOfDay(22, 0));
  draft->setEnd(TimeOfDay(6, 0));
  auto* box = nativeForm<QCheckBox>(form->allDayBox());
  ASSERT_FALSE(box->isChecked());

  box->click();
  EXPECT_TRUE(draft->isAllDay());
  EXPECT_TRUE(box->isChecked());
  for (QWidget* gone : std::vector<QWidget*>{form->startField(), form->toText(), form->endField(), form->lengthText()})
    EXPECT_TRUE(gone->isHidden());
  EXPECT_TRUE(form->allDayBox()->isVisible());
  QApplication::processEvents();  // the layout places what is left
  // Both positions are converted to the form's coordinates to be comparable. The name field marks
  // the leading edge, and the + 2 lets the checkbox sit at most one pixel to its right.
  EXPECT_LT(form->allDayBox()->mapTo(form, QPoint()).x(), form->nameField()->mapTo(form, QPoint()).x() + 2)
      << "alone at the row's leading edge";

  box->click();
  EXPECT_FALSE(draft->isAllDay());
  EXPECT_EQ(shown(form->startField()), QStringLiteral("09:00"));
  EXPECT_EQ(shown(form->endField()), QStringLiteral("17:00"));
  EXPECT_EQ(form->toText()->text(), QStringLiteral("to"));
  EXPECT_EQ(form->lengthText()->text(), QStringLiteral("8 hours"));
  for (QWidget* back : std::vector<QWidget*>{form->startField(), form->toText(), form->endField(), form->lengthText()})
    EXPECT_TRUE(back->isVisible());
}

// The fields place the time on today and take back only the hour and minute the Berlin clock
// shows, on an ordinary day and on the day it skips from 02:00 to 03:00 (where counting minutes
// from midnight would be an hour off).
TEST_F(BlockEditorFormTest, AFieldWritesOnlyTheHourAndMinuteAlsoWhenTheClocksSpringForward) {
  open();
  struct Day {
    const char* name;
    int month;
    int day;
  };
  // On 29 March 07:00 comes only six hours after midnight, so adding 420 minutes to midnight would
  // show 08:00. The second pass reuses the form, which is why both times are set back to 07:00 and
  // 09:00 after the day changes.
  for (const Day d : {Day{"ordinary day", 10, 12}, Day{"clocks spring forward", 3, 29}}) {
    SCOPED_TRACE(d.name);
    setToday(d.month, d.day);
    draft->setStart(TimeOfDay(7, 0));
    draft->setEnd(TimeOfDay(9, 0));
    // Kept to prove below that writing a time leaves the weekdays alone.
    const WeekdaySet days = draft->block->schedule.days;
    EXPECT_EQ(shown(form->startField()), QStringLiteral("07:00"));
    EXPECT_EQ(form->startField()->value().date.get(),
              *kit.seeded.calendar.date(DateComponents{2026, d.month, std::nullopt, d.day, 7, 0, 0, std::nullopt}));

    // Setting the native edit's time emits its change signal, so the write takes the same way as a
    // user's edit. Start is written while the end is still 09:00, which for a moment makes a range
    // past midnight; the end must not be moved by that. Afterwards 10:15 to 23:45 is 13 h 30 min.
    nativeForm<QTimeEdit>(form->startField())->setTime(QTime(10, 15));
    nativeForm<QTimeEdit>(form->endField())->setTime(QTime(23, 45));
    EXPECT_EQ(draft->block->schedule.window, Schedule::Window::range(TimeOfDay(10, 15), TimeOfDay(23, 45)));
    EXPECT_EQ(draft->block->schedule.days, days);
    EXPECT_EQ(shown(form->startField()), QStringLiteral("10:15"));
    EXPECT_EQ(form->lengthText()->text(), QStringLiteral("13 h 30 min"));
  }
}

TEST_F(BlockEditorFormTest, ProblemLinesShowOnlyAfterTheFirstSaveAttemptAndFollowEveryEdit) {
  open();
  auto* name = nativeForm<QLineEdit>(form->nameField());
  // A click flips a toggle, so only days that are in the schedule are clicked; clicking one that
  // is already off would add it. The set is read again in each round, after the previous click has
  // changed it.
  const auto turnEveryDayOff = [&] {
    for (int i = 0; i < 7; ++i)
      if (draft->block->schedule.days.contains(form->dayToggles()->day(i))) form->dayToggles()->toggles()[i]->click();
  };

  ASSERT_EQ(draft->name(), "");
  turnEveryDayOff();
  ASSERT_TRUE(draft->block->schedule.days.empty());
  // isHidden() looks at the line's own state, while isVisible() also needs its parents to be
  // shown. Both lines have a reason to appear here, an empty name and no days, and still wait for
  // a save.
  EXPECT_TRUE(form->nameProblem()->isHidden()) << "no save attempt yet";
  EXPECT_TRUE(form->daysProblem()->isHidden());

  // The refused save is what lets the lines appear. From here on they follow each edit without
  // another save.
  EXPECT_FALSE(draft->save());
  EXPECT_TRUE(form->nameProblem()->isVisible());
  EXPECT_EQ(form->nameProblem()->text(), QStringLiteral("Give it a name."));
  EXPECT_TRUE(form->daysProblem()->isVisible());
  EXPECT_EQ(form->daysProblem()->text(), QStringLiteral("Pick at least one day."));

  QTest::keyClicks(name, QStringLiteral("R"));
  EXPECT_TRUE(form->nameProblem()->isHidden()) << "gone with the first letter";
  QTest::keyClick(name, Qt::Key_Backspace);
  EXPECT_TRUE(form->nameProblem()->isVisible()) << "cleared again";
  QTest::keyClicks(name, QStringLiteral("   "));
  // The draft keeps the three spaces as typed; only the check for a name disregards them.
  EXPECT_EQ(draft->name(), "   ");
  EXPECT_TRUE(form->nameProblem()->isVisible()) << "spaces are no name";

  // With the set emptied above, this single click leaves exactly one day, which is enough to clear
  // the line.
  form->dayToggles()->toggles()[1]->click();  // Tuesday
  EXPECT_EQ(draft->block->schedule.days, WeekdaySet{Weekday::tuesday});
  EXPECT_TRUE(form->daysProblem()->isHidden());
}

TEST_F(BlockEditorFormTest, ThirtyCharactersTypedIntoTheNameKeepTheFirst24) {
  open();
  auto* name = nativeForm<QLineEdit>(form->nameField());
  // The input is 26 letters and four digits. The 24th character is x, so y, z and the digits are
  // dropped, from the draft and from the visible field alike.
  QTest::keyClicks(name, QStringLiteral("abcdefghijklmnopqrstuvwxyz1234"));
  EXPECT_EQ(draft->name(), "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(name->text(), QStringLiteral("abcdefghijklmnopqrstuvwx"));
}

TEST_F(BlockEditorFormTest, TheSymbolPopUpOffersTheBlockSymbolsByNameAndShowsTheChosenOne) {
  open();
  const std::vector<VossaOption<domain::IdentitySymbol>>& options = form->symbolPopUp()->value().options;
  ASSERT_EQ(options.size(), domain::blockSymbols.size());
  EXPECT_EQ(options.front().title, QStringLiteral("Sun"));
  EXPECT_EQ(options[3].title, QStringLiteral("Night"));
  EXPECT_EQ(options.back().title, QStringLiteral("Heart"));

  // Writes through the control's own selection, as a choice in the pop-up would. The draft's Block
  // must take the symbol, and the control must then show it at index 3, the place of "Night" in
  // the options checked above.
  form->symbolPopUp()->value().selection.set(domain::IdentitySymbol::moonStars);
  EXPECT_EQ(draft->block->look.symbol, domain::IdentitySymbol::moonStars);
  EXPECT_EQ(form->symbolPopUp()->symbol(), std::optional<std::string>("moon.stars"));
  EXPECT_EQ(form->symbolPopUp()->state().firstMatch(), 3);
}

// Today is Monday 12 October 2026 in Berlin; the edited Block runs on Tuesday and Saturday from
// 08:00 to 10:00 unless a case says otherwise.
TEST(BlockEditorFormText, TheOverlapNamesTheFirstEnabledOtherBlockAndTheDaysInCommon) {
  // No form is opened: the notice's text is computed from the arguments alone, with the kit
  // supplying the time and the calendar.
  BlockKit kit;
  const UUID editedID;
  const Block edited = testBlock({.id = editedID,
                                  .name = "Edited",
                                  .schedule = Schedule::range({Weekday::tuesday, Weekday::saturday}, TimeOfDay(8, 0),
                                                              TimeOfDay(10, 0))});
  const auto block = [](const char* name, WeekdaySet days, TimeOfDay from, TimeOfDay to, bool enabled = true) {
    return testBlock({.id = UUID(), .name = name, .schedule = Schedule::range(std::move(days), from, to), .enabled = enabled});
  };
  const WeekdaySet tueToThu{Weekday::tuesday, Weekday::wednesday, Weekday::thursday};
  const Block reading = block("Reading", tueToThu, TimeOfDay(7, 0), TimeOfDay(9, 0));
  const Block walk = block("Walk", {Weekday::saturday}, TimeOfDay(9, 30), TimeOfDay(11, 0));
  // The same days and hours as Reading, so only the enabled flag can be what keeps it out of the
  // notice.
  const Block resting = block("Resting", tueToThu, TimeOfDay(7, 0), TimeOfDay(9, 0), false);
  // Has the edited Block's ID but runs all day on every day, so it would overlap for certain if it
  // were compared. Leaving it out must therefore rest on the ID, not on equal contents.
  Block storedSelf = edited;
  storedSelf.schedule = Schedule::range(domain::Weekdays::everyDay(), TimeOfDay(0, 0), TimeOfDay(0, 0));

  const std::string stricter = " Where they overlap, Vossa follows the stricter one.";
  struct Case {
    const char* name;
    Block working;
    std::vector<Block> blocks;
    std::optional<std::string> notice;
  };
  Block nightly = edited;
  // Monday's run lasts until Tuesday 06:00 and so meets Early, Tuesday 05:00 to 07:00, for one
  // hour. The two day sets share no day, which is why the expected text names none.
  nightly.schedule = Schedule::range({Weekday::monday}, TimeOfDay(22, 0), TimeOfDay(6, 0));
  Block everyDay = edited;
  everyDay.schedule = Schedule::range(domain::Weekdays::everyDay(), TimeOfDay(9, 0), TimeOfDay(17, 0));
  Block weekdays = edited;
  weekdays.schedule = Schedule::range(domain::Weekdays::weekdays(), TimeOfDay(9, 0), TimeOfDay(17, 0));
  // The span runs from the later start to the earlier end: 09:00 to 17:00 against 08:00 to 12:00
  // gives 09:00 to 12:00. The days are those both Blocks have, so Office, though it runs every
  // day, overlaps only on weekdays.
  const Case cases[] = {
      {"one day in common", edited, {reading}, "Overlaps with Reading from 08:00 to 09:00 on Tue." + stricter},
      {"a disabled Block and the edited one are never named", edited, {resting, storedSelf}, std::nullopt},
      {"only the first in the model's order", edited, {walk, reading}, "Overlaps with Walk from 09:30 to 10:00 on Sat." + stricter},
      {"the order reversed", edited, {storedSelf, resting, reading, walk}, "Overlaps with Reading from 08:00 to 09:00 on Tue." + stricter},
      {"only past midnight into the other's day", nightly,
       {block("Early", {Weekday::tuesday}, TimeOfDay(5, 0), TimeOfDay(7, 0))},
       "Overlaps with Early from 05:00 to 06:00." + stricter},
      {"every day", everyDay, {block("Meetings", domain::Weekdays::everyDay(), TimeOfDay(16, 0), TimeOfDay(18, 0))},
       "Overlaps with Meetings from 16:00 to 17:00 every day." + stricter},
      {"the weekdays", weekdays, {block("Office", domain::Weekdays::everyDay(), TimeOfDay(8, 0), TimeOfDay(12, 0))},
       "Overlaps with Office from 09:00 to 12:00 on weekdays." + stricter},
      {"no overlap", edited, {block("Evening", tueToThu, TimeOfDay(18, 0), TimeOfDay(22, 0))}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BlockEditorFormText::overlap(c.working, c.blocks, kit.at(15), kit.seeded.calendar, Locale("en_GB")),
              c.notice);
  }
}

TEST_F(BlockEditorFormTest, TheNoticeFollowsTheDraftAndTheModelsBlocks) {
  open();
  // Sets the schedule directly, so that the overlap below does not depend on what a blank Block
  // starts with.
  draft->block.modify([](Block& b) {
    b.schedule = Schedule::range({Weekday::tuesday, Weekday::saturday}, TimeOfDay(8, 0), TimeOfDay(10, 0));
  });
  EXPECT_TRUE(form->overlapNotice()->isHidden());

  // Only the model's Blocks change here, not the draft, and the notice must appear without events
  // being processed in between. The name contains markup to check that the notice's text carries
  // it unchanged, character for character.
  kit.use({testBlock({.id = UUID(),
                      .name = "Reading <b>later</b>",
                      .schedule = Schedule::range({Weekday::tuesday, Weekday::wednesday}, TimeOfDay(7, 0),
                                                  TimeOfDay(9, 0))})});
  ASSERT_TRUE(form->overlapNotice()->isVisible());
  EXPECT_EQ(form->overlapNotice()->value().text,
            QStringLiteral("Overlaps with Reading <b>later</b> from 08:00 to 09:00 on Tue. Where they overlap, "
                           "Vossa follows the stricter one."));
  EXPECT_EQ(form->overlapNotice()->value().symbol, "square.on.square");
  EXPECT_FALSE(form->overlapNotice()->value().fix.has_value());

  form->dayToggles()->toggles()[1]->click();  // Tuesday off: Saturday alone meets nothing
  EXPECT_TRUE(form->overlapNotice()->isHidden());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
