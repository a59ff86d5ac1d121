// The breathe window's content over a real window model on virtual time: which presentation each
// size gets and what the window layouts hold, the floating orb's faces, its controls and keys, the
// card's shape, reduced motion, the text size, and pictures of the layouts and the orb.
#include <VossaFeatures/Breathe/BreatheWindowView.h>

#include <VossaFeatures/Breathe/BreatheSteps.h>
#include <VossaFeatures/Breathe/FloatingOrbView.h>

#include <support/BreathKit.h>

#include <ComponentTesting.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/ChromeCircleButton.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Tween.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using breathtest::BreathKit;
using design::testing_support::DesignTest;
using domain::BreathLength;
using domain::BreathStyle;
using domain::SessionKey;
using Step = BreatheWindowStep;
using Presentation = BreatheWindowPresentation;

// The fixture adds no state of its own. Tests build a Scene where they need one, and the tables
// build a fresh one per row, so a breath, a router count or a hovered orb does not carry over to
// the next case.
class BreatheWindowViewTest : public DesignTest {};

// Passing this key starts a Scene on the player; leaving it out starts on the picker, where there
// is no player to ask for a session.
const SessionKey groundFive{BreathStyle::ground, BreathLength::five};

// A breathe window's view over its own window model (on the picker, or on the player with a key),
// in a host window of a given content size, with a router that counts what the views ask of it.
// The breath lasts `length` seconds (in from 2 s to 6 s, hold, then out) and has no sound.
struct Scene {
  // The kit and the router are declared before the window, so they are built first and outlive the
  // views that hold references to them.
  BreathKit k;
  appcore::Router router;
  // These count calls through the router's hooks. They stay at zero when the scene is built
  // without callbacks, whatever the views do.
  int shrinks = 0, expands = 0, closes = 0;
  std::unique_ptr<QWidget> window;
  BreatheWindowView* view = nullptr;

  // The order matters here: the breath's length and sound are set before the model starts, the
  // router's hooks and the environment are in place before the view is built, and the view has its
  // size before it is shown. A test can therefore assert right after construction.
  explicit Scene(std::optional<SessionKey> start = std::nullopt, QSize size = QSize(520, 560), bool dark = false,
                 double length = 60, bool callbacks = true, std::function<void(QWidget&)> environment = nullptr) {
    k.breathing->length = length;
    k.sound(std::nullopt, domain::Ambience::none, appcore::CaptionsSetting::always);
    appcore::AppModel& model = k.start();
    if (callbacks) {
      // The hooks capture this, so a Scene has to stay where it was built. Its unique_ptr member
      // and its own destructor already rule out copies and implicit moves.
      router.shrinkBreatheWindow = [this] { ++shrinks; };
      router.expandBreatheWindow = [this] { ++expands; };
      router.closeBreatheWindow = [this] { ++closes; };
    }
    window = design::testing_support::host(dark);
    if (environment) {
      environment(*window);
      // The overrides a test sets replace the host's: the appearance goes back on.
      design::setColorScheme(window.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
    }
    // The view is kept as a plain pointer because the host window is handed over as its parent and
    // takes it down when the window is reset.
    view = new BreatheWindowView(model, router, start, nullptr, window.get());
    resize(size);
    view->show();
    // Qt reports a focus widget for the active window, so the tests that Tab into the controls and
    // ask for QApplication::focusWidget() depend on this activation.
    QApplication::setActiveWindow(window.get());
    QApplication::processEvents();
  }
  // The window goes first, by hand, so the views are gone while the model, the router and the
  // counters they use still exist.
  ~Scene() { window.reset(); }

  // Both the host and the view are sized, since nothing here puts the view in a layout that would
  // follow the window. Handling the pending events afterwards lets posted layout work finish
  // before a test reads geometry.
  void resize(QSize size) {
    window->resize(size);
    view->setGeometry(QRect(QPoint(), size));
    QApplication::processEvents();
  }
  BreatheWindowModel& breathe() const { return view->breathe(); }
  BreatheWindowScreen& screen() const { return *view->screen(); }
  // Throws when the current size shows no orb, so a wrong presentation fails the test with a
  // message instead of dereferencing null. The presentation test uses the same behaviour with
  // EXPECT_NO_THROW.
  FloatingOrbView& orb() const {
    FloatingOrbView* orb = screen().floatingOrb();
    if (!orb) throw std::runtime_error("no floating orb shows");
    return *orb;
  }
  // The counterpart of orb() for the small and large presentations; it throws while the floating
  // orb shows.
  BreatheWindowLayout& layout() const {
    BreatheWindowLayout* layout = screen().layoutView();
    if (!layout) throw std::runtime_error("no window layout shows");
    return *layout;
  }
  // Needs a player, so it may be called only once a breath has been started. On the picker
  // player() is null.
  const breathing::BreathSession& session() const { return breathe().player()->session(); }
  // The key goes to the host window rather than to a chosen widget, so a test of a key also covers
  // its way from the window to whatever handles it.
  void press(Qt::Key key, const QString& text = QString()) {
    design::testing_support::pressKey(*window, key, text, Qt::NoModifier);
    QApplication::processEvents();
  }
  // The pointer moves to a point of the orb view (entering it from outside the first time).
  void point(QPointF at) {
    FloatingOrbView& o = orb();
    QEnterEvent enter(at, o.mapToGlobal(at), o.mapToGlobal(at));
    QApplication::sendEvent(&o, &enter);
    QMouseEvent move(QEvent::MouseMove, at, o.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&o, &move);
    QApplication::processEvents();
  }
  // Undoes point(): the orb is told that the pointer has left, which should take the hover
  // controls away again.
  void leave() {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&orb(), &leave);
    QApplication::processEvents();
  }
};

