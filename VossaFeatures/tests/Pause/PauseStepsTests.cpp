// The pause's five steps over a real pause model on virtual time: the keys each step takes, what
// each shows of the model, what they announce, when their timelines run, and pictures of all five.
#include <VossaFeatures/Pause/PauseSteps.h>

#include <support/BreathKit.h>

#include <ComponentTesting.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/VeilScale.h>
#include <VossaDesign/VeilSteps.h>

#include <DomainModel/ActivityEvent.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using breathtest::BreathKit;
using breathtest::mailbox;
using breathtest::mailboxReach;
using breathtest::studyBlock;
using design::testing_support::DesignTest;
using domain::BreathLength;
using domain::Mode;
using domain::Mood;
using Step = PauseModel::Step;

// What the steps asked to be spoken; a request for screen-reader users only is heard only while
// `screenReader` is on, as the program's announcer does.
struct RecordingAnnouncer final : PauseAnnouncer {
  // Equality covers the text and the priority, so a test can compare the whole list of heard
  // sentences at once, order included.
  struct Heard {
    QString text;
    AnnouncementPriority priority;
    bool operator==(const Heard&) const = default;
  };
  // Off by default, so a scene that leaves it alone hears only what is spoken to everyone.
  bool screenReader = false;
  std::vector<Heard> heard;

  // A request is kept if it is for everyone, or if a screen reader runs; otherwise it is dropped
  // without a trace. An empty list can therefore mean that nothing was asked or that all requests
  // were for screen readers.
  void announce(const QString& text, AnnouncementPriority priority, bool whileScreenReaderRuns) override {
    if (!whileScreenReaderRuns || screenReader) heard.push_back({text, priority});
  }
};

class PauseSteps : public DesignTest {};

// The two check-in values show the same step and differ in how the breath ended: broken off, or
// run to its end. For stayedOff the model stays at its first step, because the widget is built
// without it.
enum class At { picker, player, checkIn, checkInAfterFullBreath, ended, stayedOff };

// A pause of Mailbox brought to a step, with that step shown in an active host window at the
// veil's scale.
struct Scene {
  // Members are destroyed from the last to the first: the window goes with the step inside it,
  // then the announcer and the pause, and this kit last. Keep that order, since the widgets use
  // the pause and the pause uses the kit's model.
  BreathKit k;
  std::shared_ptr<PauseModel> pause;
  std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
  std::unique_ptr<QWidget> window;
  // Belongs to the window as its child; show() deletes the old one before it builds the next.
  QWidget* step = nullptr;

  // The order matters: what is blocked is stored before the program model starts, and a past
  // unlock is recorded before the pause is made, because the pause chooses its first step from
  // them.
  explicit Scene(At at, Mode mode = Mode::gentle, bool dark = false, bool blocked = true) {
    if (blocked) k.store(studyBlock(mode));
    appcore::AppModel& model = k.start();
    // The unlock is dated 12 minutes back with a window of ten, so it ran out 2 minutes ago and
    // the pause opens at its ended step instead of the picker.
    if (at == At::ended)
      model.record(domain::ActivityEvent::unlock(
          domain::UnlockGrant(UUID(), domain::UnlockTarget::app(mailbox.id), std::nullopt, std::nullopt,
                              k.kit.wall() - 12 * 60, domain::UnlockWindow::ten)));
    pause = PauseModel::make(mailboxReach(), model, PauseTiming::immediate);
    // Both check-ins are reached through the player, so they begin a breath as well.
    if (at == At::player || at == At::checkIn || at == At::checkInAfterFullBreath) pause->begin();
    // Leaving the breath at once gives a record that is not completed, and so no offer to open
    // Mailbox.
    if (at == At::checkIn) pause->abandon();
    // One second beyond the script's length lets the breath reach its own end on virtual time,
    // which leaves a completed record.
    if (at == At::checkInAfterFullBreath) k.kit.exec.advance(breathtest::RecordingBreathingFactory::scriptLength + 1);
    window = design::testing_support::host(dark);
    // Set on the window before show() builds the step inside it, so the step's first layout
    // already has the veil's scale.
    design::setEnvironmentEntry(window.get(), design::vossaVeilScale, design::VeilScale::veil);
    show(at);
  }

