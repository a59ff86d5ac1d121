// The pause screen, the pause view and the resting veil over a real pause model on virtual time:
// the look of each presentation, the room line, the cross-fade and the orb's glide (and their
// reduced-motion forms), what leaving the screen does to a breath, the text size, the resting
// texts, the veils' factories, hostile texts, keys faster than the fade, and pictures.
#include <VossaFeatures/Pause/PauseScreen.h>
#include <VossaFeatures/Pause/PauseView.h>
#include <VossaFeatures/Pause/RestingVeilView.h>

#include <support/BreathKit.h>

#include <ComponentTesting.h>

#include <VossaCopy/Copy.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/SystemSettings.h>
#include <VossaDesign/Tween.h>
#include <VossaDesign/VeilScale.h>
#include <VossaDesign/VeilSteps.h>

#include <DomainModel/ActivityEvent.h>
#include <Platform/QtViewRecipe.h>

#include <QApplication>
#include <QImage>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using blocking::BlockDecision;
using blocking::Reach;
using blocking::RoomReason;
using breathtest::BreathKit;
using breathtest::mailbox;
using breathtest::mailboxReach;
using breathtest::studyBlock;
using design::testing_support::DesignTest;
using design::VeilLight;
using design::VeilScale;
using domain::Mode;
using Step = PauseModel::Step;

class PauseScreenTest : public DesignTest {};

Reach reachWith(Reach::Presentation presentation) {
  Reach reach = mailboxReach();
  reach.presentation = presentation;
  return reach;
}

// The distance must stay below 1.5 points, which leaves room for rounding to whole pixels: an
// offset of (1, 1) is about 1.41 and passes, while (2, 0) fails.
bool nearPoint(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1.5; }