// The rows sit on both sides of the limits. A width of 239 gives the orb even at 600 high, and 240
// is already small. Large needs 960 wide and 720 high together: 959 x 720 and 960 x 719 each miss
// one of them and stay small.
TEST_F(BreatheWindowViewTest, TheContentSizePicksThePresentationAndTheLayoutsHoldTheirParts) {
  const struct {
    QSize size;
    Presentation presentation;
  } rows[] = {
      {{239, 600}, Presentation::floatingOrb}, {{240, 600}, Presentation::small}, {{960, 720}, Presentation::large},
      {{959, 720}, Presentation::small},       {{960, 719}, Presentation::small}, {{1200, 900}, Presentation::large},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.size.width() << " x " << row.size.height());
    // The size rule is checked twice, first as a plain function and then as what the built screen
    // really shows.
    EXPECT_EQ(breatheWindowPresentation(row.size), row.presentation);
    // Without native controls: the stand-in circles belong to the small layout's title bar.
    Scene s(std::nullopt, row.size, false, 60, true, [](QWidget& w) {
      design::setEnvironmentOverrides(&w, {.vossaRendersNativeControls = false});
    });
    EXPECT_EQ(s.screen().presentation(), row.presentation);
    if (row.presentation == Presentation::floatingOrb) {
      EXPECT_NO_THROW(s.orb());
      // The orb inside the window must not force its controls in; that is asked for through a
      // constructor argument, as the controls test does.
      EXPECT_FALSE(s.orb().forcesControls());
      continue;
    }
    BreatheWindowLayout& layout = s.layout();
    EXPECT_EQ(layout.isLarge(), row.presentation == Presentation::large);
    EXPECT_EQ(layout.light()->placement(), row.presentation == Presentation::large ? design::VeilLight::Placement::room
                                                                                   : design::VeilLight::Placement::window);
    EXPECT_EQ(layout.steps()->options().isLarge, layout.isLarge());
    EXPECT_TRUE(layout.steps()->options().breathesAtRest);
    const std::optional<design::AccessibleElement> element = design::accessibleElement(&layout);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->label, "Breathe");
    EXPECT_EQ(element->children, design::AccessibleElement::Children::separate);
    if (layout.isLarge()) {
      EXPECT_EQ(layout.titleBar(), nullptr);
      EXPECT_EQ(layout.title(), nullptr);
      EXPECT_EQ(layout.trafficLights(), nullptr);
      EXPECT_EQ(layout.shrinkButton(), nullptr);
      // Searching by object name as well catches a shrink button that exists somewhere in the view
      // although the layout's accessor returns null.
      EXPECT_TRUE(s.view->findChildren<design::ChromeCircleButton*>(QStringLiteral("breathe.shrink")).isEmpty());
      continue;
    }
    // The title bar: 52 high, the title hidden from assistive technologies, the circles at the
    // leading edge (16 in), then only the flexible space and the 28 pt shrink button (14 from the end).
    ASSERT_NE(layout.titleBar(), nullptr);
    EXPECT_EQ(layout.titleBar()->height(), 52);
    EXPECT_EQ(layout.title()->text(), "Breathe");
    EXPECT_EQ(layout.title()->role(), design::MacTypeRole::headline);
    EXPECT_TRUE(design::isAccessibilityHidden(layout.title()));
    EXPECT_TRUE(design::isAccessibilityHidden(layout.trafficLights()));
    ASSERT_TRUE(layout.trafficLights()->isVisible());
    // Mapping the widget's own origin gives its left edge in layout coordinates, so this holds
    // whatever containers lie between the two.
    EXPECT_EQ(layout.trafficLights()->mapTo(&layout, QPoint()).x(), 16);
    EXPECT_EQ(layout.trafficLights()->size(), QSize(52, 12));
    design::ChromeCircleButton* shrink = layout.shrinkButton();
    EXPECT_EQ(shrink->size(), QSize(28, 28));
    // Here the button's right edge is mapped. In the 240 wide row it lands at 226, which puts the
    // 28 wide button's left edge at 198.
    EXPECT_EQ(shrink->mapTo(&layout, QPoint(shrink->width(), 0)).x(), row.size.width() - 14);
    EXPECT_EQ(shrink->value().symbol, "arrow.down.right.and.arrow.up.left");
    EXPECT_EQ(shrink->value().label, "Shrink to a floating orb");
    EXPECT_TRUE(shrink->toolTip().contains("Shrink to a floating orb Ctrl+Shift+M")) << shrink->toolTip().toStdString();
    // The steps start right under the title bar.
    EXPECT_EQ(layout.steps()->mapTo(&layout, QPoint()).y(), 52);
    // A click has to reach the shell through the router. The fresh Scene of the row makes the
    // expected count exactly one.
    shrink->click();
    EXPECT_EQ(s.shrinks, 1);
  }
}

