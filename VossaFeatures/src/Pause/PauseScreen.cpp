/*
 * Shows the pause model's current step as a child widget and cross-fades to the next one when the
 * step changes. A presentation with a room reason also gets a line of text over the picker. The
 * light, the steps and that line share one grid cell, so outgoing and incoming parts overlap while
 * they fade. The look is computed afresh from the model and the environment whenever it is needed,
 * and it decides the light, the fades and the room line. Model signals are connected last in the
 * constructor and cut first in the destructor.
 */
#include <VossaFeatures/Pause/PauseScreen.h>

#include "PartFades.h"

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>

#include <Foundation/Fatal.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

using Step = PauseModel::Step;

// The room line's measures, in points.
constexpr int roomLineWidth = 520;
constexpr int roomLineSide = 24;
constexpr int roomLineBottom = 120;

// The kinds of fades: the steps', the room line's.
constexpr int stepFade = 1, otherFade = 0;

}  // namespace VOSSA_FILE
}  // namespace

// ---- Look

design::VeilScale veilScaleOf(const blocking::Reach::Presentation& presentation) {
  // The tab test comes first, so a tab page gets the tab scale whatever its room reason.
  if (presentation.isTabPage()) return design::VeilScale::tab;
  if (presentation.roomReason()) return design::VeilScale::room;
  return design::VeilScale::veil;
}

design::VeilLight::Placement veilLightOf(const blocking::Reach::Presentation& presentation) {
  return presentation.roomReason() ? design::VeilLight::Placement::room : design::VeilLight::Placement::window;
}

// The room line exists only while the picker is shown, so leaving that step is what makes it fade.
// Either of the two reduced-motion settings is enough to reduce motion.
PauseScreenLook PauseScreenLook::of(const PauseModel& pause, const design::EnvironmentValues& environment) {
  namespace P = copy::Copy::Pause;
  const blocking::Reach::Presentation& presentation = pause.reach().presentation;
  std::optional<QString> roomLine;
  if (const std::optional<blocking::RoomReason> reason = presentation.roomReason();
      reason && pause.step().is<VOSSA_FILE::Step::Picker>()) {
    switch (*reason) {
      case blocking::RoomReason::smallWindow: roomLine = QString::fromStdString(P::roomSmallWindow(pause.targetName())); break;
      case blocking::RoomReason::fullScreen: roomLine = QString::fromStdString(P::roomFullScreen(pause.targetName())); break;
      case blocking::RoomReason::noAccessibility: roomLine = QString::fromStdString(P::roomNoAccessibility()); break;
    }
  }
  return PauseScreenLook{veilScaleOf(presentation), veilLightOf(presentation),
                         environment.vossaAccessibility.reduceMotion || environment.accessibilityReduceMotion,
                         std::move(roomLine)};
}

// ---- Screen

PauseScreen::PauseScreen(std::shared_ptr<PauseModel> pause, bool isLive, std::shared_ptr<PauseAnnouncer> announcer,
                         QWidget* parent)
    : QWidget(parent),
      pause_(std::move(pause)),
      isLive_(isLive),
      announcer_(std::move(announcer)),
      fades_(std::make_unique<PartFades>()) {
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) fatal("PauseScreen: made off the main thread");
  if (!pause_) fatal("PauseScreen: no pause model");
  grid_ = new QGridLayout(this);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(0);
  light_ = new design::VeilLight(veilLightOf(pause_->reach().presentation), this);
  // Everything goes into cell 0, 0 and so lies on top of one another. The light is the first child
  // made, which keeps it beneath the steps.
  grid_->addWidget(light_, 0, 0);
  handoff_ = new design::OrbHandoff(this);
  // The steps read the scale from here; it follows the presentation, which never changes.
  design::setEnvironmentEntry(this, design::vossaVeilScale, veilScaleOf(pause_->reach().presentation));
  applyEnvironment();

  // Made only after the scale is set above, because steps read it while they are being built.
  current_ = makeStep();
  if (current_) place(current_, Qt::AlignVCenter);
  // The keyboard goes to the step shown, whose keys answer only while the focus is in it.
  setFocusProxy(current_);
  followRoomLine(false);

  stepChanged_ = pause_->stepChanged().connect([this](const PauseModel::Step&) { changeStep(); });
  // PauseModel::begin sets the player while the step is still the picker, so that signal is
  // ignored here and the step change does the work. Only a player replaced during the player step
  // rebuilds the view.
  playerChanged_ = pause_->playerChanged().connect([this](const std::shared_ptr<BreathPlayerModel>&) {
    if (pause_->step().is<VOSSA_FILE::Step::Player>()) changeStep();
  });
  // The room line names the target as the app model knows it now.
  modelChanged_ = pause_->model().changed.connect([this] { followRoomLine(true); });
}

PauseScreen::~PauseScreen() {
  // Cut before the session is ended below: ending it may move the model to another step, and a
  // screen being destroyed must not build a view for it.
  stepChanged_.disconnect();
  playerChanged_.disconnect();
  modelChanged_.disconnect();
  fades_->stop();
  // Leaving during a breath ends it, as abandoning it does: it is logged as not completed.
  if (isLive_ && pause_->step().is<VOSSA_FILE::Step::Player>())
    if (const std::shared_ptr<BreathPlayerModel> player = pause_->player()) player->session().end();
}

PauseScreenLook PauseScreen::look() const { return PauseScreenLook::of(*pause_, design::environment(this)); }

int PauseScreen::fadingSteps() const { return fades_->running(VOSSA_FILE::stepFade, current_); }