  void show(At at) {
    // On the first call this is null and deleting it does nothing. Later it takes the previous
    // step out of the window, so two steps never compete for the same keys.
    delete step;
    switch (at) {
      // The false keeps the orb's timeline at rest; RunOnlyWhileTheirStepIsShownAndSomethingMoves
      // builds a second picker with true to see it run.
      case At::picker: step = new PausePickerStep(pause, false, window.get()); break;
      case At::player: step = new PausePlayerStep(pause, announcer, window.get()); break;
      case At::checkIn:
      case At::checkInAfterFullBreath: step = new PauseCheckInStep(pause, window.get()); break;
      case At::ended:
        // Reads the window out of the model's current step, so the pause must already be at Ended
        // when this case runs; the constructor's past unlock sees to that.
        step = new PauseEndedStep(pause, pause->step().as<Step::Ended>()->window, window.get());
        break;
      // The 1 is today's count, the one spoken in "That’s 1 today."
      case At::stayedOff: step = new PauseStayedOffStep(1, announcer, window.get()); break;
    }
    step->adjustSize();
    step->show();
    // Keys are sent to the window, so it is made active, and pending show and layout events are
    // handled before a test looks at the step.
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }

  template <class T>
  T& as() const {
    // T must be the class that show() built for this scene, because a failed cast gives null and
    // is dereferenced here.
    return *dynamic_cast<T*>(step);
  }
  // The key goes to the window and not to the step, so a test also proves that the step picks it
  // up from there. Events are processed before returning, so the model can be read right away.
  void press(Qt::Key key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    design::testing_support::pressKey(*window, key, text, modifiers);
    QApplication::processEvents();
  }
};

