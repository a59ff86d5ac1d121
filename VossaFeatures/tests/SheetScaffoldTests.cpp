// The sheets' frame and parts: what a breath frame holds live and frozen at a preview time, the
// breath view's texts, timer and picture, the scaffold's layout in the sheet's width, and the
// sheet's Escape and Return.

#include <VossaFeatures/BreathFrame.h>
#include <VossaFeatures/Breathe/BreathPlayerModel.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SheetScaffold.h>

#include <support/BreathKit.h>
#include <ComponentTesting.h>

#include <VossaBreathing/BreathSession.h>
#include <VossaDesign/AccessibleElement.h>

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using breathing::BreathPhase;
using breathing::CaptionMarker;
using breathing::PhaseMarker;
using breathing::SessionScript;
using breathtest::BreathKit;
using domain::BreathEntry;
using domain::BreathLength;
using domain::BreathStyle;
using domain::SessionKey;
namespace testing_support = design::testing_support;

const SessionKey calmOne{BreathStyle::calm, BreathLength::one};
// Breath's default script is 60 s long for this key too; the key changes the spoken minutes, not
// the progress.
const SessionKey calmThree{BreathStyle::calm, BreathLength::three};
const std::string inCaption = "Breathe in through your nose";

PhaseMarker marker(double t, BreathPhase phase, bool natural = false) {
  PhaseMarker m;
  m.t = t;
  m.phase = phase;
  m.isNatural = natural;
  return m;
}

// A calm 1-minute script: settle, in, hold, out, natural breathing from 25 s to 40 s, then a long
// out; one caption over the first in.
SessionScript calmMinute(const SessionKey& key) {
  // With a length of 60, a time t gives progress t / 60 and 60 - t remaining, which is where the
  // tables below get their numbers.
  return SessionScript(key, 60,
                       {marker(0, BreathPhase::settle), marker(4, BreathPhase::inhale), marker(10, BreathPhase::holdIn),
                        marker(14, BreathPhase::exhale), marker(25, BreathPhase::inhale, true),
                        marker(35, BreathPhase::exhale, true), marker(40, BreathPhase::exhale)},
                       {CaptionMarker{4, 10, inCaption}});
}

// A breath kit whose factory hands out `script` for every key, and a player of it.
struct Breath {
  BreathKit k;
  std::shared_ptr<BreathPlayerModel> player;

  explicit Breath(std::function<SessionScript(const SessionKey&)> script = calmMinute, SessionKey key = calmOne) {
    // The factory has to be in place before the model starts and make() builds the player, so that
    // the player gets this script.
    k.breathing->scriptFor = std::move(script);
    appcore::AppModel& model = k.start();
    player = BreathPlayerModel::make(key, BreathEntry::endEarly, model);
  }
  breathing::BreathSession& session() { return player->session(); }
  // Counts the armed timers on the kit's executor that have the breath view's redraw interval;
  // timers with another interval are left out.
  std::size_t frameTimers() const {
    std::size_t n = 0;
    for (const auto& timer : k.kit.exec.armedTimers()) n += timer.interval == SheetBreath::redrawInterval ? 1 : 0;
    return n;
  }
};

// Rebuilds the script's pose as the design library's type, field by field in the order scale,
// brightness, pool scale, pool opacity, so that the two can be compared with ==.
design::OrbPose designPose(const breathing::OrbPose& p) { return {p.scale, p.brightness, p.poolScale, p.poolOpacity}; }

