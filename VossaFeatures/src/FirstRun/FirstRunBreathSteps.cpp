/*
 * Shows the two breathing pages of the first run: an invitation with an orb at rest, and the
 * breath itself. The invitation keeps a line about captions and sound up to date with the settings
 * and lets the orb move while the page is visible. The breath page follows the model's current
 * player: a new player leads to follow, a session change or timer tick to refresh, which turns the
 * session into a Look and hands it to apply. Refreshing and the redraw switching assert the main
 * thread, and callbacks that capture the page for signals and the timer are tied to alive_.
 */
#include <VossaFeatures/FirstRun/FirstRunBreathSteps.h>

#include <VossaFeatures/IdleBreath.h>
#include <VossaFeatures/InvisibleShortcut.h>

#include "CentredText.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/MacSettings.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QGridLayout>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Palette = design::Palette;
using design::MacTypeRole;

QString qt(const std::string& text) { return QString::fromStdString(text); }

QVBoxLayout* column(QWidget* owner, double spacing) {
  auto* stack = new QVBoxLayout(owner);
  stack->setContentsMargins(0, 0, 0, 0);
  // Drops the fraction, so a spacing of 12.5 becomes 12.
  stack->setSpacing(static_cast<int>(spacing));
  return stack;
}

// A widget holding one child with extra room above it.
QWidget* paddedAbove(QWidget* child, double top) {
  auto* holder = new QWidget;
  auto* stack = column(holder, 0);
  stack->setContentsMargins(0, static_cast<int>(top), 0, 0);
  // The child has to stay the first item of this layout: FirstRunBreathingStep::apply finds the
  // cue through that position.
  stack->addWidget(child);
  return holder;
}

// Bridges the breathing module's pose and the design module's. The fields are filled by position,
// so their order has to follow design::OrbPose.
design::OrbPose designPose(const breathing::OrbPose& pose) {
  return design::OrbPose{pose.scale, pose.brightness, pose.poolScale, pose.poolOpacity};
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- The invitation

std::string FirstRunBreathStep::metaLine(const appcore::MacSettings& settings, bool captionsOn) {
  namespace Pause = copy::Copy::Pause;
  const bool sound = settings.soundOn();
  // With the sound off the line says captions are on, whatever captionsOn holds. For captionsOn
  // false, sound on gives "captions off, sound on", and sound off gives "captions on, sound off".
  return copy::Copy::FirstRun::breathMeta(captionsOn || !sound ? Pause::captionsOn() : Pause::captionsOff(),
                                          sound ? Pause::soundOn() : Pause::soundOff());
}

FirstRunBreathStep::FirstRunBreathStep(FirstRunModel& firstRun, bool breathesAtRest, QWidget* parent)
    : QWidget(parent), firstRun_(firstRun), breathesAtRest_(breathesAtRest) {
  using namespace VOSSA_FILE;
  namespace FirstRun = copy::Copy::FirstRun;
  orb_ = new design::Orb(orbSize, design::OrbPose::rest, false);
  design::setAccessibilityHidden(orb_);

  auto* title = new CentredText(MacTypeRole::veilTitle, Palette::textPrimary);
  title->setText(qt(FirstRun::breathTitle()));
  design::AccessibleElement heading;
  // The label is taken from the title's own text, so what is spoken and what is shown agree.
  heading.label = title->text();
  heading.traits.isHeader = true;
  heading.traits.isStaticText = true;
  design::setAccessibleElement(title, heading);
  title_ = title;

  detail_ = new CentredText(MacTypeRole::veilContext, Palette::textSecondary);
  detail_->setText(qt(FirstRun::breathDetail()));
  detail_->setMaximumWidth(static_cast<int>(detailWidth));
  meta_ = new CentredText(MacTypeRole::callout, Palette::textSecondary);

  QVBoxLayout* stack = column(this, spacing);
  // Equal stretches above and below keep the group in the vertical middle of the page.
  stack->addStretch(1);
  stack->addWidget(orb_, 0, Qt::AlignHCenter);
  stack->addWidget(paddedAbove(title_, titleTop));
  // The detail has a maximum width, so it needs the alignment to stand centred in a wider page.
  stack->addWidget(detail_, 0, Qt::AlignHCenter);
  stack->addWidget(meta_);
  stack->addStretch(1);

  settingsChanged_ = firstRun_.model().settings.changed().connect(
      guarded(alive_, [this](const appcore::MacSettings&) { refreshMeta(); }));
  // The connection reports later changes alone; this call gives the line its first text.
  refreshMeta();
}

FirstRunBreathStep::~FirstRunBreathStep() = default;

void FirstRunBreathStep::setBreathesAtRest(bool breathes) {
  breathesAtRest_ = breathes;
  // Applied at once, so a change takes effect on a page that is already showing.
  updateRedraws();
}

void FirstRunBreathStep::refreshMeta() {
  const appcore::AppModel& model = firstRun_.model();
  meta_->setText(VOSSA_FILE::qt(metaLine(*model.settings, model.captionsOn())));
}

void FirstRunBreathStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Whether captions show may have changed with the headphones since the page was made.
  refreshMeta();
  updateRedraws();
}