TEST_F(BreatheWindowViewTest, WithNativeControlsTheTitleBarHoldsOnlyTheShrinkButtonAndWithoutAShellItDoesNothing) {
  Scene s(std::nullopt, QSize(520, 560), false, 60, false);
  BreatheWindowLayout& layout = s.layout();
  EXPECT_FALSE(layout.trafficLights()->isVisible());
  EXPECT_TRUE(layout.shrinkButton()->isVisible());
  layout.shrinkButton()->click();  // no shell: nothing to call
  EXPECT_EQ(s.shrinks, 0);
}

// Three seconds in, the breath is inside its in-breath (2 s to 6 s). The sizes then go through
// orb, large, small and orb again, so the presentation changes at each step while the breath keeps
// running.
TEST_F(BreatheWindowViewTest, ResizingAcrossTheThresholdsSwapsThePresentationAndLeavesTheBreathAlone) {
  Scene s(groundFive);
  // Holding the shared pointer allows a check of identity: the same player must survive each swap,
  // not an equal one built anew. It also keeps the old player alive, so a new one cannot turn up
  // at the same address.
  const std::shared_ptr<BreathPlayerModel> player = s.breathe().player();
  ASSERT_TRUE(player);
  s.k.kit.exec.advance(3);
  for (const QSize size : {QSize(160, 160), QSize(1000, 800), QSize(520, 560), QSize(160, 160)}) {
    s.resize(size);
    EXPECT_EQ(s.screen().presentation(), breatheWindowPresentation(size));
    EXPECT_EQ(s.breathe().player(), player);
    EXPECT_EQ(s.breathe().step(), Step::player);
    EXPECT_TRUE(player->session().state().isRunning());
  }
  // In the orb the keys still reach the breath.
  s.press(Qt::Key_Space, " ");
  EXPECT_TRUE(s.session().state().isPaused());
}