struct Press {
  Qt::Key key;
  // A key event carries the typed text beside the key code; arrows and Escape type nothing and
  // leave it empty.
  QString text;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Each row gets a scene of its own, so no key press or choice carries over to the next. The rows
// with Ctrl or Alt expect the state the scene began with.
TEST_F(PauseSteps, EachStepTakesItsKeysWithoutModifiers) {
  // These helpers return a check that holds its expected value by copy, since it runs long after
  // the helper has returned.
  const auto length = [](BreathLength l) { return [l](Scene& s) { EXPECT_EQ(s.pause->length(), l); }; };
  const auto at = [](Step step) { return [step](Scene& s) { EXPECT_EQ(s.pause->step(), step); }; };
  // Compares only the kind of step, not what the step carries.
  const auto stayedOff = [](Scene& s) { EXPECT_TRUE(s.pause->step().is<Step::StayedOff>()); };
  // Arrows stop at the ends. Three times Right in the picker goes 1, 3, 5 and stays at 5. In the
  // check-in, the first Left without a mood takes the last one, so four times Left goes restless,
  // same, calmer and stays at calmer; the first Right takes calmer.
  const struct {
    const char* name;
    At at;
    std::vector<Press> presses;
    std::function<void(Scene&)> expect;
  } rows[] = {
      {"picker 2", At::picker, {{Qt::Key_2, "2"}}, length(BreathLength::three)},
      {"picker 3", At::picker, {{Qt::Key_3, "3"}}, length(BreathLength::five)},
      {"picker Left on one", At::picker, {{Qt::Key_Left, ""}}, length(BreathLength::one)},
      {"picker Right twice and once more", At::picker, {{Qt::Key_Right, ""}, {Qt::Key_Right, ""}, {Qt::Key_Right, ""}},
       length(BreathLength::five)},
      {"picker 4", At::picker, {{Qt::Key_4, "4"}}, length(BreathLength::one)},
      {"picker Ctrl+2", At::picker, {{Qt::Key_2, "2", Qt::ControlModifier}}, length(BreathLength::one)},
      {"picker Alt+3", At::picker, {{Qt::Key_3, "3", Qt::AltModifier}}, length(BreathLength::one)},
      {"picker Return", At::picker, {{Qt::Key_Return, "\r"}}, at(Step::player())},
      {"picker Ctrl+Return", At::picker, {{Qt::Key_Return, "\r", Qt::ControlModifier}}, at(Step::picker())},
      {"picker Escape", At::picker, {{Qt::Key_Escape, ""}}, stayedOff},
      {"player Space", At::player, {{Qt::Key_Space, " "}},
       [](Scene& s) {
         // Space pauses the breath. A second Space does not resume it directly but starts a
         // count-in, which the next row checks.
         EXPECT_TRUE(s.pause->player()->session().state().isPaused());
         // The same status is read twice, from the step's look and from the view that shows it, so
         // a look that never reaches the view fails.
         EXPECT_EQ(s.as<PausePlayerStep>().look()->status, "Space resumes · esc ends the breath");
         EXPECT_EQ(s.as<PausePlayerStep>().player()->value().status, "Space resumes · esc ends the breath");
       }},
      {"player Space twice", At::player, {{Qt::Key_Space, " "}, {Qt::Key_Space, " "}},
       [](Scene& s) { EXPECT_TRUE(s.pause->player()->session().state().isCountingIn()); }},
      {"player Escape", At::player, {{Qt::Key_Escape, ""}},
       [](Scene& s) {
         EXPECT_EQ(s.pause->step(), Step::checkIn());
         // An ASSERT inside a lambda leaves only the lambda, which is enough to keep the next line
         // from reading an empty record.
         ASSERT_TRUE(s.pause->record());
         EXPECT_FALSE(s.pause->record()->completed);
       }},
      {"check-in Right without a mood", At::checkIn, {{Qt::Key_Right, ""}},
       [](Scene& s) { EXPECT_EQ(s.pause->mood(), Mood::calmer); }},
      {"check-in Left", At::checkIn, {{Qt::Key_Left, ""}}, [](Scene& s) { EXPECT_EQ(s.pause->mood(), Mood::restless); }},
      {"check-in Left four times", At::checkIn,
       {{Qt::Key_Left, ""}, {Qt::Key_Left, ""}, {Qt::Key_Left, ""}, {Qt::Key_Left, ""}},
       [](Scene& s) { EXPECT_EQ(s.pause->mood(), Mood::calmer); }},
      {"check-in Return", At::checkIn, {{Qt::Key_Return, "\r"}}, stayedOff},
      {"check-in Escape", At::checkIn, {{Qt::Key_Escape, ""}}, stayedOff},
      {"ended Return", At::ended, {{Qt::Key_Return, "\r"}}, stayedOff},
      {"ended Escape", At::ended, {{Qt::Key_Escape, ""}}, stayedOff},
  };
  for (const auto& row : rows) {
    // Names the row in each failure message, since all rows fail on the same few lines.
    SCOPED_TRACE(row.name);
    Scene s(row.at);
    for (const Press& p : row.presses) s.press(p.key, p.text, p.modifiers);
    row.expect(s);
  }
}

// The ended step shares Return and Escape with the picker but not its length keys, so the way back
// to the picker is a deliberate click.
TEST_F(PauseSteps, OnlyBreatheAgainLeadsFromTheEndedStepBackToThePicker) {
  Scene s(At::ended);
  auto& ended = s.as<PauseEndedStep>();
  // The title takes its 10 minutes from the unlock's window, not from the 12 minutes that have
  // passed since it began.
  EXPECT_EQ(ended.look().title, "That’s your 10 minutes.");
  EXPECT_EQ(ended.look().detail, "Mailbox rests again until 20:25.");
  // Staying off is the primary action here, which agrees with Return leading to the stayed-off
  // step in the key table.
  EXPECT_EQ(ended.ended()->actions()->primaryButton()->objectName(), "veil.stayOff");
  // Both keys choose a length in the picker; here they must leave the step as it is.
  s.press(Qt::Key_2, "2");
  s.press(Qt::Key_Left);
  EXPECT_TRUE(s.pause->step().is<Step::Ended>());
  ended.ended()->actions()->secondaryButton()->click();
  EXPECT_EQ(s.pause->step(), Step::picker());
}

TEST_F(PauseSteps, TheLengthTilesAreSharedValuesAndOnlyTheirIdsSelect) {
  QStringList labels, keys;
  for (const design::LengthOption& option : breathLengthOptions()) {
    labels << option.accessibilityLabel;
    // A missing shortcut shows up as "-" in the failure message instead of throwing.
    keys << option.key.value_or("-");
  }
  EXPECT_EQ(labels, QStringList({"1 minute, Reset, 1 of 3", "3 minutes, Settle, 2 of 3", "5 minutes, Deep, 3 of 3"}));
  EXPECT_EQ(keys, QStringList({"1", "2", "3"}));

  Scene s(At::picker);
  design::LengthTilePicker& tiles = *s.as<PausePickerStep>().picker()->tiles();
  // A tile's id is its length in minutes, so the selection is 1, then 5, not an index from 0 to 2.
  EXPECT_EQ(tiles.value().selection, 1);
  // None of these ids is an offered length: 2 and 4 lie between tiles, 0 and 6 just outside, and
  // -1 is negative. The value is fetched anew for each call, as a selection may replace it.
  for (int id : {0, 2, 4, 6, -1}) tiles.value().onSelect(id);
  EXPECT_EQ(s.pause->length(), BreathLength::one);
  tiles.value().onSelect(5);
  EXPECT_EQ(s.pause->length(), BreathLength::five);
  EXPECT_EQ(tiles.value().selection, 5);  // the tiles follow the model
}

TEST_F(PauseSteps, ThePickerNamesItsPartsForAssistiveTechnologies) {
  // Firm mode changes the picker's title and its context sentence, both of which the header's
  // label must contain.
  Scene s(At::picker, Mode::firm);
  auto& picker = s.as<PausePickerStep>();
  EXPECT_EQ(picker.look().title, "Not right now");
  EXPECT_EQ(picker.picker()->objectName(), "veil.picker");
  EXPECT_EQ(picker.picker()->actions()->primaryButton()->objectName(), "veil.begin");
  EXPECT_EQ(picker.picker()->actions()->secondaryButton()->objectName(), "veil.stayOff");
  // The header is read as one element, with the context first and the title last. Its children are
  // ignored so that a screen reader does not read the two labels a second time.
  const std::optional<design::AccessibleElement> header = design::accessibleElement(picker.picker()->header());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->label, "Study ends at 20:25. A breath can still help. Not right now.");
  EXPECT_TRUE(header->traits.isHeader);
  EXPECT_EQ(header->children, design::AccessibleElement::Children::ignore);
}