void FirstRunBreathStep::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // When Qt hides a widget it clears the visible state before sending this event, so updateRedraws
  // sees false and the idle breath stops.
  updateRedraws();
}

void FirstRunBreathStep::updateRedraws() {
  firstRun_.model().executor().assertMainThread();
  // The single place where both conditions meet: the orb moves if breathing at rest is wanted and
  // the page is visible. Whatever changes either one has to call this again.
  followIdleBreathWhile(breathesAtRest_ && isVisible(), breath_, firstRun_.model(), orb_);
}

// ---- The breath

double FirstRunBreathingStep::share(double elapsed, double duration) {
  // A duration of zero, below zero, NaN or infinity counts as finished. Otherwise 30 of 120
  // seconds gives 0.25, 130 of 120 is held at 1, and a negative time gives 0.
  if (!(duration > 0) || !std::isfinite(duration)) return 1;
  const double s = elapsed / duration;
  if (!(s > 0)) return 0;  // NaN too
  return std::min(s, 1.0);
}

// Takes one snapshot of the session for apply. The ring and the pose use the live values, while
// the spoken percentage uses elapsed(). The running flag goes last, as `redraws`, and decides
// whether refresh keeps its timer.
FirstRunBreathingStep::Look FirstRunBreathingStep::look(const breathing::BreathSession& session) {
  const double duration = session.script().duration();
  const bool running = session.state().isRunning();
  // Rounded down, so 59.9 percent is told as 59 and 100 is reached at the very end.
  const int percent = static_cast<int>(std::floor(share(session.elapsed(), duration) * 100));
  const std::optional<std::string> cue = running ? features::cueLine(session) : std::nullopt;
  const std::optional<std::string> caption = session.caption();
  return Look{share(session.liveElapsed(), duration),
              VOSSA_FILE::designPose(session.livePose()),
              cue ? std::optional<QString>(VOSSA_FILE::qt(*cue)) : std::nullopt,
              session.liveCueOpacity(),
              caption ? VOSSA_FILE::qt(*caption) : QStringLiteral(" "),
              VOSSA_FILE::qt(copy::Copy::Pause::playerLabel(1, percent)),
              running};
}