TEST_F(BreatheWindowViewTest, TheFloatingFacesFollowTheModel) {
  // The picker after ground and five were chosen.
  {
    // The picker's face is built from the choices made so far; no breath exists, so it is not
    // live, has no progress and does not animate.
    Scene s(std::nullopt, QSize(160, 160));
    s.breathe().select(BreathStyle::ground);
    s.breathe().select(BreathLength::five);
    const FloatingOrbFace face = s.orb().face();
    EXPECT_FALSE(face.live);
    EXPECT_EQ(face.line, "Ground · 5 min");
    EXPECT_EQ(face.progress, 0);
    EXPECT_EQ(face.pose, design::OrbPose::exhaled);
    EXPECT_EQ(face.label, "Breathe, floating orb");
    EXPECT_EQ(design::accessibleElement(s.orb().faceElement())->label, "Breathe, floating orb");
    EXPECT_FALSE(s.orb().isAnimating());
  }
  // A running breath 41.3 s before its end, breathing in.
  {
    // The odd length shows how the time left is rounded. After 4 s, 41.3 s remain and the face
    // says 0:42, so part of a second counts as a whole one. After 1 s, 44.3 s remain and it says
    // 0:45.
    Scene s(groundFive, QSize(160, 160), false, 45.3);
    s.k.kit.exec.advance(4);
    ASSERT_TRUE(s.session().state().isRunning());
    const FloatingOrbFace face = s.orb().face();
    EXPECT_TRUE(face.live);
    EXPECT_EQ(face.line, "In · 0:42");
    EXPECT_EQ(face.label, "Breathing, floating orb. In, 0:42 left");
    // Progress uses the exact elapsed time, about 0.088 here, and not the rounded seconds of the
    // line.
    EXPECT_NEAR(face.progress, 4 / 45.3, 1e-9);
    EXPECT_EQ(design::accessibleElement(s.orb().faceElement())->label, "Breathing, floating orb. In, 0:42 left");
    // The timeline runs only while the session runs.
    EXPECT_TRUE(s.orb().isAnimating());
    // Pausing must stop the animation, or a paused orb would go on repainting with nothing to show
    // for it.
    s.breathe().togglePause();
    EXPECT_FALSE(s.orb().isAnimating());
    // Settling has no cue: the line starts with an empty one.
    Scene settling(groundFive, QSize(160, 160), false, 45.3);
    settling.k.kit.exec.advance(1);
    EXPECT_EQ(settling.orb().face().line, " · 0:45");
  }
  // Done: a full ring.
  {
    // No virtual time passes before the breath is ended, so a progress of 1 comes from the done
    // step itself and not from the time elapsed.
    Scene s(groundFive, QSize(160, 160));
    s.breathe().endBreath();
    const FloatingOrbFace face = s.orb().face();
    EXPECT_FALSE(face.live);
    EXPECT_EQ(face.line, "Done");
    EXPECT_EQ(face.progress, 1);
    EXPECT_EQ(face.label, "Breathe, floating orb");
  }
}

