/*
 * Draws the breathe window at its smallest: a rounded card with an orb, a progress ring, one line
 * of text and two controls that fade in on hover or keyboard focus. FloatingOrbFace::of() turns
 * the model's state into the values to show, and the view keeps the latest in face_ for painting.
 * Signals from the model and the current session refresh the face, its accessible label and the
 * timer; while a breath moves, the timer refreshes the painted face alone. Hover and focus changes
 * both go through followControls(), which starts or reverses the fade.
 */
#include <VossaFeatures/Breathe/FloatingOrbView.h>

#include <VossaFeatures/BreathFrame.h>
#include <VossaFeatures/Breathe/BreatheSteps.h>
#include <VossaFeatures/InvisibleShortcut.h>
#include <VossaFeatures/Pause/PauseSteps.h>

#include "PartOpacity.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/ChromeCircleButton.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <Foundation/Fatal.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace BW = copy::Copy::BreatheWindow;
using F = FloatingOrbFace;

QString text(const std::string& s) { return QString::fromStdString(s); }

// One outline serves both the widget's mask and the pointer test, so what is visible and what
// reacts to the pointer agree.
QPainterPath cardPath(const QRectF& card) {
  QPainterPath path;
  path.addRoundedRect(card, F::cardRadius, F::cardRadius);
  return path;
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Face

FloatingOrbFace FloatingOrbFace::of(const BreatheWindowModel& breathe) {
  using VOSSA_FILE::text;
  const std::shared_ptr<BreathPlayerModel>& player = breathe.player();
  // The player outlives its breath, so the step is tested as well; in the done step the idle face
  // below is used although a player still exists.
  if (player && breathe.step() == BreatheWindowStep::player) {
    const breathing::BreathSession& session = player->session();
    // With a duration of 60 and 15 elapsed, the ring is at 0.25 and the countdown is made from 45.
    // Elapsed time past the end is capped at a full ring, and a script with no duration shows a
    // full ring instead of dividing by zero.
    const double d = session.script().duration();
    const double e = session.liveElapsed();
    const std::string left = copy::Format::countdown(d - e);
    // A moment without a cue gives an empty cue, and the line is then built from the time left.
    const std::string cue = cueLine(session).value_or(std::string());
    return FloatingOrbFace{true,
                           d > 0 ? std::min(1.0, e / d) : 1.0,
                           orbPoseOf(session.livePose()),
                           text(VOSSA_FILE::BW::floatingLine(cue, left)),
                           text(VOSSA_FILE::BW::floatingLabel(cue, left)),
                           session.state().isRunning()};
  }
  // Without a running breath the orb rests exhaled. The ring is full once a breath is done and
  // empty in the picker, where the line names the chosen style and minutes.
  const bool done = breathe.step() == BreatheWindowStep::done;
  return FloatingOrbFace{
      false,
      done ? 1.0 : 0.0,
      design::OrbPose::exhaled,
      text(done ? VOSSA_FILE::BW::floatingDone()
                : VOSSA_FILE::BW::floatingReady(breatheStyleName(breathe.style()), domain::minutes(breathe.length()))),
      text(VOSSA_FILE::BW::floatingIdleLabel()),
      false};
}

// ---- View

FloatingOrbView::FloatingOrbView(BreatheWindowModel& breathe, appcore::Router& router, bool forcesControls,
                                 QWidget* parent)
    : QWidget(parent), breathe_(breathe), router_(router), forcesControls_(forcesControls), face_(FloatingOrbFace::of(breathe)) {
  if (QThread::currentThread() != QCoreApplication::instance()->thread())
    fatal("FloatingOrbView: made off the main thread");
  setObjectName(QStringLiteral("breathe.floatingOrb"));
  // Moves must arrive with no button held, because hovering is judged by the rounded card and not
  // by the widget's rectangle.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  // One container for assistive technologies: the face and the controls inside it.
  design::setAccessibleElement(this, design::AccessibleElement::container(VOSSA_FILE::text(VOSSA_FILE::BW::windowTitle())));

  // The face's element lies over the ring and the line; the pointer goes through it to the card.
  faceElement_ = new QWidget(this);
  faceElement_->setObjectName(QStringLiteral("breathe.floatingFace"));
  faceElement_->setAttribute(Qt::WA_TransparentForMouseEvents);

  // Builds a control hidden and watched by this view's event filter, which is how the card learns
  // that a button has gained or lost the focus.
  const auto control = [this](const char* name, const std::string& symbol, const std::string& label,
                              std::function<void()> action) {
    auto* button = new design::ChromeCircleButton({symbol, FloatingOrbFace::controlSize, VOSSA_FILE::text(label), std::move(action)}, this);
    button->setObjectName(QString::fromLatin1(name));
    button->installEventFilter(this);
    button->hide();
    return button;
  };
  expand_ = control("breathe.expand", "arrow.up.left.and.arrow.down.right", VOSSA_FILE::BW::expand(),
                    guarded(alive_, [this] {
                      if (router_.expandBreatheWindow) router_.expandBreatheWindow();
                    }));
  // The label given here is only the starting one; redraw() switches it between ending the breath
  // and closing the window.
  end_ = control("breathe.end", "xmark", VOSSA_FILE::BW::close(), guarded(alive_, [this] { endAction(); }));

  const auto none = blocking::ModifierFlags::none;
  // Space may be pressed in any step, since the model ignores a pause when no breath is running.
  // Escape does the same as the end button.
  InvisibleShortcuts::attach(*this, {{NamedKey::space, none, guarded(alive_, [this] { breathe_.togglePause(); })},
                                     {NamedKey::escape, none, guarded(alive_, [this] { endAction(); })}});

  // redraw() goes first because updateTimer() reads the face that it has just refreshed.
  const auto follow = guarded(alive_, [this] {
    redraw();
    updateTimer();
  });
  breatheChanged_ = breathe_.changed.connect(follow);
  // Each breath has its own session, so the subscription moves to the new one, and an empty
  // connection takes its place when there is no player. No redraw is needed here, as begin() emits
  // changed once the new breath is under way.
  playerChanged_ = breathe_.playerChanged().connect([this, follow](const std::shared_ptr<BreathPlayerModel>& player) {
    sessionChanged_ = player ? player->session().changed.connect(follow) : Connection();
  });
  // The view can be made in the middle of a breath, when the window is shrunk. No player change
  // follows in that case, so the current session is connected here.
  if (const std::shared_ptr<BreathPlayerModel>& player = breathe_.player())
    sessionChanged_ = player->session().changed.connect(follow);
  // These need the face element and both buttons, so they come last.
  place();
  redraw();
  // Brings the controls in straight away when they are forced; otherwise nothing changes yet.
  followControls();
}

FloatingOrbView::~FloatingOrbView() {
  // The slots, the fade and the timer all use this view, so they are stopped before its members
  // go.
  breatheChanged_.disconnect();
  playerChanged_.disconnect();
  sessionChanged_.disconnect();
  controlsFade_.stop();
  timer_.cancel();
}

// Centres the card in the widget. With a card of 100 in a widget 140 by 120, its left is 20 and
// its top 10; a widget smaller than the card gives negative offsets, and the edges are cut evenly.
QRectF FloatingOrbView::cardRect(const QSizeF& size) {
  return QRectF((size.width() - FloatingOrbFace::cardSize) / 2, (size.height() - FloatingOrbFace::cardSize) / 2, FloatingOrbFace::cardSize, FloatingOrbFace::cardSize);
}

QRegion FloatingOrbView::cardRegion(const QSize& size) {
  return QRegion(VOSSA_FILE::cardPath(cardRect(QSizeF(size))).toFillPolygon().toPolygon());
}

FloatingOrbFace FloatingOrbView::face() const { return FloatingOrbFace::of(breathe_); }

// Any one reason is enough, so moving the pointer away does not hide a button that has the
// keyboard focus.
bool FloatingOrbView::showsControls() const { return forcesControls_ || hovering_ || focus_.has_value(); }

bool FloatingOrbView::onCard(const QPointF& point) const {
  return VOSSA_FILE::cardPath(cardRect(QSizeF(size()))).contains(point);
}

// One action with two meanings: during a breath it ends the breath and brings the window back, in
// any other step it closes the window. The label set in redraw() follows the same test and must
// change with it.
void FloatingOrbView::endAction() {
  if (breathe_.step() == BreatheWindowStep::player) {
    // The breath ends early; the window comes back showing how it ended.
    breathe_.endBreath();
    if (router_.expandBreatheWindow) router_.expandBreatheWindow();
    return;
  }
  if (router_.closeBreatheWindow) router_.closeBreatheWindow();
}

QSize FloatingOrbView::sizeHint() const {
  return {static_cast<int>(FloatingOrbFace::cardSize), static_cast<int>(FloatingOrbFace::cardSize)};
}

void FloatingOrbView::redraw() {
  face_ = face();
  // redraw() runs on every model or session change, so the element is replaced only when its label
  // differs.
  const std::optional<design::AccessibleElement> now = design::accessibleElement(faceElement_);
  if (!now || now->label != face_.label)
    design::setAccessibleElement(faceElement_, design::AccessibleElement::ignoringChildren(face_.label));
  // The end button says what it does now.
  const QString endLabel =
      VOSSA_FILE::text(breathe_.step() == BreatheWindowStep::player ? VOSSA_FILE::BW::end() : VOSSA_FILE::BW::close());
  // The whole value is copied and set back with a new label, which keeps the button's symbol, size
  // and action.
  if (end_->value().label != endLabel) {
    design::ChromeCircleButton::Value value = end_->value();
    value.label = endLabel;
    end_->set(std::move(value));
  }
  update();
}

void FloatingOrbView::updateTimer() {
  // Frames are needed only while a breath is running, unpaused, in a visible view. The timer is
  // cancelled otherwise and started again by the next change or show event.
  const bool live = isVisible() && face_.live && face_.moving;
  if (!live) {
    timer_.cancel();
    return;
  }
  // An active timer is left alone; restarting it on each signal would keep putting off the next
  // frame.
  if (timer_.isActive()) return;
  // The interval is held in milliseconds and the executor takes seconds, so 20 would become 0.02.
  // A frame updates only what is painted; the accessible label and the end button wait for
  // redraw().
  timer_ = breathe_.model().executor().repeating(pauseFrameInterval / 1000.0, 0, guarded(alive_, [this] {
                                                   face_ = face();
                                                   update();
                                                 }));
}

void FloatingOrbView::place() {
  const QRectF card = cardRect(QSizeF(size()));
  const int side = static_cast<int>(FloatingOrbFace::controlSize);
  const int inset = static_cast<int>(FloatingOrbFace::controlInset);
  // The two controls mirror each other: expand sits in the card's top left corner, end in its top
  // right, both in by the same inset.
  expand_->setGeometry(static_cast<int>(card.left()) + inset, static_cast<int>(card.top()) + inset, side, side);
  end_->setGeometry(static_cast<int>(card.right()) - inset - side, static_cast<int>(card.top()) + inset, side, side);
  faceElement_->setGeometry(QRectF(card.left(), card.top() + FloatingOrbFace::top, card.width(), card.height() - FloatingOrbFace::top).toRect());
  // The mask cuts the widget to the rounded card, so it must be set again whenever the size moves
  // the card.
  setMask(cardRegion(size()));
}

void FloatingOrbView::setHovering(bool hovering) {
  // Mouse moves arrive in great numbers, and most of them change nothing.
  if (hovering_ == hovering) return;
  hovering_ = hovering;
  followControls();
}

// Starts a fade when the wanted visibility differs from the last one asked for. controlsIn_ holds
// the target and not the current opacity, so calls made during a fade towards the same target do
// not restart it.
void FloatingOrbView::followControls() {
  const bool in = showsControls();
  if (in == controlsIn_) return;
  controlsIn_ = in;
  const design::EnvironmentValues environment = design::environment(this);
  const design::Animation animation = environment.vossaAccessibility.reduceMotion || environment.accessibilityReduceMotion
                                          ? design::Animation::reducedCrossfade()
                                          : design::Animation::vossaHover(in);
  // A fade turned round midway goes on from where it is: controls at 0.4 on the way out come back
  // from 0.4 and do not jump to 0 first. Hidden buttons count as 0.
  const double from = expand_->isVisible() ? partOpacity(*expand_) : 0.0;
  if (in) {
    for (QWidget* button : {static_cast<QWidget*>(expand_), static_cast<QWidget*>(end_)}) {
      // Opacity is set before show(), so the button does not flash at its old opacity for a frame.
      setPartOpacity(*button, from);
      button->show();
    }
  }
  // The direction is captured along with the value because a fade in can also report 0, and the
  // buttons must not be hidden then.
  controlsFade_.run(from, in ? 1.0 : 0.0, animation, [this, in](double value) {
    for (QWidget* button : {static_cast<QWidget*>(expand_), static_cast<QWidget*>(end_)}) {
      setPartOpacity(*button, value);
      // Gone from the view once faded out.
      if (!in && value == 0) button->hide();
    }
  });
}

void FloatingOrbView::paintEvent(QPaintEvent*) {
  const design::EnvironmentValues environment = design::environment(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF card = cardRect(QSizeF(size()));
  design::CardBackground::paint(painter, card, design::Palette::popoverFill.resolve(environment), FloatingOrbFace::cardRadius,
                                design::LitEdge::resting, environment);
  // The ring is centred across the card at a fixed distance from its top, and the orb shares its
  // centre.
  const QRectF ring(card.center().x() - FloatingOrbFace::ringSize / 2, card.top() + FloatingOrbFace::top, FloatingOrbFace::ringSize, FloatingOrbFace::ringSize);
  design::ProgressRing::paint(painter, ring, face_.progress, FloatingOrbFace::ringLineWidth, environment);
  design::Orb::paint(painter, ring.center(), FloatingOrbFace::orbSize, face_.pose, false, design::OrbLook::from(environment));
  const design::TypeMetrics metrics = design::metrics(design::MacTypeRole::callout, this);
  painter.setPen(design::Palette::textPrimary.resolve(environment));
  // One line, as wide as the card; a line too long for it is cut at the card's edge.
  const QRectF line(card.left(), ring.bottom() + FloatingOrbFace::spacing, card.width(), metrics.leading());
  painter.setClipRect(card);
  const QFont font = metrics.font();
  // The text is shortened with an ellipsis to the card's width less one inset on each side, so it
  // normally ends before the clip is reached.
  const QString shown = QFontMetricsF(font).elidedText(face_.line, Qt::ElideRight, card.width() - 2 * FloatingOrbFace::controlInset);
  design::drawText(painter, line, shown, font, metrics.leading(), Qt::AlignHCenter);
}

void FloatingOrbView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void FloatingOrbView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The timer does not run while the view is hidden, so the face may be out of date and is read
  // again before it is shown.
  redraw();
  updateTimer();
}

void FloatingOrbView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_.cancel();
}

