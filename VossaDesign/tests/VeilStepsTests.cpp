/*
 * Checks the steps of a veil (picker, player, check-in, ended and resting views) and the chips and
 * capsule buttons they are made of. Each step is built from a plain value holding texts, options
 * and callbacks; the helpers below make such values, and the tests count or record what the
 * callbacks report. A Window supplies the environment and lays the step out, and has to be
 * activated before key presses can act. Steps show the value they were given and leave it to the
 * caller to set a new one after a tap. The rest covers layout with bigger or very long text, what
 * assistive technology reads, and which orb is handed off.
 */
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/InteractionPreview.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/VeilScale.h>
#include <VossaDesign/VeilSteps.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ComponentTesting.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vossa::design;
using namespace vossa::design::testing_support;

namespace {
namespace VOSSA_FILE {

using VeilStepsTest = DesignTest;
using Kind = ChipButtonStyle::Kind;

// A shown top-level window holding one step, made the active window so that its shortcuts act.
struct Window {
  explicit Window(const VeilScale& scale = VeilScale::veil, int biggerSteps = 0) {
    // Colour scheme and text scale are fixed before any step is added, so that sizes and colours
    // do not follow the settings of the machine running the tests.
    setColorScheme(&window, ColorScheme::light);
    setVossaSystemTextScale(&window, 1.0);
    setVossaBiggerText(&window, BiggerText(biggerSteps));
    setEnvironmentEntry(&window, vossaVeilScale, scale);
    column = new QVBoxLayout(&window);
    window.resize(900, 900);
    window.show();
  }
  template <class W>
  W* add(W* widget) {
    // The alignment gives a widget its own preferred width, centred, instead of stretching it
    // across the window. The window owns the widget from here on, so callers keep the returned
    // pointer only for checks.
    column->addWidget(widget, 0, Qt::AlignHCenter);
    widget->show();
    // Pending layout and style events are handled before the window takes its new size, and again
    // afterwards so that the final geometry has reached the widget when the caller measures it.
    QApplication::processEvents();
    window.adjustSize();
    QApplication::processEvents();
    return widget;
  }
  // Adding a step does not activate the window; a test that presses keys calls this once the step
  // is in place.
  void activate() { QApplication::setActiveWindow(&window); }