// The corner row matters most: (2, 2) lies inside the square widget but outside the rounded card,
// so being over the widget is not enough. The buttons' visibility is checked along with
// showsControls(), so the state and the widgets cannot drift apart.
TEST_F(BreatheWindowViewTest, TheControlsShowOnHoverFocusOrWhenForcedAndEndOrClose) {
  // Which way brings the controls in.
  const struct {
    const char* name;
    std::function<void(Scene&)> act;
    bool shown;
  } ways[] = {
      {"nothing", [](Scene&) {}, false},
      {"the pointer on the card", [](Scene& s) { s.point({80, 80}); }, true},
      {"the pointer in a corner", [](Scene& s) { s.point({2, 2}); }, false},
      {"the pointer gone again", [](Scene& s) { s.point({80, 80}), s.leave(); }, false},
      {"Tab from the card",
       [](Scene& s) {
         // Focus starts on the orb itself, so one Tab has to bring the controls in and move on to
         // the first of them.
         s.orb().setFocus();
         s.press(Qt::Key_Tab, "\t");
       },
       true},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    Scene s(groundFive, QSize(160, 160));
    way.act(s);
    EXPECT_EQ(s.orb().showsControls(), way.shown);
    EXPECT_EQ(s.orb().expandButton()->isVisible(), way.shown);
    EXPECT_EQ(s.orb().endButton()->isVisible(), way.shown);
  }
  {
    Scene s(groundFive, QSize(160, 160));
    s.orb().setFocus();
    s.press(Qt::Key_Tab, "\t");
    // The orb's own record of the focused control and Qt's focus widget have to agree, because
    // keys follow Qt's focus.
    EXPECT_EQ(s.orb().focus(), FloatingOrbView::Control::expand);
    EXPECT_EQ(QApplication::focusWidget(), s.orb().expandButton());
  }
  // Forced: shown without anything else; the buttons sit 8 inside the card's top corners.
  BreatheWindowModel* model = nullptr;
  Scene s(groundFive, QSize(160, 160));
  model = &s.breathe();
  // A second orb, without a parent, over the same model and router. It is declared after the Scene
  // and so is destroyed before the model it refers to.
  FloatingOrbView forced(*model, s.router, true);
  forced.resize(160, 160);
  forced.show();
  EXPECT_TRUE(forced.showsControls());
  EXPECT_EQ(forced.expandButton()->geometry(), QRect(8, 8, 24, 24));
  // The right button mirrors the left: 160 wide, less the 8 inset and the button's 24, gives x =
  // 128.
  EXPECT_EQ(forced.endButton()->geometry(), QRect(128, 8, 24, 24));
  EXPECT_EQ(forced.expandButton()->value().symbol, "arrow.up.left.and.arrow.down.right");
  EXPECT_EQ(forced.expandButton()->value().label, "Back to the Breathe window");
  EXPECT_EQ(forced.endButton()->value().symbol, "xmark");
}