// Gives null as soon as the line starts to leave, even though its widget is still fading.
design::RoleText* PauseScreen::roomLine() const { return roomShown_ ? roomText_ : nullptr; }

bool PauseScreen::event(QEvent* event) {
  // The environment is looked up from this widget, so a new parent can bring other values without
  // a change event of its own.
  if (event->type() == design::EnvironmentChangeEvent::eventType() || event->type() == QEvent::ParentChange)
    applyEnvironment();
  return QWidget::event(event);
}

void PauseScreen::applyEnvironment() {
  const PauseScreenLook l = look();
  light_->set(l.light);
  // Under reduced motion no hand-off is published: the orbs change in place.
  design::setEnvironmentEntry(this, design::vossaVeilOrbNamespace,
                              l.reduceMotion ? QPointer<design::OrbHandoff>() : QPointer<design::OrbHandoff>(handoff_));
}

// Gives null for a player step without a player; callers then leave the screen with no step.
QWidget* PauseScreen::makeStep() {
  using VOSSA_FILE::Step;
  const Step& step = pause_->step();
  if (step.is<Step::Picker>()) return new PausePickerStep(pause_, isLive_, this);
  if (step.is<Step::Player>()) return pause_->player() ? new PausePlayerStep(pause_, announcer_, this) : nullptr;
  if (step.is<Step::CheckIn>()) return new PauseCheckInStep(pause_, this);
  if (const auto* stayedOff = step.as<Step::StayedOff>()) return new PauseStayedOffStep(stayedOff->count, announcer_, this);
  if (const auto* ended = step.as<Step::Ended>()) return new PauseEndedStep(pause_, ended->window, this);
  return nullptr;
}

void PauseScreen::place(QWidget* part, Qt::Alignment alignment) {
  grid_->addWidget(part, 0, 0, alignment);
  // The room line stays over the steps.
  if (roomHolder_) roomHolder_->raise();
}

void PauseScreen::changeStep() {
  const PauseScreenLook l = look();
  QPointer<QWidget> outgoing = current_;
  // Where the keyboard focus was: the incoming step takes it over from the outgoing one.
  QWidget* focus = window()->focusWidget();
  // Focus moves to the new step if no visible widget has it or if it lies in the outgoing step. A
  // visible widget elsewhere in the window keeps it.
  const bool takeFocus = !focus || !focus->isVisible() || (outgoing && (focus == outgoing || outgoing->isAncestorOf(focus)));
  // The lambda captures locals by reference, so it has to run before changeStep returns.
  handoff_->animateChange(l.handoff(), [&] {
    if (outgoing) {
      // Its keys and buttons answer no more while it fades.
      outgoing->setEnabled(false);
      outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
      // Starts from the opacity the step has now: one caught fading in at 0.4 goes from 0.4 to 0
      // instead of jumping to full first.
      fade(outgoing, partOpacity(*outgoing), 0, true, true);
    }
    current_ = makeStep();
    // Done even when no step was made, since a null proxy clears the link to the outgoing widget.
    setFocusProxy(current_);
    if (!current_) return;
    // Made transparent before it is shown, so it does not flash at full strength ahead of its
    // fade.
    setPartOpacity(*current_, 0);
    place(current_, Qt::AlignVCenter);
    current_->show();
    if (takeFocus) current_->setFocus(Qt::OtherFocusReason);
    fade(current_, 0, 1, false, true);
  });
  followRoomLine(true);
}

// Steps and the room line fade under separate kinds, which lets fadingSteps count the steps alone.
void PauseScreen::fade(QWidget* widget, double from, double to, bool dropAtEnd, bool isStep) {
  fades_->fade(widget, from, to, look().crossfade(), dropAtEnd, isStep ? VOSSA_FILE::stepFade : VOSSA_FILE::otherFade);
}

void PauseScreen::followRoomLine(bool animated) {
  const std::optional<QString> line = look().roomLine;
  if (line && !roomShown_) {
    roomShown_ = true;
    roomHolder_ = new QWidget(this);
    // The holder lies over the step, so clicks have to pass through it to the controls beneath.
    roomHolder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(roomHolder_);
    column->setContentsMargins(VOSSA_FILE::roomLineSide, 0, VOSSA_FILE::roomLineSide, VOSSA_FILE::roomLineBottom);
    roomText_ = new design::RoleText(design::MacTypeRole::callout, std::nullopt, design::Palette::textSecondary,
                                     design::RoleText::Wrap::lines, roomHolder_);
    roomText_->setCentred(true);
    roomText_->setMaximumWidth(VOSSA_FILE::roomLineWidth);
    roomText_->setObjectName(QStringLiteral("veil.roomLine"));
    column->addWidget(roomText_);
    column->setAlignment(roomText_, Qt::AlignHCenter);
    grid_->addWidget(roomHolder_, 0, 0, Qt::AlignBottom);
    roomHolder_->raise();
    if (animated) {
      setPartOpacity(*roomHolder_, 0);
      fade(roomHolder_, 0, 1, false, false);
    }
    roomHolder_->show();
  } else if (!line && roomShown_) {
    roomShown_ = false;
    // The members are cleared before the fade, so a line wanted again meanwhile gets a fresh
    // holder and the old one goes on fading by itself.
    QWidget* going = std::exchange(roomHolder_, nullptr);
    roomText_ = nullptr;
    if (animated) {
      fade(going, partOpacity(*going), 0, true, false);
    } else {
      going->hide();
      going->deleteLater();
    }
  }
  // Serves both a line just made, which is still empty, and a shown one whose wording has changed.
  if (line && roomText_ && roomText_->text() != *line) roomText_->setText(*line);
}

}  // namespace vossa::features