  QWidget window;
  QVBoxLayout* column;
};

// The callbacks hold references to the two counters, so the counters must still exist whenever a
// button or key can run them. An empty secondaryText means no visible secondary button, even
// though its key and identifier are still passed.
VeilActions::Value actions(int& primary, int& secondary, std::optional<QString> secondaryText, bool isCancel,
                           std::optional<QString> primaryKey = QStringLiteral("↩︎")) {
  return {QStringLiteral("Begin"),
          std::move(primaryKey),
          std::move(secondaryText),
          QStringLiteral("esc"),
          isCancel,
          QStringLiteral("pause.begin"),
          QStringLiteral("pause.notNow"),
          [&primary] { ++primary; },
          [&secondary] { ++secondary; }};
}

std::vector<LengthOption> lengths() {
  return {{1, QStringLiteral("1 min"), QStringLiteral("Breath"), QStringLiteral("1"), QStringLiteral("1 minute")},
          {3, QStringLiteral("3 min"), QStringLiteral("Reset"), QStringLiteral("2"), QStringLiteral("3 minutes")}};
}

VeilPicker::Value picker(int& primary, int& secondary) {
  // The selected length, 3, matches the second entry of lengths(); choosing another length is
  // ignored because the callback is empty.
  return {{QStringLiteral("Take a breath first"), QStringLiteral("Slack is blocked."), OrbPose::rest},
          {lengths(), 3, LengthTileSize::veil, QStringLiteral("Length"), [](int) {}},
          actions(primary, secondary, QStringLiteral("Not now"), true)};
}

TEST_F(VeilStepsTest, ChipLooksFollowKindSelectionAndStateAndGrowWithBiggerText) {
  struct Case {
    const char* name;
    Kind kind;
    bool selected, pressed, hovering;
    InteractionPreview preview;
    bool card;
    std::optional<VossaColor> fill;
    std::optional<VossaColor> border;
    double borderOpacity;
  };
  const auto none = InteractionPreview::none;
  // The rows fix which state wins. Pressed beats hovered, as in "mood pressed" where both are set,
  // and selected beats both. A selected mood becomes a card without a border, while a selected
  // open chip keeps a border at 0.4 opacity. A hover preview has to look the same as a real hover.
  const Case cases[] = {
      {"mood at rest", Kind::mood, false, false, false, none, false, Palette::hoverFill, Palette::line, 1},
      {"mood hovered", Kind::mood, false, false, true, none, false, Palette::hoverFill, Palette::line, 1},
      {"mood pressed", Kind::mood, false, true, true, none, false, Palette::pressedFill, Palette::line, 1},
      {"mood selected, pressed", Kind::mood, true, true, true, none, true, Palette::surface2, std::nullopt, 1},
      {"open at rest", Kind::open, false, false, false, none, false, std::nullopt, Palette::line, 1},
      {"open hovered", Kind::open, false, false, true, none, false, Palette::hoverFill, Palette::line, 1},
      {"open, hover preview", Kind::open, false, false, false, InteractionPreview::hover, false, Palette::hoverFill,
       Palette::line, 1},
      {"open pressed", Kind::open, false, true, false, none, false, Palette::pressedFill, Palette::line, 1},
      {"open selected, hovered", Kind::open, true, false, true, none, false, Palette::selectionFill,
       Palette::accentText, 0.4},
      {"open selected, pressed", Kind::open, true, true, false, none, false, Palette::selectionFill,
       Palette::accentText, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double height = c.kind == Kind::mood ? ChipButtonStyle::moodHeight : ChipButtonStyle::openHeight;
    // The look is computed from plain values, so every combination can be checked without showing
    // a widget or moving a pointer.
    const ChipButtonBody body{{c.selected, height, c.kind}, c.pressed, false, c.hovering, c.preview, BiggerText()};
    const ChipButtonBody::Look look = body.look();
    EXPECT_EQ(look.card, c.card);
    EXPECT_EQ(look.fill, c.fill);
    EXPECT_EQ(look.border, c.border);
    // The opacity means something only when there is a border; the 1 in the selected mood's row is
    // never compared.
    if (c.border) {
      EXPECT_DOUBLE_EQ(look.borderOpacity, c.borderOpacity);
    }
    // Label colour, weight and side margin depend on the kind alone and must stay the same in
    // every state.
    EXPECT_EQ(look.labelColor, c.kind == Kind::mood ? Palette::textPrimary : Palette::accentText);
    EXPECT_EQ(look.labelWeight, c.kind == Kind::mood ? std::nullopt : std::optional(FontWeight::semibold));
    EXPECT_EQ(look.sideMargin, c.kind == Kind::mood ? 14 : 12);
    EXPECT_FALSE(look.focusRing);
  }
  EXPECT_TRUE(
      (ChipButtonBody{{false, 30, Kind::mood}, false, false, false, InteractionPreview::focused}.look().focusRing));

  // Three bigger-text steps: the chips themselves are at least 36 and 34 pt tall.
  Window big(VeilScale::veil, 3);
  // At three steps the minimum heights grow by 6 pt, from 30 to 36 and from 28 to 34. The widget
  // may be taller if its text needs it, so only the minimum in the look is compared exactly.
  auto* mood = big.add(new ChipButton({QStringLiteral("Tense"), {false, 30, Kind::mood}, nullptr}));
  auto* open = big.add(new ChipButton({QStringLiteral("10 min"), {true, 28, Kind::open}, nullptr}));
  EXPECT_GE(mood->height(), 36);
  EXPECT_GE(open->height(), 34);
  EXPECT_EQ(mood->body().look().minimumHeight, 36);
}

TEST_F(VeilStepsTest, AChipFollowsThePointerOverItsCapsuleAndOnlyTheCapsuleClicks) {
  Window w;
  int taps = 0;
  auto* chip = w.add(new ChipButton({QStringLiteral("10 min"), {false, 28, Kind::open}, [&] { ++taps; }}));
  // Inside the widget's rectangle but outside its rounded end: with a height of 28 the end has a
  // radius of 14 around (14, 14), and (1, 1) is about 18.4 away from that centre.
  const QPointF corner(1, 1);
  const QPointF centre = QRectF(chip->rect()).center();
  const auto mouse = [&](QEvent::Type type, QPointF at) {
    // The second button argument is the state after the event, so a press reports the left button
    // as held while a release or a move reports none.
    QMouseEvent event(type, at, chip->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(chip, &event);
  };
  mouse(QEvent::MouseMove, corner);
  EXPECT_FALSE(chip->isHovering());
  mouse(QEvent::MouseMove, centre);
  EXPECT_TRUE(chip->isHovering());
  EXPECT_EQ(chip->body().look().fill, Palette::hoverFill);
  // No real pointer is involved, so the leave event has to be sent by hand to end the hover.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(chip, &leave);
  EXPECT_FALSE(chip->isHovering());

  // A full press and release at the corner must not count, although the event reaches the chip's
  // widget.
  mouse(QEvent::MouseButtonPress, corner);
  mouse(QEvent::MouseButtonRelease, corner);
  EXPECT_EQ(taps, 0);
  mouse(QEvent::MouseButtonPress, centre);
  mouse(QEvent::MouseButtonRelease, centre);
  EXPECT_EQ(taps, 1);
}

TEST_F(VeilStepsTest, ThePrimaryCapsuleTakesItsScalesSizeAndRoleAndShowsTheLabelAloneWithoutAKey) {
  struct Case {
    VeilScale scale;
    int width, height;
    MacTypeRole role;
  };
  for (const Case& c :
       {Case{VeilScale::veil, 260, 44, MacTypeRole::veilButton}, Case{VeilScale::tab, 260, 44, MacTypeRole::veilButton},
        Case{VeilScale::room, 300, 48, MacTypeRole::roomButton}}) {
    SCOPED_TRACE(c.width);
    Window w(c.scale);
    int primary = 0, secondary = 0;
    auto* withKey = w.add(new VeilActions(actions(primary, secondary, std::nullopt, false)));
    // The same actions with no primary key, which should drop both the key hint from the capsule
    // and the shortcut from the button.
    auto* without = w.add(new VeilActions(actions(primary, secondary, std::nullopt, false, std::nullopt)));
    for (VeilActions* a : {withKey, without}) {
      // The width is fixed by the scale, whereas the height is only a lower bound, 44 or 48.
      EXPECT_EQ(a->primaryButton()->width(), c.width);
      EXPECT_GE(a->primaryButton()->height(), c.height);
      EXPECT_EQ(a->primaryButton()->body().labelRole(), c.role);
      EXPECT_EQ(a->primaryButton()->body().style.size, CapsuleSize::pause);
    }
    EXPECT_FALSE(without->primaryButton()->style().shortcut);
    // Both buttons carry the same label and size, so a difference between the pictures comes from
    // the key hint.
    EXPECT_NE(picture(*withKey->primaryButton()), picture(*without->primaryButton()));
  }

  // A caller's "&" is a character of the label, not an Alt shortcut.
  int primary = 0, secondary = 0;
  VeilActions::Value value = actions(primary, secondary, std::nullopt, false);
  value.primary = QStringLiteral("&Stay off");
  VeilActions ampersand(value);
  // Qt turns a single "&" in a button's text into an Alt shortcut, so an empty shortcut together
  // with the full accessible name shows that the character was kept as text.
  EXPECT_TRUE(ampersand.primaryButton()->shortcut().isEmpty());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(ampersand.primaryButton())->text(QAccessible::Name),
            QStringLiteral("&Stay off"));
}

TEST_F(VeilStepsTest, ReturnRunsThePrimaryAndEscapeTheSecondaryOnlyWhenItCancels) {
  struct Case {
    const char* name;
    std::optional<QString> secondary;
    bool isCancel;
    Qt::Key key;
    int primaryRuns, secondaryRuns;
  };
  // Escape needs both a secondary action and isCancel: the third row has only the flag and the
  // fourth only the action, and neither runs anything. The keypad's Enter must act like Return.
  const Case cases[] = {
      {"Return", std::nullopt, false, Qt::Key_Return, 1, 0},
      {"keypad Enter", QStringLiteral("Not now"), true, Qt::Key_Enter, 1, 0},
      {"Escape without a secondary", std::nullopt, true, Qt::Key_Escape, 0, 0},
      {"Escape, secondary not cancel", QStringLiteral("Not now"), false, Qt::Key_Escape, 0, 0},
      {"Escape, secondary cancels", QStringLiteral("Not now"), true, Qt::Key_Escape, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int primary = 0, secondary = 0;
    // A new window and new counters for each case, so a run left over from one key cannot be
    // counted in the next.
    Window w;
    auto* step = w.add(new VeilActions(actions(primary, secondary, c.secondary, c.isCancel)));
    w.activate();
    pressKey(w.window, c.key);
    EXPECT_EQ(primary, c.primaryRuns);
    EXPECT_EQ(secondary, c.secondaryRuns);
    EXPECT_EQ(step->primaryButton()->objectName(), QStringLiteral("pause.begin"));
    // The secondary button object exists in every case and is merely hidden when there is no text
    // for it, so callers can ask for it without a null check.
    EXPECT_EQ(step->secondaryButton()->isVisible(), c.secondary.has_value());
  }

  // Scoped to the step: another window active, or the step hidden, and the key does nothing.
  int primary = 0, secondary = 0;
  Window w;
  auto* step = w.add(new VeilActions(actions(primary, secondary, QStringLiteral("Not now"), true)));
  Window other;
  other.activate();
  // The key still goes to the first window, so it is that window's inactive state that has to stop
  // the shortcut.
  pressKey(w.window, Qt::Key_Return);
  w.activate();
  step->hide();
  pressKey(w.window, Qt::Key_Return);
  pressKey(w.window, Qt::Key_Escape);
  // The counters only go up, so a sum of zero means that neither action ran for any of the three
  // key presses.
  EXPECT_EQ(primary + secondary, 0);
}

TEST_F(VeilStepsTest, ACheckInAnswersReturnWithStayOffAndReportsChipTapsWithoutChangingThem) {
  int stays = 0;
  std::vector<std::optional<QString>> moods;
  std::vector<int> opened;
  const std::vector<MoodOption> options{{QStringLiteral("calm"), QStringLiteral("Calm")},
                                        {QStringLiteral("tense"), QStringLiteral("Tense")},
                                        {QStringLiteral("tired"), QStringLiteral("<b>Tired</b> & low")}};
  const std::vector<OpenLength> open{{5, QStringLiteral("5 min"), QStringLiteral("Open for 5 minutes")},
                                     {10, QStringLiteral("10 min"), QStringLiteral("Open for 10 minutes")},
                                     {15, QStringLiteral("15 min"), QStringLiteral("Open for 15 minutes")}};
  // Builds the same check-in with a chosen mood selected, so the later redraw differs from the
  // first value in the selection alone.
  const auto value = [&](const QString& selection) {
    return VeilCheckIn::Value{
        QStringLiteral("How do you feel now?"),
        MoodPicker::Value{options, selection, QStringLiteral("Mood"),
                          [&](const std::optional<QString>& id) { moods.push_back(id); }},
        QStringLiteral("Stay off"),
        [&] { ++stays; },
        OpenForChips::Value{QStringLiteral("Open for"), open, 10, [&](int minutes) { opened.push_back(minutes); }},
        QStringLiteral("Firm mode keeps it blocked."),
        QStringLiteral("pause.stayOff")};
  };
  Window w;
  auto* checkIn = w.add(new VeilCheckIn(value(QStringLiteral("tense"))));
  w.activate();
  // Focus goes to the 5 minute chip first, the case where Return could open a length instead. The
  // key must still run "Stay off" and leave opened empty.
  checkIn->open()->chips()[0]->setFocus(Qt::TabFocusReason);
  pressKey(w.window, Qt::Key_Return);
  EXPECT_EQ(stays, 1);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(checkIn->actions()->primaryButton()->objectName(), QStringLiteral("pause.stayOff"));
  EXPECT_EQ(checkIn->actions()->primaryButton()->style().shortcut, VeilCheckIn::returnKey);

  const auto selected = [](const std::vector<ChipButton*>& chips) {
    std::vector<bool> flags;
    for (const ChipButton* chip : chips) flags.push_back(chip->value().style.selected);
    return flags;
  };
  EXPECT_EQ(selected(checkIn->open()->chips()), (std::vector<bool>{false, true, false}));
  // The 10 minute chip is already the selected one, and a click on it still reports its minutes.
  checkIn->open()->chips()[1]->click();
  EXPECT_EQ(opened, std::vector<int>{10});

  EXPECT_EQ(selected(checkIn->moods()->chips()), (std::vector<bool>{false, true, false}));
  // Tapping the selected mood reports no value, which asks the caller to clear it; tapping another
  // reports that mood's id. With "tense" selected, the two clicks give nullopt and then "tired".
  checkIn->moods()->chips()[1]->click();
  checkIn->moods()->chips()[2]->click();
  EXPECT_EQ(moods, (std::vector<std::optional<QString>>{std::nullopt, QStringLiteral("tired")}));
  EXPECT_EQ(selected(checkIn->moods()->chips()), (std::vector<bool>{false, true, false}));  // the caller redraws

  // A redraw keeps the chips; a selection no mood has selects none.
  const ChipButton* first = checkIn->moods()->chips()[0];
  checkIn->set(value(QStringLiteral("x")));
  // Comparing pointers shows that set() updated the existing chip instead of building a new one,
  // so pointers to it stay valid across a redraw.
  EXPECT_EQ(checkIn->moods()->chips()[0], first);
  EXPECT_EQ(selected(checkIn->moods()->chips()), (std::vector<bool>{false, false, false}));

  // Read as the caller wrote them: moods as toggles in a labelled group, lengths by their labels.
  EXPECT_EQ(readElements(*checkIn->moods()),
            (QStringList{QStringLiteral("Calm"), QStringLiteral("Tense"), QStringLiteral("<b>Tired</b> & low")}));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(checkIn->moods())->text(QAccessible::Name), QStringLiteral("Mood"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(checkIn->moods()->chips()[0])->role(), QAccessible::CheckBox);
  // The lengths are read by their long labels, such as "Open for 5 minutes", and not by the "5
  // min" drawn on the chip.
  EXPECT_EQ(readElements(*checkIn->open()),
            (QStringList{QStringLiteral("Open for 5 minutes"), QStringLiteral("Open for 10 minutes"),
                         QStringLiteral("Open for 15 minutes")}));
}

TEST_F(VeilStepsTest, ACheckInWithoutItsOptionalPartsShowsTheOrbTheQuestionAndTheButtonOnly) {
  Window w;
  auto* checkIn = w.add(new VeilCheckIn({QStringLiteral("How do you feel now?"), std::nullopt,
                                         QStringLiteral("Stay off"), [] {}, std::nullopt, std::nullopt, std::nullopt}));
  // Parts left out of the value are still created and only hidden, so the accessors can be used
  // either way.
  EXPECT_FALSE(checkIn->moods()->isVisible());
  EXPECT_FALSE(checkIn->open()->isVisible());
  EXPECT_FALSE(checkIn->actions()->secondaryButton()->isVisible());
  EXPECT_TRUE(checkIn->actions()->primaryButton()->objectName().isEmpty());
  int shownTexts = 0;
  // Counts visible labels instead of naming them, so a stray empty caption or detail line would
  // also be noticed.
  for (const QLabel* label : checkIn->findChildren<QLabel*>())
    if (label->isVisible()) ++shownTexts;
  EXPECT_EQ(shownTexts, 1);  // the question
}

TEST_F(VeilStepsTest, TheCueLineKeepsItsHeightAndAFadedCueMovesNothing) {
  const auto player = [](std::optional<QString> cue, double opacity) {
    return VeilPlayer::Value{0.4,
                             OrbPose::rest,
                             std::move(cue),
                             opacity,
                             QStringLiteral("Let the shoulders drop."),
                             QStringLiteral("2 of 5 breaths")};
  };
  Window w;
  auto* bare = w.add(new VeilPlayer(player(std::nullopt, 1)));
  auto* cued = w.add(new VeilPlayer(player(QStringLiteral("Breathe in"), 1)));
  // Both players get the same width, so any difference in height could only come from the missing
  // cue. The line has to be reserved even when there is no cue, or the caption would jump when one
  // appears.
  lay(*bare, 520);
  lay(*cued, 520);
  EXPECT_EQ(bare->height(), cued->height());
  EXPECT_EQ(bare->captionLabel()->geometry(), cued->captionLabel()->geometry());

  cued->set(player(QStringLiteral("Breathe in"), 0));
  QApplication::processEvents();
  // At opacity 0 the cue must leave no trace, so the whole picture has to equal that of the player
  // without a cue.
  EXPECT_EQ(picture(*cued), picture(*bare));
  EXPECT_EQ(cued->captionLabel()->geometry(), bare->captionLabel()->geometry());
}

TEST_F(VeilStepsTest, WithBiggerTextTheColumnsWidenTo600AndTheRestingViewStaysWithinItsColumn) {
  Window w(VeilScale::veil, 2);
  int primary = 0, secondary = 0;
  auto* pick = w.add(new VeilPicker(picker(primary, secondary)));
  auto* checkIn = w.add(new VeilCheckIn({QStringLiteral("How do you feel now?"), std::nullopt,
                                         QStringLiteral("Stay off"), [] {}, std::nullopt, std::nullopt, std::nullopt}));
  auto* ended = w.add(new VeilEnded({QStringLiteral("Your time is up"), QStringLiteral("Slack is blocked again."),
                                     actions(primary, secondary, std::nullopt, false)}));
  // The usual 520 column is 600 wide at two bigger-text steps, for each step that holds a column.
  for (const QWidget* column : std::vector<const QWidget*>{pick, checkIn, ended}) EXPECT_EQ(column->width(), 600);

  const QString line = QStringLiteral("Slack is resting while Deep Work runs, and it will be back when it ends");
  auto* resting = new VeilResting({line, QStringLiteral("Blocked until 12:00.")});
  w.column->addWidget(resting);  // offered the whole window's width
  resting->show();
  QApplication::processEvents();
  // The text wraps, so the window's height is worked out from its width; a fixed height could cut
  // lines off and make the check below meaningless.
  w.window.resize(900, w.window.heightForWidth(900));
  QApplication::processEvents();
  // Unlike the columns above, the resting view keeps its limit of 520 at the same text size, even
  // when offered about 900.
  EXPECT_LE(resting->width(), 520);
  EXPECT_GE(resting->height(), resting->heightForWidth(resting->width()));
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(resting);
  // Line and detail are read as one element, joined by a comma, with no children that would be
  // read a second time.
  EXPECT_EQ(element->text(QAccessible::Name), line + QStringLiteral(", Blocked until 12:00."));
  EXPECT_EQ(element->childCount(), 0);
}

// A name of 500 characters, without a space or with words, markup and a line break, in the
// resting line and the picker's context line: each label wraps it within its column (inside the
// word when one word is longer than a line) and draws every line down to the last.
TEST_F(VeilStepsTest, ALongNameWrapsWithinTheColumnAndEveryLineIsDrawn) {
  // The text grows past 500 characters and is then cut to exactly 500, so both names have the same
  // length and differ only in where they can wrap.
  QString words = QStringLiteral("<b>Night</b>\nshift & <i>study</i> ");
  while (words.size() < 500) words += QStringLiteral("deep work ");
  for (const QString& name : {QString(500, QLatin1Char('W')), words.left(500)}) {
    SCOPED_TRACE(name.left(20).toStdString());
    Window w;
    int primary = 0, secondary = 0;
    VeilPicker::Value value = picker(primary, secondary);
    value.header.context = name;
    auto* pick = w.add(new VeilPicker(value));
    auto* resting = new VeilResting({name, name});
    w.column->addWidget(resting);
    resting->show();
    QApplication::processEvents();
    w.window.resize(900, w.window.heightForWidth(900));
    QApplication::processEvents();

    int labels = 0;
    for (QWidget* step : std::vector<QWidget*>{pick, resting})
      for (QLabel* label : step->findChildren<QLabel*>()) {
        // Compares with the raw name, so a label that had altered the markup or the line break
        // would not be found and the count at the end would fail.
        if (label->text() != name) continue;
        ++labels;
        const int line = QFontMetrics(label->font()).height();
        EXPECT_LE(label->width(), step->width());
        EXPECT_GE(label->height(), 8 * line);  // many lines, not one or two
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // Ink from the first line to the last, all inside the label.
        const QImage image = label->grab().toImage();
        // The corner pixel stands for the background, and any pixel that differs from it counts as
        // ink.
        const QRgb background = image.pixel(0, 0);
        // The value -1 means no ink found yet. The first row with ink sets top once, and each
        // later one moves bottom down; one such pixel is enough to settle a row.
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
              if (top < 0) top = y;
              bottom = y;
              break;
            }
        EXPECT_GE(top, 0);
        EXPECT_LT(top, line);
        // Ink must reach into the last two line heights: with a 20 pixel line and a 400 pixel
        // label, the lowest ink must lie below row 360.
        EXPECT_GT(bottom, image.height() - 2 * line) << "drawn down to " << bottom << " of " << image.height();
      }
    EXPECT_EQ(labels, 3);  // the context line, the resting line and its detail
  }
}

TEST_F(VeilStepsTest, EveryStepButTheRestingViewHandsItsPoollessOrbOff) {
  Window w;
  auto* handoff = new OrbHandoff(&w.window);
  // The entry is set before any step is added, so each orb finds the hand-off as soon as its step
  // is shown.
  setEnvironmentEntry(&w.window, vossaVeilOrbNamespace, QPointer<OrbHandoff>(handoff));
  int primary = 0, secondary = 0;
  auto* pick = w.add(new VeilPicker(picker(primary, secondary)));
  // The earlier steps stay visible while later ones are added, so these checks show that the
  // newest orb takes the place of the one before it.
  EXPECT_EQ(handoff->orb(), pick->header()->orb());
  EXPECT_EQ(pick->header()->orb()->orbSize(), VeilScale::veil.pickerOrb);
  auto* player = w.add(new VeilPlayer({0, OrbPose::inhaled, std::nullopt, 0, std::nullopt, std::nullopt}));
  EXPECT_EQ(handoff->orb(), player->orb());
  auto* ended = w.add(new VeilEnded(
      {QStringLiteral("Done"), QStringLiteral("Blocked again."), actions(primary, secondary, std::nullopt, false)}));
  EXPECT_EQ(handoff->orb(), ended->orb());
  auto* checkIn = w.add(new VeilCheckIn({QStringLiteral("How do you feel?"), std::nullopt, QStringLiteral("Stay off"),
                                         [] {}, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(handoff->orb(), checkIn->orb());
  for (const Orb* orb : {pick->header()->orb(), player->orb(), ended->orb(), checkIn->orb()})
    EXPECT_FALSE(orb->showsPool());

  // Hiding a step withdraws its orb. Once all four are hidden nothing is left to hand off, so the
  // resting view added next would be noticed if it offered an orb.
  for (QWidget* step : std::vector<QWidget*>{pick, player, ended, checkIn}) step->hide();
  EXPECT_EQ(handoff->orb(), nullptr);
  w.add(new VeilResting({QStringLiteral("Resting"), std::nullopt}));
  EXPECT_EQ(handoff->orb(), nullptr);

  // On the room scale the orbs take the room's diameters.
  setEnvironmentEntry(&w.window, vossaVeilScale, VeilScale::room);
  EXPECT_EQ(player->orb()->orbSize(), VeilScale::room.playerOrb);
  EXPECT_EQ(player->ring()->width(), static_cast<int>(VeilScale::room.ringDiameter));
  EXPECT_EQ(checkIn->orb()->orbSize(), VeilScale::room.checkInOrb);
}

}  // namespace VOSSA_FILE
}  // namespace