TEST(BreathFrame, APreviewIsTheScriptAtTheClampedTime) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // Each row reads the calm minute at t. At 6 s progress is 6 / 60 = 0.1 and 54 s remain, inside
  // the inhale from 4 to 10 s and its caption. There is no cue while settling or breathing
  // naturally, and at 25 s, right on the marker, the natural phase has already taken over from the
  // exhale.
  const struct {
    double t;
    bool captionsOn;
    // Differs from t where the preview time is out of range: 90 is held at the length of 60, while
    // -5 and NaN become 0.
    double at;  // the time the frame must show
    double progress;
    double remaining;
    std::optional<std::string> cue;
    std::optional<std::string> caption;
    const char* timeLine;
  } rows[] = {
      {0, true, 0, 0, 60, std::nullopt, std::nullopt, "1:00 left · Captions on"},
      {6, true, 6, 0.1, 54, "In", inCaption, "0:54 left · Captions on"},
      {6, false, 6, 0.1, 54, "In", std::nullopt, "0:54 left"},
      {12, true, 12, 0.2, 48, "Hold", std::nullopt, "0:48 left · Captions on"},
      {30, true, 30, 0.5, 30, std::nullopt, std::nullopt, "0:30 left · Captions on"},  // natural breathing
      {25, true, 25, 25.0 / 60, 35, std::nullopt, std::nullopt, "0:35 left · Captions on"},  // on the marker
      {45, false, 45, 0.75, 15, "Out", std::nullopt, "0:15 left"},
      {45, true, 45, 0.75, 15, "Out", std::nullopt, "0:15 left · Captions on"},
      {60, true, 60, 1, 0, "Out", std::nullopt, "0:00 left · Captions on"},
      {90, true, 60, 1, 0, "Out", std::nullopt, "0:00 left · Captions on"},
      {-5, true, 0, 0, 60, std::nullopt, std::nullopt, "1:00 left · Captions on"},
      {nan, true, 0, 0, 60, std::nullopt, std::nullopt, "1:00 left · Captions on"},
  };
  // One unstarted player serves the whole table, because a preview reads the script and not the
  // clock. Captions are a setting of the session and so are set for each row.
  Breath breath;
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "t = " << row.t << (row.captionsOn ? ", captions on" : ", captions off"));
    breath.session().setCaptionsOn(row.captionsOn);
    const BreathFrame frame = BreathFrame::make(breath.session(), row.t);
    EXPECT_DOUBLE_EQ(frame.progress, row.progress);
    EXPECT_DOUBLE_EQ(frame.remaining, row.remaining);
    EXPECT_EQ(frame.cue, row.cue);
    EXPECT_EQ(frame.cueOpacity, 1);
    EXPECT_EQ(frame.caption, row.caption);
    // Taken at the clamped time: the row with 90 must have the pose of 60.
    EXPECT_EQ(frame.pose, designPose(breath.session().script().pose(row.at)));
    EXPECT_EQ(SheetBreath::look(frame, 1, row.captionsOn).timeLine.toStdString(), row.timeLine);
  }
}

TEST(BreathFrame, LiveIsTheSessionNow) {
  const struct {
    double at;  // seconds since the start
    double progress;
    std::optional<std::string> cue;
    std::optional<std::string> caption;
    // False just for 40.2 s, which is 0.2 s into the exhale that starts at 40, while its cue is
    // still fading. Without a cue, as at 30 s, the opacity is 1 too.
    bool fullCue;  // the cue at opacity 1 (else the phase's fade)
  } rows[] = {
      {6, 0.1, "In", inCaption, true},
      {30, 0.5, std::nullopt, std::nullopt, true},
      {40.2, 40.2 / 60, "Out", std::nullopt, false},
      {45, 0.75, "Out", std::nullopt, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.at << " s");
    // A new breath for each row, so that advance(row.at) counts from its own start and the rows do
    // not add up.
    Breath breath;
    breath.session().setCaptionsOn(true);
    breath.player->start();
    breath.k.kit.exec.advance(row.at);
    const BreathFrame frame = BreathFrame::make(breath.session(), std::nullopt);
    EXPECT_NEAR(frame.progress, row.progress, 1e-9);
    EXPECT_EQ(frame.progress, breath.session().liveProgress());
    EXPECT_EQ(frame.remaining, breath.session().remaining());
    EXPECT_EQ(frame.cue, row.cue);
    EXPECT_EQ(frame.caption, row.caption);
    EXPECT_EQ(frame.cueOpacity, breath.session().liveCueOpacity());
    EXPECT_EQ(frame.cueOpacity == 1, row.fullCue);
    EXPECT_EQ(frame.pose, designPose(breath.session().livePose()));
  }

  // 61 s is one second past the script's end. Progress stops at 1 and nothing remains, and unlike
  // the preview at 60 s, which still says "Out", the finished live frame has no cue.
  Breath finished;
  finished.player->start();
  finished.k.kit.exec.advance(61);
  ASSERT_TRUE(finished.session().isFinished());
  const BreathFrame end = BreathFrame::make(finished.session(), std::nullopt);
  EXPECT_EQ(end.progress, 1);
  EXPECT_EQ(end.remaining, 0);
  EXPECT_EQ(end.cue, std::nullopt);
}