FirstRunBreathingStep::FirstRunBreathingStep(FirstRunModel& firstRun, QWidget* parent)
    : QWidget(parent), firstRun_(firstRun) {
  using namespace VOSSA_FILE;
  // The visible parts sit in a widget of their own, so refresh can hide them together while the
  // page itself stays in place.
  content_ = new QWidget(this);
  auto* outer = column(this, 0);
  outer->addWidget(content_);

  auto* square = new QWidget;
  square->setFixedSize(static_cast<int>(ringDiameter), static_cast<int>(ringDiameter));
  auto* layers = new QGridLayout(square);
  layers->setContentsMargins(0, 0, 0, 0);
  ring_ = new design::ProgressRing(0, ringDiameter, ringLineWidth);
  ring_->setFixedSize(square->size());
  orb_ = new design::Orb(orbSize, design::OrbPose::rest, false);
  // Ring and orb share one grid cell to lie on top of each other. The orb is added second and so
  // is stacked above the ring.
  layers->addWidget(ring_, 0, 0, Qt::AlignCenter);
  layers->addWidget(orb_, 0, 0, Qt::AlignCenter);

  // One line of the cue role tall whether a cue shows or not: without one it holds a space.
  auto* cue = new CentredText(MacTypeRole::cue, Palette::textPrimary, design::RoleText::Wrap::single);
  cue->setText(QStringLiteral(" "));
  cue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  cueLine_ = paddedAbove(cue, cueTop);
  caption_ = new CentredText(MacTypeRole::captionSerif, Palette::textSecondary);

  QVBoxLayout* stack = column(content_, spacing);
  stack->addStretch(1);
  stack->addWidget(square, 0, Qt::AlignHCenter);
  stack->addWidget(cueLine_);
  stack->addWidget(caption_);
  stack->addStretch(1);

  // Escape ends the breath. refresh enables the shortcut when there is a player and disables it
  // otherwise.
  shortcuts_ = InvisibleShortcuts::attach(
      *this, {{NamedKey::escape, blocking::ModifierFlags::none, [this] { firstRun_.endBreath(); }}});

  playerChanged_ = firstRun_.playerChanged().connect(
      guarded(alive_, [this](const std::shared_ptr<BreathPlayerModel>& player) { follow(player); }));
  // Picks up a player that already exists, which the signal would not report. This comes last
  // because refresh uses the widgets and shortcuts made above.
  follow(firstRun_.player());
}

FirstRunBreathingStep::~FirstRunBreathingStep() = default;

void FirstRunBreathingStep::follow(std::shared_ptr<BreathPlayerModel> player) {
  // The old connection goes before the old player is let go, as that may destroy the session it
  // belongs to. A null player is allowed and leaves the page empty.
  sessionChanged_ = Connection();
  player_ = std::move(player);
  if (player_) sessionChanged_ = player_->session().changed.connect(guarded(alive_, [this] { refresh(); }));
  refresh();
}

void FirstRunBreathingStep::refresh() {
  firstRun_.model().executor().assertMainThread();
  look_ = player_ ? std::optional<Look>(look(player_->session())) : std::nullopt;
  content_->setVisible(look_.has_value());
  for (const auto& shortcut : shortcuts_->shortcuts())
    if (shortcut) shortcut->setEnabled(look_.has_value());
  // The timer runs while a session is running. A tick lands in this same method, so a new timer is
  // started just when none is active; otherwise each tick would replace it.
  if (!look_ || !look_->redraws) {
    redraw_.cancel();
  } else if (!redraw_.isActive()) {
    redraw_ = firstRun_.model().executor().repeating(redrawInterval, 0, guarded(alive_, [this] { refresh(); }));
  }
  if (look_) apply(*look_);
}

void FirstRunBreathingStep::apply(const Look& look) {
  ring_->setProgress(look.ringProgress);
  orb_->setPose(look.pose);
  // cueLine_ is the holder made by paddedAbove, with the cue as its first item. The cast relies on
  // the constructor having put a CentredText there.
  auto* cue = static_cast<CentredText*>(cueLine_->layout()->itemAt(0)->widget());
  cue->setText(look.cue.value_or(QStringLiteral(" ")));
  // Without a cue the text is a space at opacity 0, which keeps the line's height so the orb and
  // caption do not jump.
  cue->setOpacity(look.cue ? look.cueOpacity : 0);
  caption_->setText(look.caption);
  // Told to assistive technologies only when the whole percentage moves on.
  const auto element = design::AccessibleElement::ignoringChildren(look.accessibleLabel);
  if (design::accessibleElement(content_) != element) design::setAccessibleElement(content_, element);
}

}  // namespace vossa::features