// The percentage is cut off, not rounded: 0.999 gives 99 and 0.429 gives 42, so 100% is heard only
// once the breath is complete. One minute takes the singular.
TEST_F(PauseSteps, ThePlayerLabelCountsWholePercentsDone) {
  EXPECT_EQ(pausePlayerLabel(BreathLength::five, 0.999), "Calm breath, 5 minutes, 99% done");
  EXPECT_EQ(pausePlayerLabel(BreathLength::three, 0.429), "Calm breath, 3 minutes, 42% done");
  EXPECT_EQ(pausePlayerLabel(BreathLength::one, 1), "Calm breath, 1 minute, 100% done");

  Scene s(At::player);
  // Time has to pass first, or a label stuck at its first value would pass as well.
  s.k.kit.exec.advance(4);
  auto& player = s.as<PausePlayerStep>();
  EXPECT_EQ(player.player()->objectName(), "veil.player");
  const std::optional<design::AccessibleElement> element = design::accessibleElement(player.player());
  ASSERT_TRUE(element);
  // The expected label is built from the session's progress at this moment, so the label on the
  // widget must be up to date and not merely well formed.
  EXPECT_EQ(element->label, pausePlayerLabel(BreathLength::one, s.pause->player()->session().progress()));
  // Pins the leading digit of the percentage, so the line above cannot pass with both sides at 0%.
  EXPECT_TRUE(element->label.startsWith("Calm breath, 1 minute, 3")) << element->label.toStdString();
}