TEST(BreathFrame, ScriptsWithoutLengthMarkersOrCaptions) {
  // No length: the breath counts as done, live and in preview.
  Breath empty([](const SessionKey& key) { return SessionScript(key, 0, {marker(0, BreathPhase::inhale)}, {}); });
  // The empty optional is the live frame, here of a breath that has not started. Progress cannot
  // be worked out by dividing by a length of 0, so it has to be 1 by rule, also for a preview time
  // past the end.
  for (std::optional<double> preview : {std::optional<double>(), std::optional<double>(0.0), std::optional<double>(5.0)}) {
    const BreathFrame frame = BreathFrame::make(empty.session(), preview);
    EXPECT_EQ(frame.progress, 1) << (preview ? "preview" : "live");
    EXPECT_EQ(frame.remaining, 0);
  }
  empty.player->start();
  EXPECT_EQ(BreathFrame::make(empty.session(), std::nullopt).progress, 1);

  // No markers and no captions: the script's settling pose, no cue, no caption, at any time.
  Breath bare([](const SessionKey& key) { return SessionScript(key, 60, {}, {}); });
  // On, so that a missing caption can be put down to the script and not to the setting.
  bare.session().setCaptionsOn(true);
  for (double t : {0.0, 30.0, 60.0}) {
    const BreathFrame frame = BreathFrame::make(bare.session(), t);
    EXPECT_EQ(frame.cue, std::nullopt);
    EXPECT_EQ(frame.caption, std::nullopt);
    EXPECT_EQ(frame.pose, designPose(breathing::SessionScript(calmOne, 60, {}, {}).pose(t)));
  }
  bare.player->start();
  bare.k.kit.exec.advance(10);
  EXPECT_EQ(BreathFrame::make(bare.session(), std::nullopt).cue, std::nullopt);
}

TEST(SheetBreath, TheSpokenLabelNamesMinutesAndTheTruncatedPercent) {
  // The percent is cut, not rounded: 0.379 gives 37 and 0.999 gives 99, so 100 is not announced
  // before the breath is done. NaN counts as 0, and one minute takes the singular.
  const struct {
    int minutes;
    double progress;
    const char* spoken;
  } rows[] = {
      {3, 0.5, "Calm breath, 3 minutes, 50% done"},
      {1, 0.379, "Calm breath, 1 minute, 37% done"},
      {1, 0.999, "Calm breath, 1 minute, 99% done"},
      {5, 1, "Calm breath, 5 minutes, 100% done"},
      {1, std::numeric_limits<double>::quiet_NaN(), "Calm breath, 1 minute, 0% done"},
  };
  for (const auto& row : rows) {
    BreathFrame frame;
    frame.progress = row.progress;
    EXPECT_EQ(SheetBreath::look(frame, row.minutes, false).spokenLabel.toStdString(), row.spoken);
  }
}

struct SheetBreathView : testing_support::DesignTest {};

TEST_F(SheetBreathView, ALiveViewTicksOnlyWhileShownAndTheBreathRuns) {
  Breath breath(calmMinute, calmThree);
  auto host = testing_support::host();
  auto* view = new SheetBreath(breath.player, std::nullopt, host.get());
  // 472 is the width left in a 520 wide sheet after 24 points of padding on both sides.
  testing_support::lay(*view, 472);
  // Redrawing starts with being shown, before the player has started, and uses one timer.
  EXPECT_TRUE(view->isRedrawing());
  EXPECT_EQ(breath.frameTimers(), 1u);
  EXPECT_EQ(design::accessibleElement(view)->label.toStdString(), "Calm breath, 3 minutes, 0% done");

  breath.player->start();
  // 30 s of the 60 s script is 50%, although the label says 3 minutes: the minutes follow the key
  // and the percent follows the script.
  breath.k.kit.exec.advance(30);
  EXPECT_EQ(view->currentLook().frame, BreathFrame::make(breath.session(), std::nullopt));
  EXPECT_EQ(design::accessibleElement(view)->label.toStdString(), "Calm breath, 3 minutes, 50% done");

  // Hiding stops the redraws while the breath runs on. Showing again must arm one timer, not a
  // second beside an old one.
  view->hide();
  EXPECT_FALSE(view->isRedrawing());
  view->show();
  EXPECT_TRUE(view->isRedrawing());
  EXPECT_EQ(breath.frameTimers(), 1u);

  // Ending the session stops the view straight away, with no time advanced for it to notice.
  // Hiding and showing it again must not bring the timer back.
  breath.session().end();
  EXPECT_TRUE(breath.session().isFinished());
  EXPECT_FALSE(view->isRedrawing());
  EXPECT_EQ(breath.frameTimers(), 0u);
  view->hide();
  view->show();
  EXPECT_FALSE(view->isRedrawing());

  // Nothing fires for a view that has gone.
  Breath other;
  auto* gone = new SheetBreath(other.player, std::nullopt, host.get());
  testing_support::lay(*gone, 472);
  other.player->start();
  // The view goes while its player lives on. Had a timer outlasted it, the advance below could
  // call into a deleted widget; the count of 0 shows that none is left.
  delete gone;
  other.k.kit.exec.advance(1);
  EXPECT_EQ(other.frameTimers(), 0u);
}