// Ending has two outcomes. During a breath it moves the model to done and asks the shell to
// expand, so the result can be seen in the window; on the picker or when already done it asks the
// shell to close. The opposite counter is checked in several rows so that one action cannot
// trigger both.
TEST_F(BreatheWindowViewTest, EndAndEscapeEndTheBreathThenExpandOrCloseSpaceTogglesOnlyDuringIt) {
  const struct {
    const char* name;
    std::optional<SessionKey> start;
    bool callbacks;
    std::function<void(Scene&)> act;
    std::function<void(Scene&)> expect;
  } rows[] = {
      {"end during the breath", groundFive, true, [](Scene& s) { s.orb().endButton()->click(); },
       [](Scene& s) {
         EXPECT_EQ(s.breathe().step(), Step::done);
         // A breath ended early still leaves a record, marked as not completed.
         EXPECT_FALSE(s.breathe().record()->completed);
         EXPECT_EQ(s.expands, 1);
         EXPECT_EQ(s.closes, 0);
       }},
      {"Escape during the breath", groundFive, true, [](Scene& s) { s.press(Qt::Key_Escape); },
       [](Scene& s) {
         EXPECT_EQ(s.breathe().step(), Step::done);
         EXPECT_EQ(s.expands, 1);
       }},
      {"end on the picker", std::nullopt, true, [](Scene& s) { s.orb().endButton()->click(); },
       [](Scene& s) {
         EXPECT_EQ(s.breathe().step(), Step::picker);
         EXPECT_EQ(s.closes, 1);
         EXPECT_EQ(s.expands, 0);
       }},
      {"Escape when done", groundFive, true,
       [](Scene& s) {
         // The breath is ended through the model, which calls no router hook, so the one close
         // counted afterwards comes from Escape.
         s.breathe().endBreath();
         s.press(Qt::Key_Escape);
       },
       [](Scene& s) {
         EXPECT_EQ(s.closes, 1);
         EXPECT_EQ(s.expands, 0);
       }},
      {"expand", groundFive, true, [](Scene& s) { s.orb().expandButton()->click(); },
       [](Scene& s) {
         EXPECT_EQ(s.expands, 1);
         // Expanding changes where the breath is shown and must not end it.
         EXPECT_EQ(s.breathe().step(), Step::player);
       }},
      {"no shell: expand does nothing", groundFive, false, [](Scene& s) { s.orb().expandButton()->click(); },
       [](Scene& s) { EXPECT_TRUE(s.session().state().isRunning()); }},
      {"no shell: end still ends", groundFive, false, [](Scene& s) { s.orb().endButton()->click(); },
       [](Scene& s) { EXPECT_EQ(s.breathe().step(), Step::done); }},
      {"Space during the breath", groundFive, true, [](Scene& s) { s.press(Qt::Key_Space, " "); },
       [](Scene& s) { EXPECT_TRUE(s.session().state().isPaused()); }},
      {"Space on the picker", std::nullopt, true, [](Scene& s) { s.press(Qt::Key_Space, " "); },
       [](Scene& s) {
         // Space on the picker must not start a breath: the step stays and no player appears.
         EXPECT_EQ(s.breathe().step(), Step::picker);
         EXPECT_FALSE(s.breathe().player());
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s(row.start, QSize(160, 160), false, 60, row.callbacks);
    // The end button says what it does.
    EXPECT_EQ(s.orb().endButton()->value().label, row.start ? "End the breath" : "Close");
    // Hovering brings the controls in first, as a user would before clicking. The key rows get the
    // same hover, so they run with the controls showing.
    s.point({80, 80});
    row.act(s);
    row.expect(s);
  }
  Scene done(groundFive, QSize(160, 160));
  done.breathe().endBreath();
  EXPECT_EQ(done.orb().endButton()->value().label, "Close");
}

TEST_F(BreatheWindowViewTest, OnlyTheRoundedCardTakesThePointer) {
  Scene s(std::nullopt, QSize(160, 160));
  FloatingOrbView& orb = s.orb();
  const QRegion shape = FloatingOrbView::cardRegion(QSize(160, 160));
  // A 160 wide widget has pixels 0 to 159, so 158 mirrors 1 and the four points lie equally deep
  // in their corners.
  for (const QPoint corner : {QPoint(1, 1), QPoint(158, 1), QPoint(1, 158), QPoint(158, 158)}) {
    SCOPED_TRACE(testing::Message() << corner.x() << ", " << corner.y());
    EXPECT_FALSE(orb.onCard(corner));
    EXPECT_FALSE(shape.contains(corner));
    // A press there is not the card's: nothing starts a drag.
    QMouseEvent press(QEvent::MouseButtonPress, corner, orb.mapToGlobal(QPointF(corner)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sending the event directly skips the hit testing that the widget's mask would do, so this
    // checks that the handler itself turns the press down. Qt offers an ignored press to the
    // parents, so they must not have taken it either.
    QApplication::sendEvent(&orb, &press);
    EXPECT_FALSE(press.isAccepted());
  }
  // These points test the shape near its limits: (10, 80) and (80, 2) lie close to straight edges,
  // and (150, 150) is near a corner but still inside the curve.
  for (const QPoint inside : {QPoint(80, 80), QPoint(10, 80), QPoint(80, 2), QPoint(150, 150)}) {
    EXPECT_TRUE(orb.onCard(inside));
    EXPECT_TRUE(shape.contains(inside));
    QMouseEvent press(QEvent::MouseButtonPress, inside, orb.mapToGlobal(QPointF(inside)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&orb, &press);
    EXPECT_TRUE(press.isAccepted());
  }
  // The mask is what keeps the corners from taking real pointer input, so it has to match the
  // region that onCard() was checked against.
  EXPECT_EQ(orb.mask(), shape);
  // In a wider content the card stays 160 x 160, centred.
  EXPECT_EQ(FloatingOrbView::cardRect(QSizeF(200, 300)), QRectF(20, 70, 160, 160));
}

// Either source alone has to be enough. With reduced motion both transitions become the plain
// crossfade and the steps see no orb namespace in their environment, so there is nothing to glide
// between.
TEST_F(BreatheWindowViewTest, ReducedMotionFromEitherSourcePublishesNoHandOffAndFadesLinearly) {
  const design::Animation reduced = design::Animation::reducedCrossfade();
  const struct {
    const char* name;
    std::function<void(QWidget&)> set;
    bool reduced;
  } rows[] = {
      {"nothing", [](QWidget&) {}, false},
      {"the design record's flag",
       [](QWidget& w) { design::setVossaAccessibility(&w, design::VossaAccessibility{.reduceMotion = true}); }, true},
      {"the desktop's setting",
       [](QWidget& w) { design::setEnvironmentOverrides(&w, {.accessibilityReduceMotion = true}); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s(std::nullopt, QSize(520, 560), false, 60, true, row.set);
    // The view is the root of the desktop's settings; the test's own go on top of it.
    row.set(*s.view);
    // The setting was changed on a view that already exists, so the change has to be announced
    // before the look is read.
    design::notifyEnvironmentChanged(s.view);
    const BreatheWindowLayoutLook look = s.layout().look();
    EXPECT_EQ(look.reduceMotion, row.reduced);
    EXPECT_EQ(look.crossfade() == reduced, row.reduced);
    EXPECT_EQ(look.handoff() == reduced, row.reduced);
    EXPECT_EQ(design::environmentEntry(s.layout().steps(), design::vossaVeilOrbNamespace).isNull(), row.reduced);
    // A change of step: the old step fades out either way; the orb glides only with motion.
    design::setMotionExecutor(&s.k.kit.exec);
    s.breathe().begin();
    EXPECT_EQ(s.layout().steps()->fadingSteps(), 1);
    EXPECT_EQ(s.layout().handoff()->glidePosition().has_value(), !row.reduced);
    // Long enough in virtual time for the old step to be gone in the reduced and in the full case.
    s.k.kit.exec.advance(1.3);
    EXPECT_EQ(s.layout().steps()->fadingSteps(), 0);
    // The executor belongs to this row's Scene, which dies at the end of the loop body, so the
    // global pointer must be cleared first. The checks above are EXPECTs, which carry on after a
    // failure and still reach this line.
    design::setMotionExecutor(nullptr);
  }
}

TEST_F(BreatheWindowViewTest, EveryFocusableControlHasAnIdentifierAndAName) {
  // The small layout on the player (its shrink and pause buttons) and the orb with its controls in.
  for (const QSize size : {QSize(520, 560), QSize(160, 160)}) {
    SCOPED_TRACE(size.width());
    Scene s(groundFive, size);
    // Without hover the orb's buttons are hidden and the loop below would skip them.
    if (size.width() < 240) s.point({80, 80});
    int controls = 0;
    for (QWidget* widget : s.view->findChildren<QWidget*>()) {
      // Looks at what a user can reach with Tab at this moment. Hidden widgets and those without
      // Tab focus need no name here.
      if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisibleTo(s.view)) continue;
      ++controls;
      EXPECT_FALSE(widget->objectName().isEmpty()) << widget->metaObject()->className();
      EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
          << widget->objectName().toStdString();
    }
    // A lower bound keeps the loop from passing because it found nothing to check.
    EXPECT_GE(controls, size.width() < 240 ? 3 : 2);
  }
  // The face reads as one element, named by what it shows.
  Scene s(groundFive, QSize(160, 160));
  // Four seconds in, the breath is breathing in, so the name has a cue. During the first two
  // seconds the cue would be empty.
  s.k.kit.exec.advance(4);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(s.orb().faceElement())
                  ->text(QAccessible::Name)
                  .startsWith("Breathing, floating orb. In, "));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(s.orb().endButton())->text(QAccessible::Name), "End the breath");
}

TEST_F(BreatheWindowViewTest, TheUserTextSizeBecomesBiggerTextSteps) {
  // The rows fit an offset that is halved, rounded down and kept between 0 and 4: 3 gives 1, 7
  // gives 3, 20 would give 10 and stops at 4, and -4 stops at 0.
  for (const auto& [offset, steps] : std::vector<std::pair<int, int>>{{1, 0}, {3, 1}, {7, 3}, {20, 4}, {-4, 0}}) {
    SCOPED_TRACE(offset);
    Scene s;
    // The setting changes after the view is built, so this covers a live update and not just the
    // starting value.
    s.k.model->update([offset](appcore::MacSettings& settings) { settings.textSizeOffset = offset; });
    EXPECT_EQ(design::environment(s.layout().steps()).vossaBiggerText.steps, steps);
  }
}

// The layouts and the orb's faces, in one appearance.
QImage pictures(bool dark) {
  std::vector<QImage> row;
  for (const auto& [start, size] : std::vector<std::pair<std::optional<SessionKey>, QSize>>{
           {std::nullopt, {520, 560}}, {groundFive, {520, 560}}}) {
    Scene s(start, size, dark, 60, true, [](QWidget& w) {
      design::setEnvironmentOverrides(&w, {.vossaRendersNativeControls = false});
    });
    s.k.kit.exec.advance(4);
    row.push_back(design::testing_support::picture(*s.view));
  }
  QImage orbs(QSize(3 * 180, 180) * 2, QImage::Format_ARGB32_Premultiplied);
  orbs.setDevicePixelRatio(2);
  orbs.fill(Qt::transparent);
  {
    // The inner scope ends this painter before the orb image is drawn into the sheet; an image
    // should not be read while a painter is still active on it.
    QPainter painter(&orbs);
    int i = 0;
    for (const std::optional<SessionKey>& start : {std::optional<SessionKey>(), std::optional(groundFive),
                                                   std::optional(groundFive)}) {
      // The three faces are the picker, a running breath with its controls hovered in, and a
      // finished breath. The index chooses the extra step, so it has to stay in line with the list
      // above.
      Scene s(start, QSize(160, 160), dark);
      s.k.kit.exec.advance(4);
      if (i == 1) s.point({80, 80});
      if (i == 2) s.breathe().endBreath();
      QApplication::processEvents();
      // Each 160 card sits in a 180 cell with 10 around it, so the cards start at x = 10, 190 and
      // 370.
      painter.drawImage(QPointF(10 + 180 * i, 10), design::testing_support::picture(*s.view));
      ++i;
    }
  }
  QImage sheet(QSize(2 * 520, 560 + 180) * 2, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(2);
  sheet.fill(dark ? Qt::black : Qt::white);
  QPainter painter(&sheet);
  painter.drawImage(QPointF(0, 0), row[0]);
  painter.drawImage(QPointF(520, 0), row[1]);
  painter.drawImage(QPointF(0, 560), orbs);
  return sheet;
}

// The checks here only require that the pictures could be saved; how they look is left to the
// person who opens them.
TEST_F(BreatheWindowViewTest, TheLayoutsAndTheOrbInBothAppearancesForReview) {
  EXPECT_TRUE(design::testing_support::saveReview(pictures(false), pictures(true), QStringLiteral("breathe-window-view.png")));
  // The large layout on the player.
  Scene large(groundFive, QSize(1000, 760));
  large.k.kit.exec.advance(4);
  EXPECT_TRUE(design::testing_support::saveReview(std::vector<QImage>{design::testing_support::picture(*large.view, 1)},
                                                  QStringLiteral("breathe-window-large.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