TEST_F(PauseSteps, TheCheckInOffersWhatTheOptionsAllow) {
  const struct {
    const char* name;
    At at;
    Mode mode;
    bool blocked;
    // The short text on each chip; chipNames holds what assistive technologies read, which also
    // names what will be opened.
    QStringList chips;
    QStringList chipNames;
    // The completed row expects 10 although its scene records no unlock, so the middle length is
    // marked even before a first use.
    std::optional<int> lastUsed;
    std::optional<QString> footnote;
  } rows[] = {
      {"nothing blocked: stay off only", At::checkIn, Mode::gentle, false, {}, {}, std::nullopt, std::nullopt},
      {"gentle, ended early", At::checkIn, Mode::gentle, true, {}, {}, std::nullopt,
       "You ended the breath early, so Mailbox stays closed for now."},
      {"firm", At::checkIn, Mode::firm, true, {}, {}, std::nullopt, "Study ends at 20:25."},
      {"gentle, completed", At::checkInAfterFullBreath, Mode::gentle, true, {"5 min", "10 min", "15 min"},
       {"Open Mailbox for 5 minutes", "Open Mailbox for 10 minutes", "Open Mailbox for 15 minutes"}, 10,
       std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s(row.at, row.mode, false, row.blocked);
    // The scene picks the widget by its At value and not by the model, so this confirms that the
    // pause has really arrived at the check-in too.
    ASSERT_EQ(s.pause->step(), Step::checkIn());
    auto& step = s.as<PauseCheckInStep>();
    design::VeilCheckIn& checkIn = *step.checkIn();
    EXPECT_EQ(step.look().footnote, row.footnote);
    EXPECT_TRUE(checkIn.moods()->isVisible());
    EXPECT_EQ(checkIn.moods()->chips().size(), 3u);
    EXPECT_TRUE(checkIn.actions()->primaryButton()->isVisible());
    EXPECT_EQ(checkIn.actions()->primaryButton()->objectName(), "veil.stayOff");
    // The row of open chips is hidden as a whole when nothing may be opened; the moods and the
    // stay-off button are there in every case.
    EXPECT_EQ(checkIn.open()->isVisible(), !row.chips.isEmpty());
    QStringList chips, names;
    // Chips are gathered from a visible row only, so a hidden row counts as empty whatever chips
    // it may still hold.
    if (checkIn.open()->isVisible())
      for (design::ChipButton* chip : checkIn.open()->chips()) {
        chips << chip->value().label;
        names << QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name);
      }
    EXPECT_EQ(chips, row.chips);
    EXPECT_EQ(names, row.chipNames);
    EXPECT_EQ(checkIn.open()->value().lastUsed, row.lastUsed);
    // The footnote is a shown label only when there is one.
    EXPECT_EQ(design::testing_support::readElements(checkIn).contains(row.footnote.value_or("(none)")),
              row.footnote.has_value());
  }
}

TEST_F(PauseSteps, MoodChipsAndOpenChipsReachTheModel) {
  // Only a completed breath offers the open chips, so the scene runs the breath to its end.
  Scene s(At::checkInAfterFullBreath);
  design::VeilCheckIn& checkIn = *s.as<PauseCheckInStep>().checkIn();
  checkIn.moods()->value().onSelect(QString("restless"));
  EXPECT_EQ(s.pause->mood(), Mood::restless);
  EXPECT_EQ(checkIn.moods()->value().selection, "restless");
  // An id that is no mood clears the choice; it does not leave restless selected.
  checkIn.moods()->value().onSelect(QString("sleepy"));
  EXPECT_EQ(s.pause->mood(), std::nullopt);
  // Seven minutes is not an offered window, so the pause stays undecided and the next call can
  // still open Mailbox.
  checkIn.open()->value().onOpen(7);
  EXPECT_EQ(s.pause->outcome(), std::nullopt);
  checkIn.open()->value().onOpen(15);
  EXPECT_EQ(s.pause->outcome(), PauseModel::Outcome::opened(domain::UnlockWindow::fifteen));
}

TEST_F(PauseSteps, NewCaptionsAreSpokenAtLowPriorityOnlyToScreenReaders) {
  for (bool screenReader : {true, false}) {
    SCOPED_TRACE(screenReader ? "screen reader" : "no screen reader");
    // The scene starts at the picker because the captions must be in place before begin() starts
    // the breath; a scene made at the player would have begun it already.
    Scene s(At::picker);
    s.k.breathing->captions = {{0.5, 1.5, "Arrive"}, {2.5, 3.5, "Breathe in slowly"}, {4.5, 5.5, "Let it go"}};
    s.announcer->screenReader = screenReader;
    s.pause->begin();
    s.show(At::player);
    // The first caption starts at 0.5 s, so nothing may be spoken just because the player appears.
    EXPECT_TRUE(s.announcer->heard.empty());
    // Seven seconds pass the end of the last caption at 5.5 s. Each caption is spoken once, and
    // the gaps between them add no empty announcements.
    s.k.kit.exec.advance(7);
    std::vector<RecordingAnnouncer::Heard> expected;
    if (screenReader)
      expected = {{"Arrive", AnnouncementPriority::low},
                  {"Breathe in slowly", AnnouncementPriority::low},
                  {"Let it go", AnnouncementPriority::low}};
    EXPECT_EQ(s.announcer->heard, expected);
  }
}