TEST_F(SheetBreathView, APreviewIsDrawnOnceAndStaysStill) {
  Breath breath;
  auto host = testing_support::host();
  auto* view = new SheetBreath(breath.player, 30.0, host.get());
  testing_support::lay(*view, 472);
  EXPECT_FALSE(view->isRedrawing());
  EXPECT_EQ(breath.frameTimers(), 0u);
  EXPECT_EQ(view->currentLook().frame.progress, 0.5);

  const QImage first = testing_support::picture(*view, 2);
  breath.player->start();  // the player moving on changes nothing in a preview
  breath.k.kit.exec.advance(0.1);
  QApplication::processEvents();
  const QImage second = testing_support::picture(*view, 2);
  EXPECT_EQ(first, second);
  EXPECT_EQ(breath.frameTimers(), 0u);

  // Half the ring is drawn: the track's colour on the left, the progress colour on the right.
  const QRectF ring((view->width() - SheetBreath::ringDiameter) / 2, 0, SheetBreath::ringDiameter,
                    SheetBreath::ringDiameter);
  // The picture was made at scale 2, so a point in the view is multiplied by 2 to find its pixel.
  const auto at = [&](QPointF p) { return first.pixel(static_cast<int>(p.x() * 2), static_cast<int>(p.y() * 2)); };
  // Half a point in from the ring's edge, so that the sample falls on its line and not on the
  // background beside it.
  const QPointF right(ring.right() - 0.5, ring.center().y());
  const QPointF left(ring.left() + 0.5, ring.center().y());
  EXPECT_NE(at(right), at(left));
  EXPECT_TRUE(testing_support::saveReview(first, testing_support::picture(*view, 2), "sheet-breath-preview.png"));
}

TEST_F(SheetBreathView, TheCueLineKeepsItsHeightWithoutACue) {
  Breath breath;
  auto host = testing_support::host();
  // 45 s lies in the last exhale and has a cue; 30 s lies in natural breathing and has none. Both
  // are outside the caption's 4 to 10 s, so a difference in height could come only from the cue
  // line.
  auto* withCue = new SheetBreath(breath.player, 45.0, host.get());
  auto* natural = new SheetBreath(breath.player, 30.0, host.get());
  ASSERT_TRUE(withCue->currentLook().frame.cue);
  ASSERT_FALSE(natural->currentLook().frame.cue);
  EXPECT_EQ(withCue->heightForWidth(472), natural->heightForWidth(472));
  // A caption adds its lines under the cue line.
  auto* captioned = new SheetBreath(breath.player, 6.0, host.get());
  EXPECT_GT(captioned->heightForWidth(472), natural->heightForWidth(472));
}

// ---- The scaffold

struct Recorder {
  // Counted rather than flagged, so that an action run twice by one key press shows up.
  int cancelled = 0;
  int confirmed = 0;
};

// A block of `height` points of content.
std::unique_ptr<QWidget> block(int height) {
  auto widget = std::make_unique<QWidget>();
  widget->setMinimumHeight(height);
  widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return widget;
}

// A long body of numbered lines.
std::unique_ptr<QWidget> lines(int count) {
  auto widget = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(widget.get());
  column->setContentsMargins(0, 0, 0, 0);
  for (int i = 1; i <= count; ++i) column->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
  return widget;
}

struct Sheet {
  std::unique_ptr<QWidget> host = testing_support::host();
  Recorder recorder;
  SheetScaffold* scaffold;