// A veil's content as its panel shows it: over the veil's fill.
QImage onVeil(QWidget& content) {
  QImage image(content.size(), QImage::Format_ARGB32_Premultiplied);
  // The fill stands for the panel behind the content. The render call below asks for the children
  // without the window background, which would otherwise be painted over this colour.
  image.fill(design::Palette::veil.resolve(&content));
  content.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// A pause of Mailbox under a Block, shown by a live screen (or a whole pause view) in an active
// 800 x 600 host window; the motion executor is the app model's, so virtual time moves both.
struct Scene {
  // The kit is the first member and so is destroyed last. The executor and the app model therefore
  // outlive the pause and the widgets that use them.
  BreathKit k;
  std::unique_ptr<QWidget> window;
  std::shared_ptr<PauseModel> pause;
  // Both pointers are borrowed: the host window owns the widgets as their parent. A test may
  // delete the screen itself, since a deleted child leaves its parent's list, but must not use the
  // pointer afterwards. The view stays null unless a whole view was asked for.
  PauseScreen* screen = nullptr;
  PauseView* view = nullptr;

  // Tests name just the options that differ from these defaults. Designated initialisers must
  // follow the order of the declarations, so moving a member can break the calls.
  struct Options {
    Reach reach = mailboxReach();
    Mode mode = Mode::firm;
    bool live = true;
    bool wholeView = false;  // a PauseView with its own pause model, as the veils make it
    bool dark = false;
    // When set, this replaces the study Block that the mode would give, and the mode has no
    // effect.
    std::optional<domain::Block> block;
    std::function<void(QWidget&)> environment;
  };

  // The order matters. The Block is stored before the model starts, the motion executor is set
  // before any widget exists, and the environment is applied to the window before the screen is
  // built inside it, so the first step already sees all three.
  explicit Scene(Options o) {
    k.store(o.block ? *o.block : studyBlock(o.mode));
    appcore::AppModel& model = k.start();
    design::setMotionExecutor(&k.kit.exec);
    window = design::testing_support::host(o.dark);
    window->resize(800, 600);
    if (o.environment) o.environment(*window);
    if (o.wholeView) {
      view = new PauseView(o.reach, model, nullptr, window.get());
      view->setGeometry(window->rect());
      pause = view->pause();
      screen = view->screen();
    } else {
      pause = PauseModel::make(o.reach, model, PauseTiming::standard);
      screen = new PauseScreen(pause, o.live, nullptr, window.get());
      screen->setGeometry(window->rect());
    }
    (view ? static_cast<QWidget*>(view) : screen)->show();
    // Keys are sent to the window, and the step that should answer them needs an active window for
    // its focus. Processing the events lets showing, layout and activation take effect before a
    // test looks.
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }
  ~Scene() {
    // The widgets go while the executor is still set. The global pointer is then cleared before
    // the kit that owns the executor is destroyed, so nothing that runs later can reach a dead
    // object.
    window.reset();
    design::setMotionExecutor(nullptr);
  }

  // No virtual time passes in a press, so presses in a row all fall into the same moment of a
  // running fade.
  void press(Qt::Key key, const QString& text = QString()) {
    design::testing_support::pressKey(*window, key, text);
    QApplication::processEvents();
  }
  // Lets every animation run to its end, and the parts that went go.
  void settle() {
    // Two seconds are longer than the cross-fade and the 1.2 s glide. They are also longer than
    // the 1.6 s hold of a stay-off, so settling after a stay-off lets its report go out.
    k.kit.exec.advance(2);
    QApplication::processEvents();
    // Qt's processEvents() doesn't carry out deferred deletions by itself, so they are sent
    // explicitly. Without this, steps that have faded out could still be found among the
    // descendants.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  design::Orb* orbOf(QWidget* step) const {
    return step ? design::testing_support::descendant<design::Orb>(*step) : nullptr;
  }
  // The centre is taken from a QRectF because QRect::center() rounds to whole numbers: a width of
  // 101 gives 50.5 here. The widget must lie inside the screen, whose coordinates the result uses.
  QPointF centreOf(const QWidget* widget) const {
    return widget->mapTo(screen, QRectF(widget->rect()).center());
  }
};

// Scale and light follow the kind of presentation, and the reason for a room changes nothing but
// its line. The line for missing accessibility takes no app name, unlike the other two.
TEST_F(PauseScreenTest, EachPresentationHasItsScaleAndLightAndOnlyARoomPickerHasTheRoomLine) {
  namespace P = copy::Copy::Pause;
  const struct {
    const char* name;
    Reach::Presentation presentation;
    VeilScale scale;
    VeilLight::Placement light;
    std::optional<std::string> roomLine;
  } rows[] = {
      {"veil", Reach::Presentation::veil(), VeilScale::veil, VeilLight::Placement::window, std::nullopt},
      {"tab page", Reach::Presentation::tabPage(), VeilScale::tab, VeilLight::Placement::window, std::nullopt},
      {"room, small window", Reach::Presentation::room(RoomReason::smallWindow), VeilScale::room,
       VeilLight::Placement::room, P::roomSmallWindow("Mailbox")},
      {"room, full screen", Reach::Presentation::room(RoomReason::fullScreen), VeilScale::room,
       VeilLight::Placement::room, P::roomFullScreen("Mailbox")},
      {"room, no accessibility", Reach::Presentation::room(RoomReason::noAccessibility), VeilScale::room,
       VeilLight::Placement::room, P::roomNoAccessibility()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s({.reach = reachWith(row.presentation)});
    const PauseScreenLook look = s.screen->look();
    EXPECT_EQ(look.scale, row.scale);
    EXPECT_EQ(look.light, row.light);
    EXPECT_EQ(s.screen->light()->placement(), row.light);
    // Every step inside reads the screen's scale.
    ASSERT_NE(s.screen->stepView(), nullptr);
    // The scale is read at the step and not at the screen, which shows that it is handed down to
    // what the step contains.
    EXPECT_EQ(design::environmentEntry(s.screen->stepView(), design::vossaVeilScale), row.scale);
    ASSERT_EQ(s.screen->roomLine() != nullptr, row.roomLine.has_value());
    if (!row.roomLine) continue;
    design::RoleText& line = *s.screen->roomLine();
    EXPECT_EQ(line.text().toStdString(), *row.roomLine);
    EXPECT_EQ(line.role(), design::MacTypeRole::callout);
    EXPECT_TRUE(line.isCentred());
    // Under the picker, 120 points above the bottom edge, at most 520 wide, its lines whole.
    s.settle();
    const QRect at(line.mapTo(s.screen, QPoint(0, 0)), line.size());
    // QRect::bottom() is the last row inside the rectangle, one less than its lower edge. In a
    // screen 600 high, a line whose bottom is 479 gives 600 - 479 - 1 = 120.
    EXPECT_EQ(s.screen->height() - at.bottom() - 1, 120);
    EXPECT_LE(at.width(), 520);
    EXPECT_GE(at.left(), 24);
    // The height needed for the actual width must fit into the line's own height, otherwise a
    // wrapped row would be cut off.
    EXPECT_GE(line.height(), line.heightForWidth(line.width()));
    EXPECT_GT(at.top(), s.centreOf(s.orbOf(s.screen->stepView())).y());
  }
}

TEST_F(PauseScreenTest, TheRoomLineFadesOutWithThePickerAndStaysGone) {
  Scene s({.reach = reachWith(Reach::Presentation::room(RoomReason::smallWindow))});
  ASSERT_NE(s.screen->roomLine(), nullptr);
  s.press(Qt::Key_Return, "\r");
  ASSERT_EQ(s.pause->step(), Step::player());
  // The accessor is empty as soon as the step changes, while the widget may still be fading. The
  // search by object name after settling then shows that the widget itself has gone.
  EXPECT_EQ(s.screen->roomLine(), nullptr);
  s.settle();
  for (const design::RoleText* text : design::testing_support::descendants<design::RoleText>(*s.screen))
    EXPECT_NE(text->objectName(), "veil.roomLine");
  s.press(Qt::Key_Escape);
  ASSERT_EQ(s.pause->step(), Step::checkIn());
  EXPECT_EQ(s.screen->roomLine(), nullptr);
  // The breath was ended early and no window is on offer, so Return at this check-in stays off.
  // The line must not come back at any of the steps that follow the picker.
  s.press(Qt::Key_Return, "\r");
  ASSERT_TRUE(s.pause->step().is<Step::StayedOff>());
  EXPECT_EQ(s.screen->roomLine(), nullptr);
  EXPECT_FALSE(s.screen->look().roomLine);
}

TEST_F(PauseScreenTest, StepsCrossFadeAndThePlayersOrbGlidesFromThePickersCentre) {
  Scene s({});
  QWidget* picker = s.screen->stepView();
  ASSERT_NE(dynamic_cast<PausePickerStep*>(picker), nullptr);
  EXPECT_EQ(design::environmentEntry(picker, design::vossaVeilOrbNamespace), s.screen->handoff());
  // The centre is measured before the breath begins, while the picker is still the current step,
  // and serves as the reference for both ends of the glide.
  const QPointF pickerCentre = s.centreOf(s.orbOf(picker));

  s.pause->begin();
  // stepView() already answers the incoming step, although the outgoing one is still on the
  // screen. The old pointer is kept separately for that reason.
  QWidget* player = s.screen->stepView();
  ASSERT_NE(dynamic_cast<PausePlayerStep*>(player), nullptr);
  // The picker answers nothing more and fades out while the player fades in.
  EXPECT_FALSE(picker->isEnabled());
  EXPECT_EQ(s.screen->fadingSteps(), 1);
  // The player's orb starts where the picker's was.
  QApplication::processEvents();
  ASSERT_EQ(s.screen->handoff()->glidingOrb(), s.orbOf(player));
  ASSERT_TRUE(s.screen->handoff()->glidePosition());
  EXPECT_TRUE(nearPoint(*s.screen->handoff()->glidePosition(), pickerCentre));

  // Half-way through the cross-fade both show; the glide goes on for its 1.2 s.
  s.k.kit.exec.advance(0.3);
  EXPECT_EQ(s.screen->fadingSteps(), 1);
  // 0.3 + 0.35 = 0.65 s, just after the cross-fade, so the old step is no longer counted. The
  // glide has its own, longer time and still reports a position.
  s.k.kit.exec.advance(0.35);
  EXPECT_EQ(s.screen->fadingSteps(), 0);
  EXPECT_TRUE(s.screen->handoff()->glidePosition());
  // 0.65 + 0.6 = 1.25 s, just past the 1.2 s glide. The hand-off has no gliding position left and
  // belongs to the player's orb.
  s.k.kit.exec.advance(0.6);
  QApplication::processEvents();
  EXPECT_FALSE(s.screen->handoff()->glidePosition());
  EXPECT_EQ(s.screen->handoff()->orb(), s.orbOf(player));
  // The orb must rest somewhere other than the picker's centre, otherwise the checks above would
  // pass without any movement.
  EXPECT_FALSE(nearPoint(s.centreOf(s.orbOf(player)), pickerCentre));
}

// Either source alone is enough for reduced motion. It swaps both animations for the same plain
// fade and withdraws the hand-off from the steps, so no orb can glide.
TEST_F(PauseScreenTest, ReducedMotionFromEitherSourcePublishesNoHandOffAndFadesLinearly) {
  const design::Animation reduced = design::Animation::reducedCrossfade();
  const struct {
    const char* name;
    std::function<void(QWidget&)> environment;
    bool reduced;
  } rows[] = {
      {"neither", {}, false},
      {"the design record's flag", [](QWidget& w) { design::setVossaAccessibility(&w, design::VossaAccessibility{.reduceMotion = true}); },
       true},
      {"the desktop's setting",
       [](QWidget& w) { design::setEnvironmentOverrides(&w, {.accessibilityReduceMotion = true}); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s({.environment = row.environment});
    const PauseScreenLook look = s.screen->look();
    EXPECT_EQ(look.reduceMotion, row.reduced);
    EXPECT_EQ(look.crossfade() == reduced, row.reduced);
    EXPECT_EQ(look.handoff() == reduced, row.reduced);
    const QPointer<design::OrbHandoff> published =
        design::environmentEntry(s.screen->stepView(), design::vossaVeilOrbNamespace);
    EXPECT_EQ(published.isNull(), row.reduced);
    s.pause->begin();
    QApplication::processEvents();
    // Without a hand-off the player's orb is in its place at once.
    EXPECT_EQ(s.screen->handoff()->glidePosition().has_value(), !row.reduced);
    // At 0.45 s the reduced fade is over while the normal one still runs, so a single reading
    // tells the two apart.
    s.k.kit.exec.advance(0.45);
    EXPECT_EQ(s.screen->fadingSteps(), row.reduced ? 0 : 1);
  }
  // The desktop's setting changing while the pause shows withdraws the hand-off.
  Scene s({});
  // The current settings are copied and one flag is changed, so that nothing else differs when
  // they are set again. The scene already exists, so the screen has to react to the change and not
  // just read the value when it is made.
  design::SystemSettings settings = design::SystemSettings::current();
  settings.reduceMotion = true;
  design::SystemSettings::setCurrent(settings);
  QApplication::processEvents();
  EXPECT_TRUE(s.screen->look().reduceMotion);
  EXPECT_TRUE(design::environmentEntry(s.screen->stepView(), design::vossaVeilOrbNamespace).isNull());
}

TEST_F(PauseScreenTest, LeavingDuringABreathEndsItOnceAndLeavingElsewhereChangesNothing) {
  // During the breath: one breath is logged, not completed.
  {
    Scene s({});
    // Key 3 picks five minutes and Return begins the breath, so the deletion 3 s later falls well
    // inside it.
    s.press(Qt::Key_3, "3");
    s.press(Qt::Key_Return, "\r");
    s.k.kit.exec.advance(3);
    ASSERT_EQ(s.pause->step(), Step::player());
    // The scene still holds the pause, so the record can be read after the screen is gone.
    // Deleting the screen is what ends the breath here; the test itself doesn't call abandon().
    delete s.screen;
    EXPECT_EQ(s.k.count<domain::ActivityEvent::Breath>(), 1u);
    ASSERT_TRUE(s.pause->record());
    EXPECT_FALSE(s.pause->record()->completed);
    EXPECT_EQ(s.pause->record()->entry, domain::BreathEntry::pause);
    // 400 s are more than the five minutes chosen, so a breath that was still running would finish
    // in this time and be logged a second time.
    s.k.kit.exec.advance(400);
    EXPECT_EQ(s.k.count<domain::ActivityEvent::Breath>(), 1u);
  }
  // At the check-in: neither the outcome nor the record changes.
  {
    Scene s({});
    s.press(Qt::Key_Return, "\r");
    s.press(Qt::Key_Escape);
    ASSERT_EQ(s.pause->step(), Step::checkIn());
    // The record is copied before the screen goes, so a changed mood or a replaced record would
    // show in the comparison.
    const auto record = s.pause->record();
    delete s.screen;
    // The wait is longer than the hold of a stay-off, so a report caused by closing the screen
    // would have arrived by now.
    s.k.kit.exec.advance(5);
    EXPECT_EQ(s.pause->record(), record);
    EXPECT_EQ(s.pause->outcome(), std::nullopt);
    EXPECT_EQ(s.k.count<domain::ActivityEvent::Breath>(), 1u);
    EXPECT_EQ(s.k.count<domain::ActivityEvent::StayedOff>(), 0u);
  }
  // A screen that is not live: its picker's orb rests and leaving never ends a breath.
  {
    Scene s({.live = false});
    auto* picker = dynamic_cast<PausePickerStep*>(s.screen->stepView());
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->look().breathes);
    EXPECT_FALSE(picker->isAnimating());
    // The breath is begun on the model directly, not through the screen. The screen that isn't
    // live then goes away and must leave the session running.
    s.pause->begin();
    s.k.kit.exec.advance(3);
    delete s.screen;
    EXPECT_EQ(s.k.count<domain::ActivityEvent::Breath>(), 0u);
    EXPECT_TRUE(s.pause->player()->session().state().isRunning());
    // The breath that outlived its screen is ended by hand, so it isn't still running when the
    // scene is taken down.
    s.pause->abandon();
  }
  // A live picker breathes at rest.
  Scene live({});
  EXPECT_TRUE(dynamic_cast<PausePickerStep*>(live.screen->stepView())->isAnimating());
}

TEST_F(PauseScreenTest, ReturnPressedFasterThanTheCrossFadeBeginsOneBreath) {
  Scene s({});
  // The ten presses come without any virtual time between them. The first begins the breath and
  // the others arrive during the fade, where neither the outgoing picker nor the player may begin
  // another. One recorded script shows that one breath was made.
  for (int i = 0; i < 10; ++i) s.press(Qt::Key_Return, "\r");
  EXPECT_EQ(s.pause->step(), Step::player());
  EXPECT_EQ(s.k.breathing->scripts.size(), 1u);
  // During the next fade the keys reach the incoming step only: Escape ends the breath once, and
  // the check-in's Escape stays off.
  s.k.kit.exec.advance(5);
  s.press(Qt::Key_Escape);
  EXPECT_EQ(s.pause->step(), Step::checkIn());
  EXPECT_EQ(s.screen->fadingSteps(), 1);
  // The same key means something else by now: the first Escape ended the breath, and this one is
  // answered by the check-in, which stays off. One logged breath shows that it wasn't ended twice.
  s.press(Qt::Key_Escape);
  EXPECT_EQ(s.k.count<domain::ActivityEvent::Breath>(), 1u);
  EXPECT_EQ(s.pause->outcome(), PauseModel::Outcome::stayedOff(domain::StayedOffSource::checkIn));
}

TEST_F(PauseScreenTest, ThePauseViewTakesWholeTextSizeStepsAndFollowsTheSettings) {
  Scene s({.wholeView = true});
  EXPECT_EQ(s.pause->timing(), PauseTiming::standard);
  // The current step is looked up at each call, so the value is read where the texts are drawn and
  // after the settings have changed.
  const auto steps = [&] { return design::environment(s.screen->stepView()).vossaBiggerText.steps; };
  EXPECT_EQ(steps(), 0);
  // Two points of offset make one step, odd ones are rounded down, and the result stays between 0
  // and 4. So 5 gives 2, 3 gives 1, 9 gives 4 and -4 gives 0. The large jumps back and forth show
  // that the steps follow the setting in both directions.
  for (const auto& [offset, expected] : std::vector<std::pair<int, int>>{{5, 2}, {8, 4}, {1, 0}, {3, 1}, {9, 4}, {-4, 0}}) {
    SCOPED_TRACE(offset);
    s.k.model->update([offset = offset](appcore::MacSettings& m) { m.textSizeOffset = offset; });
    EXPECT_EQ(steps(), expected);
  }
  // The design record follows the desktop inside the pause.
  EXPECT_TRUE(design::environmentOverrides(s.view).vossaSystemAccessibility);
}

TEST_F(PauseScreenTest, TheRestingVeilShowsTheTextsOfItsSituation) {
  // The four values are the line, the detail, and the pair that replaces them when the Block has
  // just begun. The pair counts in the begun situation alone, and where it is absent the first two
  // are shown instead.
  const BlockDecision plain{"Mailbox is resting.", "Study ends at 20:25.", std::nullopt, std::nullopt};
  const BlockDecision withBegun{"Mailbox is resting.", "Study ends at 20:25.", "Study began.", "Mailbox rests now."};
  const BlockDecision lineOnly{"Mailbox is resting.", std::nullopt, std::nullopt, std::nullopt};
  const struct {
    const char* name;
    BlockDecision decision;
    BlockDecision::Resting situation;
    QString line;
    std::optional<QString> detail;
  } rows[] = {
      {"begun without begun texts", plain, BlockDecision::Resting::begun, "Mailbox is resting.", "Study ends at 20:25."},
      {"begun with begun texts", withBegun, BlockDecision::Resting::begun, "Study began.", "Mailbox rests now."},
      {"other windows with begun texts", withBegun, BlockDecision::Resting::otherWindows, "Mailbox is resting.",
       "Study ends at 20:25."},
      {"no detail", lineOnly, BlockDecision::Resting::otherWindows, "Mailbox is resting.", std::nullopt},
      {"empty texts", BlockDecision{"", "", "", ""}, BlockDecision::Resting::begun, "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto window = design::testing_support::host();
    auto* view = new RestingVeilView(row.decision, row.situation, window.get());
    view->setGeometry(0, 0, 640, 480);
    view->show();
    QApplication::processEvents();
    const design::VeilResting& resting = *view->screen()->resting();
    EXPECT_EQ(resting.value().line, row.line);
    EXPECT_EQ(resting.value().detail, row.detail);
    EXPECT_EQ(view->screen()->light()->placement(), VeilLight::Placement::window);
    // Centred, 24 points in from each side at the most.
    const QRect at(resting.mapTo(view, QPoint(0, 0)), resting.size());
    EXPECT_GE(at.left(), RestingVeilScreen::sidePadding);
    // The view is 640 x 480, so with 24 points of padding the text must end by 616, and its middle
    // must lie within 2 points of 240.
    EXPECT_LE(at.right(), 640 - RestingVeilScreen::sidePadding);
    EXPECT_NEAR(at.center().y(), 240, 2);
  }
}

TEST_F(PauseScreenTest, TheVeilsFactoriesMakeANewPauseEachTimeAndTheRestingView) {
  BreathKit k;
  k.store(studyBlock(Mode::gentle));
  appcore::AppModel& model = k.start();
  installVeilContent(model);
  const Reach reach = mailboxReach();
  // The content is a recipe and not a finished widget. Nothing is shown until makeWidget() is
  // called, so the same recipe can be kept and used again later in this test.
  const platform::AnyView pause = model.veilContent(reach);
  ASSERT_NE(pause.as<platform::QtViewRecipe>(), nullptr);
  auto window = design::testing_support::host();
  auto* first = dynamic_cast<PauseView*>(platform::makeWidget(pause, window.get()));
  auto* second = dynamic_cast<PauseView*>(platform::makeWidget(model.veilContent(reach), window.get()));
  ASSERT_TRUE(first && second);
  // Separate pauses matter because a pause has one outcome: two veils sharing one would end
  // together.
  EXPECT_NE(first->pause(), second->pause());
  EXPECT_EQ(first->pause()->reach(), reach);
  EXPECT_TRUE(first->screen()->isLive());

  const BlockDecision decision{"Mailbox is resting.", std::nullopt, "Study began.", std::nullopt};
  const platform::AnyView resting =
      model.restingContent(reach.target.asApp()->identity, decision, BlockDecision::Resting::begun);
  auto* view = dynamic_cast<RestingVeilView*>(platform::makeWidget(resting, window.get()));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->screen()->resting()->value().line, "Study began.");

  // A view made after the model is gone is empty.
  delete first;
  // Both views go before the model does, because their pauses were made with it. The recipe made
  // earlier outlives the model and is then asked for a widget once more, which must not be a pause
  // view.
  delete second;
  k.model.reset();
  QWidget* late = platform::makeWidget(pause, window.get());
  EXPECT_EQ(dynamic_cast<PauseView*>(late), nullptr);
}

TEST_F(PauseScreenTest, HostileTextsAreShownAsPlainWrappedTextWithinTheVeil) {
  // The name mixes markup, a line break and an ampersand, any of which would show if the text were
  // taken as rich text. The loop fills it past 500 characters, and the resize cuts it to exactly
  // that length.
  std::string name = "<b>Night</b>\nshift & <i>study</i> ";
  while (name.size() < 500) name += "deep work ";
  name.resize(500);
  domain::Block block = studyBlock(Mode::firm);
  block.name = name;
  // The reach names an application that the catalogue no longer holds.
  Reach gone = mailboxReach();
  // An identity with an empty name and an unused number stands for an app that has been deleted,
  // so the screen has to manage without a usable app name.
  gone.target = blocking::ReachTarget::app(blocking::AppIdentity{"com.example.deleted", "", 77, std::nullopt});
  for (const Reach& reach : {mailboxReach(), gone}) {
    Scene s({.reach = reach, .block = block});
    s.settle();
    auto* picker = dynamic_cast<PausePickerStep*>(s.screen->stepView());
    ASSERT_NE(picker, nullptr);
    // The whole name must be found unchanged in the context line, neither shortened nor escaped.
    EXPECT_NE(picker->look().context.indexOf(QString::fromStdString(name)), -1);
    for (const design::RoleText* text : design::testing_support::descendants<design::RoleText>(*s.screen)) {
      // Hidden and empty texts have no meaningful place or height, so they are left out of the
      // geometry checks.
      if (!text->isVisible() || text->text().isEmpty()) continue;
      SCOPED_TRACE(text->text().left(40).toStdString());
      const QRect at(text->mapTo(s.screen, QPoint(0, 0)), text->size());
      EXPECT_TRUE(s.screen->rect().contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
      // Lying inside the screen isn't enough: a text squeezed into its place would pass that check
      // but lose rows, so its height is compared with what its width needs.
      EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    }
  }
  // A resting veil holding the same text keeps it whole, as plain text.
  auto window = design::testing_support::host();
  auto* view = new RestingVeilView(BlockDecision{name, name, std::nullopt, std::nullopt}, BlockDecision::Resting::begun,
                                   window.get());
  view->setGeometry(0, 0, 800, 600);
  view->show();
  QApplication::processEvents();
  EXPECT_EQ(view->screen()->resting()->value().line.toStdString(), name);
  Scene s({.reach = mailboxReach(), .wholeView = true, .block = block});
  s.settle();
  EXPECT_TRUE(design::testing_support::saveReview({onVeil(*s.view), onVeil(*view)}, "pause-hostile.png"));
}

TEST_F(PauseScreenTest, PicturesOfThePauseAndTheRestingVeil) {
  std::vector<QImage> pages;
  // Both colour schemes give the same six pages in the same order: the veil's picker, player,
  // check-in and stay-off, then the room's picker, then the resting veil. That makes 12 pages in
  // one picture.
  for (bool dark : {false, true}) {
    for (const Reach::Presentation& presentation :
         {Reach::Presentation::veil(), Reach::Presentation::room(RoomReason::fullScreen)}) {
      Scene s({.reach = reachWith(presentation), .wholeView = true, .dark = dark});
      // A room takes a whole display.
      if (!presentation.isVeil()) {
        s.window->resize(1440, 900);
        s.view->setGeometry(s.window->rect());
      }
      s.settle();
      pages.push_back(onVeil(*s.view));
      // A room contributes its picker alone. The later steps are taken from the veil.
      if (!presentation.isVeil()) continue;
      s.press(Qt::Key_Return, "\r");
      s.k.kit.exec.advance(4);
      pages.push_back(onVeil(*s.view));
      s.press(Qt::Key_Escape);
      s.settle();
      pages.push_back(onVeil(*s.view));
      // The breath was ended early, so Return at the check-in stays off and the page after it
      // shows that step.
      s.press(Qt::Key_Return, "\r");
      // 0.7 s is after the cross-fade but before the 1.6 s hold is over, so the page shows the
      // stay-off step fully faded in and before it is reported. settle() would run past that
      // moment.
      s.k.kit.exec.advance(0.7);
      QApplication::processEvents();
      pages.push_back(onVeil(*s.view));
    }
    auto window = design::testing_support::host(dark);
    auto* view = new RestingVeilView(BlockDecision{"Mailbox is resting until 20:25.", "Study is on.", std::nullopt,
                                                   std::nullopt},
                                     BlockDecision::Resting::otherWindows, window.get());
    view->setGeometry(0, 0, 800, 600);
    view->show();
    QApplication::processEvents();
    pages.push_back(onVeil(*view));
  }
  EXPECT_TRUE(design::testing_support::saveReview(pages, "pause-screen.png"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