TEST_F(PauseSteps, TheStayedOffStepSpeaksAndBloomsEachTimeItIsShown) {
  Scene s(At::stayedOff);
  auto& step = s.as<PauseStayedOffStep>();
  // The scene has shown the step once already; hiding and showing it makes the second time, hence
  // two sentences and a bloom of 2.
  step.hide();
  step.show();
  QApplication::processEvents();
  // The announcer's screen reader is off in this scene, so hearing the sentence at all proves that
  // it is meant for everyone.
  const RecordingAnnouncer::Heard sentence{"Nice. That’s 1 today.", AnnouncementPriority::standard};
  EXPECT_EQ(s.announcer->heard, std::vector<RecordingAnnouncer::Heard>({sentence, sentence}));
  EXPECT_EQ(step.bloom(), 2);
  EXPECT_EQ(step.orb()->trigger(), 2);
  // The sentence stands centred under the orb.
  const QImage picture = design::testing_support::picture(step, 1);
  // The bounds start crossed, so a picture without any text fails at the ASSERT_LT below instead
  // of looking centred.
  int left = picture.width(), right = 0;
  // Only the lower half is searched, which keeps the orb above from widening the bounds. Pixels at
  // half opacity or less are skipped as soft edges of the letters.
  for (int y = picture.height() / 2; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (qAlpha(picture.pixel(x, y)) > 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_LT(left, right);
  // Compares the two margins. In a picture 200 pixels wide, text from 40 to 159 has 40 on the left
  // and 200 - 1 - 159 = 40 on the right; 3 pixels of difference are allowed.
  EXPECT_NEAR(left, picture.width() - 1 - right, 3);

  auto* column = design::testing_support::descendant<design::VeilColumn>(step);
  ASSERT_TRUE(column);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(column)->text(QAccessible::Name), "Nice. That’s 1 today.");
}

TEST_F(PauseSteps, RunOnlyWhileTheirStepIsShownAndSomethingMoves) {
  // The timeline needs both a visible step and a breath in motion. The test takes away one at a
  // time and gives it back, so each condition is seen to stop and restart it.
  Scene s(At::player);
  auto& player = s.as<PausePlayerStep>();
  EXPECT_TRUE(player.isAnimating());
  s.press(Qt::Key_Space, " ");
  EXPECT_FALSE(player.isAnimating());  // paused: a still frame
  s.press(Qt::Key_Space, " ");
  EXPECT_FALSE(player.isAnimating());  // counting in
  // Enough to get past the count-in that the second Space started.
  s.k.kit.exec.advance(3.5);
  EXPECT_TRUE(player.isAnimating());
  player.hide();
  EXPECT_FALSE(player.isAnimating());
  player.show();
  EXPECT_TRUE(player.isAnimating());
  // The widget itself stays visible here, so it is the model's change of step that stops the
  // timeline.
  s.pause->abandon();  // the pause leaves the player step
  EXPECT_FALSE(player.isAnimating());

  Scene resting(At::picker);
  EXPECT_FALSE(resting.as<PausePickerStep>().isAnimating());
  // A second picker in the same window, which owns it as a child; the scene's own step stays in
  // place.
  auto* breathing = new PausePickerStep(resting.pause, true, resting.window.get());
  breathing->show();
  EXPECT_TRUE(breathing->isAnimating());
  breathing->hide();
  EXPECT_FALSE(breathing->isAnimating());
}

// The parts of a step from top to bottom, as their tops in the step.
std::vector<int> tops(const QWidget& step, const std::vector<const QWidget*>& parts) {
  std::vector<int> found;
  // A part may be nested several widgets deep, so its position is mapped into the step. Each part
  // must be a descendant of the step for this to work.
  for (const QWidget* part : parts) found.push_back(part->mapTo(&step, QPoint(0, 0)).y());
  return found;
}

// A picture's ground: the veil's colour over the page's.
void veilGround(QImage& image, bool dark) {
  // A new QImage holds undefined pixels, so the fill comes first; the veil is then blended over
  // it, and the page shows through as far as the veil's colour is translucent.
  image.fill(design::Palette::bg.color(dark, false, false));
  QPainter painter(&image);
  // The painter measures in points on an image with a device pixel ratio, so the rectangle uses
  // the image's size in points, not in pixels.
  painter.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), design::Palette::veil.color(dark, false, false));
}