  Sheet(std::optional<QString> subtitle, bool scrolls, bool atEnd, std::unique_ptr<QWidget> content, int height) {
    // The buttons' actions capture this and count into recorder, so a Sheet has to stay where it
    // was built and must not be moved.
    auto* cancel = new SheetCancelButton(QStringLiteral("Cancel"), [this] { ++recorder.cancelled; });
    auto* confirm = new SheetDefaultButton(QStringLiteral("Start Focus"), [this] { ++recorder.confirmed; });
    scaffold = new SheetScaffold(QStringLiteral("Focus now"), subtitle, scrolls, atEnd, std::move(content),
                                 {new SheetFlexibleSpace, cancel, confirm}, host.get());
    // Placed by hand at 520 wide and the given height, so that the tests can work out positions
    // from these numbers. The rounds of events let layout requests settle before anything is
    // measured.
    scaffold->setGeometry(0, 0, 520, height);
    scaffold->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Where a widget lies in the scaffold.
  QRect in(const QWidget* widget) const {
    return QRect(widget->mapTo(scaffold, QPoint(0, 0)), widget->size());
  }
};

struct SheetScaffoldTest : testing_support::DesignTest {};

TEST_F(SheetScaffoldTest, TheBodyKeepsItsPaddingAndGapsWithOrWithoutASubtitle) {
  for (bool withSubtitle : {false, true}) {
    SCOPED_TRACE(withSubtitle ? "subtitle" : "no subtitle");
    Sheet sheet(withSubtitle ? std::optional<QString>(QStringLiteral("Pick what to keep quiet.")) : std::nullopt,
                false, false, block(40), 400);
    const QRect title = sheet.in(sheet.scaffold->title());
    const QRect content = sheet.in(sheet.scaffold->content());
    EXPECT_EQ(title.topLeft(), QPoint(24, 24));
    EXPECT_EQ(content.left(), 24);
    EXPECT_EQ(content.width(), 520 - 48);
    // The content hangs 14 points below whatever comes right before it: the subtitle if there is
    // one, else the title.
    const QWidget* above = withSubtitle ? static_cast<QWidget*>(sheet.scaffold->subtitle()) : sheet.scaffold->title();
    // QRect::bottom() is the last row inside the rectangle (top + height - 1), so + 1 is the first
    // row below it and + 6 the gap.
    if (withSubtitle) EXPECT_EQ(sheet.in(sheet.scaffold->subtitle()).top(), title.bottom() + 1 + 6);
    else EXPECT_EQ(sheet.scaffold->subtitle(), nullptr);
    EXPECT_EQ(content.top(), sheet.in(above).bottom() + 1 + 14);

    const QRect rule = sheet.in(sheet.scaffold->rule());
    const QRect footer = sheet.in(sheet.scaffold->footer());
    EXPECT_EQ(rule.height(), 1);
    EXPECT_EQ(rule.width(), 520);
    EXPECT_EQ(footer.top(), rule.bottom() + 1);
    EXPECT_EQ(footer.bottom(), 399);
    EXPECT_GE(footer.height(), 64);
    // The flexible space puts the buttons at the trailing end, 10 pt apart and 24 pt in.
    const QRect cancel = sheet.in(sheet.scaffold->cancelButton());
    const QRect confirm = sheet.in(sheet.scaffold->defaultButton());
    // right() is the last column inside the button, so 24 points in from the edge of 520 is column
    // 495.
    EXPECT_EQ(confirm.right(), 520 - 24 - 1);
    EXPECT_EQ(confirm.left(), cancel.right() + 1 + 10);
    EXPECT_EQ(cancel.center().y(), footer.center().y());
    // Both buttons at the large control size.
    EXPECT_EQ(cancel.height(), 32);
    EXPECT_EQ(confirm.height(), 32);
  }
}

TEST_F(SheetScaffoldTest, BodiesFillScrollAndOpenAtTheirEnd) {
  // Scrolling with short content: the body takes the height down to the rule and footer.
  Sheet shortBody(std::nullopt, true, false, block(40), 500);
  EXPECT_EQ(shortBody.in(shortBody.scaffold->body()).top(), 0);
  EXPECT_EQ(shortBody.in(shortBody.scaffold->rule()).top(), shortBody.in(shortBody.scaffold->body()).bottom() + 1);
  EXPECT_EQ(shortBody.in(shortBody.scaffold->footer()).bottom(), 499);

  // Scrolled to the end: a long body opens on its last lines.
  Sheet atEnd(std::nullopt, true, true, lines(80), 400);
  // The cast depends on the scrolls argument: body() is taken as a ContentScroll when it is true
  // and as a FitScroll when it is false.
  auto* area = static_cast<ContentScroll*>(atEnd.scaffold->body())->scrollArea();
  ASSERT_NE(area, nullptr);
  // Shows first that there is something to scroll; with a maximum of 0 the next check would hold
  // for a body left at its top.
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());