void FloatingOrbView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // The pointer may enter over a corner outside the rounded card, which does not count as
  // hovering.
  setHovering(onCard(event->position()));
}

void FloatingOrbView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovering(false);
}

void FloatingOrbView::mouseMoveEvent(QMouseEvent* event) {
  setHovering(onCard(event->position()));
  QWidget::mouseMoveEvent(event);
}

// Turns a left press on the card into a window move. Presses on the visible controls go to the
// buttons, which lie above the card as its children.
void FloatingOrbView::mousePressEvent(QMouseEvent* event) {
  // Outside the rounded card the press is not the card's.
  if (event->button() != Qt::LeftButton || !onCard(event->position())) {
    // An ignored press goes on to the parent widget.
    event->ignore();
    return;
  }
  event->accept();
  // The window manager moves the window while the button is held.
  if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
}

bool FloatingOrbView::focusNextPrevChild(bool next) {
  // From the card, Tab brings the controls in and gives the first (Shift+Tab the last) the focus.
  const QWidget* focus = QApplication::focusWidget();
  // Hidden buttons are left out of Qt's Tab order, so the first step from the card is made by
  // hand. Once the controls are visible, the ordinary order takes over.
  if (focus == this && !expand_->isVisible()) {
    // Setting focus_ first makes followControls() show the buttons in this same call; a hidden
    // button could not take the focus on the next line.
    focus_ = next ? Control::expand : Control::end;
    followControls();
    (next ? expand_ : end_)->setFocus(Qt::TabFocusReason);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}

bool FloatingOrbView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    // By the time a control hears of it, the focus has moved to where it goes.
    const QWidget* focus = event->type() == QEvent::FocusIn ? static_cast<QWidget*>(watched) : QApplication::focusWidget();
    // When the focus passes from one button to the other, this goes straight to the new one and
    // the controls stay in. Focus anywhere else clears it, and they fade out unless the pointer
    // still holds them.
    focus_ = focus == expand_ ? std::optional(Control::expand)
                              : focus == end_ ? std::optional(Control::end) : std::nullopt;
    followControls();
  }
  // The filter only watches; the button still handles the event itself.
  return QWidget::eventFilter(watched, event);
}

bool FloatingOrbView::event(QEvent* event) {
  // Colours and metrics are looked up again at each paint, so a repaint is enough to take on the
  // new environment.
  if (event->type() == design::EnvironmentChangeEvent::eventType()) redraw();
  return QWidget::event(event);
}

}  // namespace vossa::features