// Pictures side by side on the veil's ground, top-aligned, 24 pt apart.
QImage sideBySide(const std::vector<QImage>& pictures, bool dark) {
  // Needs at least one picture, and takes the first one's ratio for all of them.
  const double ratio = pictures.front().devicePixelRatio();
  int width = 0, height = 0;
  for (const QImage& p : pictures) {
    // Widths add up in device pixels, so the gap is scaled too. Two pictures of 200 pixels at
    // ratio 2 give 2 * (200 + 48) = 496, with a gap after the last one as well.
    width += p.width() + static_cast<int>(24 * ratio);
    height = std::max(height, p.height());
  }
  QImage row(width, height, QImage::Format_ARGB32_Premultiplied);
  // Must come before veilGround(), which works out the area to paint from this ratio.
  row.setDevicePixelRatio(ratio);
  veilGround(row, dark);
  QPainter painter(&row);
  double x = 0;
  for (const QImage& p : pictures) {
    painter.drawImage(QPointF(x, 0), p);
    // Drawing positions are in points: a picture of 200 pixels at ratio 2 moves the next one by
    // 100 + 24 = 124.
    x += p.width() / ratio + 24;
  }
  return row;
}

TEST_F(PauseSteps, EveryStepInBothAppearancesForReview) {
  constexpr int ratio = 2;
  for (bool dark : {false, true}) {
    std::vector<QImage> pictures;
    for (At at : {At::picker, At::player, At::checkInAfterFullBreath, At::stayedOff, At::ended}) {
      // The player begins as a picker so that its caption is in place before the breath starts.
      // The caption spans 0 to 10 s and is therefore showing when the picture is taken at 4 s.
      Scene s(at == At::player ? At::picker : at, Mode::gentle, dark);
      if (at == At::player) {
        s.k.breathing->captions = {{0, 10, "Let the shoulders drop. Nothing needs you for a minute."}};
        s.pause->begin();
        s.show(At::player);
        s.k.kit.exec.advance(4);
      }
      s.step->adjustSize();
      // Each step gets at least the veil's column width, so that narrow steps are pictured as wide
      // as the column they stand in.
      const int width = std::max(s.step->width(), int(design::VeilScale::veil.columnWidth));
      // Qt answers -1 when a widget's height does not depend on its width; the adjusted height is
      // kept then.
      const int height = s.step->heightForWidth(width);
      s.step->resize(width, height > 0 ? height : s.step->height());
      QApplication::processEvents();
      if (at == At::picker) {
        // Title and context, tiles, actions, in that order down the column.
        design::VeilPicker& p = *s.as<PausePickerStep>().picker();
        const std::vector<int> y = tops(*s.step, {p.header(), p.tiles(), p.actions()});
        EXPECT_TRUE(y[0] < y[1] && y[1] < y[2]);
      }
      QImage picture(s.step->size() * ratio, QImage::Format_ARGB32_Premultiplied);
      picture.setDevicePixelRatio(ratio);
      veilGround(picture, dark);
      // Draws the children without the widget's own background, which would otherwise cover the
      // ground just painted.
      s.step->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
      pictures.push_back(picture);
    }
    // The indexes follow the inner loop's order: picker, player and check-in in the first row,
    // stayed off and ended in the second.
    const std::vector<QImage> rows = {sideBySide({pictures[0], pictures[1], pictures[2]}, dark),
                                      sideBySide({pictures[3], pictures[4]}, dark)};
    EXPECT_TRUE(design::testing_support::saveReview(
        rows, dark ? QStringLiteral("pause-steps-dark.png") : QStringLiteral("pause-steps-light.png")));
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