  // Not scrolling, taller than the sheet: it scrolls instead of being cut, from the top.
  Sheet tall(std::nullopt, false, true, lines(80), 400);
  // This sheet was made with atEnd set, which has no effect without scrolls: the body opens at 0.
  auto* fit = static_cast<FitScroll*>(tall.scaffold->body());
  ASSERT_NE(fit->scrollArea(), nullptr);
  EXPECT_GT(fit->scrollArea()->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(fit->scrollArea()->verticalScrollBar()->value(), 0);
  EXPECT_EQ(tall.in(tall.scaffold->footer()).bottom(), 399);

  // Not scrolling and fitting: no scroll area at all.
  Sheet fits(std::nullopt, false, false, block(40), 400);
  EXPECT_EQ(static_cast<FitScroll*>(fits.scaffold->body())->scrollArea(), nullptr);
}

TEST_F(SheetScaffoldTest, EscapeAndReturnRunTheirButtonsOnce) {
  Sheet sheet(std::nullopt, false, false, block(40), 300);
  QWidget& window = *sheet.host;
  // Qt hands shortcuts to the active window, so it is made active before keys are sent.
  QApplication::setActiveWindow(&window);
  // With the focus on Cancel, a Return that went to the focused button would raise cancelled in
  // place of confirmed.
  sheet.scaffold->cancelButton()->setFocus();
  // A focused push button of the sheet does not take Return as a dialog's default.
  EXPECT_FALSE(sheet.scaffold->cancelButton()->autoDefault());

  testing_support::pressKey(window, Qt::Key_Escape);
  EXPECT_EQ(sheet.recorder.cancelled, 1);
  EXPECT_EQ(sheet.recorder.confirmed, 0);
  testing_support::pressKey(window, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(sheet.recorder.cancelled, 1);
  EXPECT_EQ(sheet.recorder.confirmed, 1);

  // With the default button disabled, Return and Enter run neither action: they must not fall back
  // on the focused Cancel button.
  sheet.scaffold->defaultButton()->setEnabled(false);
  testing_support::pressKey(window, Qt::Key_Return, QStringLiteral("\r"));
  testing_support::pressKey(window, Qt::Key_Enter, QStringLiteral("\r"));
  EXPECT_EQ(sheet.recorder.confirmed, 1);
  EXPECT_EQ(sheet.recorder.cancelled, 1);

  // A click runs each once too.
  sheet.scaffold->cancelButton()->click();
  EXPECT_EQ(sheet.recorder.cancelled, 2);
}

TEST_F(SheetScaffoldTest, TheTitleIsAHeadingAndTheSectionTitleToo) {
  Sheet sheet(QStringLiteral("Pick <b>what</b> & when"), false, false, block(10), 300);
  const auto title = design::accessibleElement(sheet.scaffold->title());
  ASSERT_TRUE(title);
  EXPECT_TRUE(title->traits.isHeader);
  EXPECT_EQ(title->label, QStringLiteral("Focus now"));
  EXPECT_EQ(sheet.scaffold->subtitle()->text(), QStringLiteral("Pick <b>what</b> & when"));
  SheetSectionTitle section(QStringLiteral("Length"));
  EXPECT_TRUE(design::accessibleElement(&section)->traits.isHeader);
  EXPECT_EQ(design::accessibleElement(&section)->label, QStringLiteral("Length"));
  // Both buttons ask for the large size, which the layout test above measures as 32 points.
  EXPECT_EQ(sheet.scaffold->defaultButton()->style().size, design::CapsuleSize::large);
  EXPECT_EQ(sheet.scaffold->defaultButton()->style().shortcut, QStringLiteral("\u21a9"));
  EXPECT_EQ(sheet.scaffold->cancelButton()->controlSize(), design::BorderedButton::ControlSize::large);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
