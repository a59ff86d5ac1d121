/*
 * Draws the three steps of the breathe window (picking a breath, breathing it, and the end) and
 * the stack that crossfades from one to the next. Each step turns the shared window model into a
 * plain look value and writes that value to its widgets; buttons and keys call operations of the
 * model, and its changed signal brings the next redraw. The stack hears the same signal and builds
 * a new step widget when the model's step is no longer the one shown. The player step also follows
 * its session, with a frame timer while the breath runs on screen. The steps and the stack must be
 * made on the main thread, and the model and router must outlive them.
 */
#include <VossaFeatures/Breathe/BreatheSteps.h>

#include <VossaFeatures/BreathFrame.h>

#include <VossaFeatures/IdleBreath.h>
#include <VossaFeatures/InvisibleShortcut.h>
#include <VossaFeatures/NativeControls.h>

#include "CentredText.h"
#include "HeaderText.h"
#include "PartFades.h"

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaBreathing/BreathSession.h>
#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Buttons.h>
#include <VossaDesign/ChromeCircleButton.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/PlainText.h>
#include <VossaDesign/RoleText.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/VeilScale.h>

#include <Foundation/Fatal.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QPointer>
#include <QShowEvent>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

namespace Palette = design::Palette;
namespace BW = copy::Copy::BreatheWindow;
namespace P = copy::Copy::Pause;
using blocking::ModifierFlags;
using design::MacTypeRole;

QString text(const std::string& s) { return QString::fromStdString(s); }

// Compares the calling thread with the one the application object lives in, so that object must
// exist before a step is made. The name passed in leads the fatal message.
void assertMainThread(const char* who) {
  if (QThread::currentThread() != QCoreApplication::instance()->thread())
    fatal(std::string(who) + ": used off the main thread");
}

std::string captionsText(bool on) { return on ? P::captionsOn() : P::captionsOff(); }

// Clears the margins a Qt style would add, so the room around the items comes from this code's own
// numbers. The cast drops a fraction: a spacing of 2.5 becomes 2.
QVBoxLayout* stack(QWidget* owner, double spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(static_cast<int>(spacing));
  return layout;
}

// A widget holding one child with extra room above it, centred across.
QWidget* paddedAbove(QWidget* child, double top, Qt::Alignment alignment = Qt::AlignHCenter) {
  // Made without a parent: the layout it is added to takes it over, and its own layout takes over
  // the child.
  auto* holder = new QWidget;
  QVBoxLayout* layout = stack(holder, 0);
  // After stack, which sets the margins to zero.
  layout->setContentsMargins(0, static_cast<int>(top), 0, 0);
  // An empty alignment, as the player passes for its cue, lets the child fill the width instead of
  // keeping to its size hint.
  layout->addWidget(child, 0, alignment);
  return holder;
}

// A text in a role and colour, each line centred.
CentredText* centred(MacTypeRole role, const design::VossaColor& color,
                     design::RoleText::Wrap wrap = design::RoleText::Wrap::lines) {
  return new CentredText(role, color, wrap);
}

// A screen reader passes over the orb: the picker and done steps have their texts, and the player
// has a spoken label on the square around the orb.
design::Orb* handedOrb(double size, const design::OrbPose& pose) {
  auto* orb = new design::Orb(size, pose, false);
  design::setAccessibilityHidden(orb);
  design::veilOrbHandoff(orb);
  return orb;
}

// Starts a step's frame timer on the app model's executor (virtual time in tests), unless it runs.
void startFrames(TimerHandle& timer, appcore::AppModel& model, const LifetimeToken& alive, std::function<void()> frame) {
  // A running timer keeps the frame it was given and the new one is dropped, so a call on each
  // change does not restart the beat.
  if (timer.isActive()) return;
  timer = model.executor().repeating(pauseFrameInterval / 1000.0, 0, guarded(alive, std::move(frame)));
}

// A button's or key's action: an operation of the window model, run while the step lives.
template <class... Params, class... Args>
std::function<void()> act(BreatheWindowModel& breathe, const LifetimeToken& alive,
                          void (BreatheWindowModel::*operation)(Params...), Args... args) {
  // The arguments are copied into the closure but the model is held by reference. With selectKey
  // and 2, each call runs breathe.selectKey(2).
  return guarded(alive, [&breathe, operation, args...] { (breathe.*operation)(args...); });
}

// Presses a step's default button: what Return does.
std::function<void()> press(QAbstractButton* button) {
  // The QPointer turns null when the button is deleted, so a late key does nothing. A disabled
  // button is passed over too, and disabling a step disables its children, so Return does nothing
  // in a step that is fading out.
  return [button = QPointer<QAbstractButton>(button)] {
    if (button && button->isVisible() && button->isEnabled()) button->click();
  };
}

// The step's column in a scroll container that fits it, filling the step.
void holdInScroll(QWidget& step, QWidget* column) {
  // The unique_ptr hands the column to the scroll container, which the layout makes a child of the
  // step. The step goes on using its raw pointers into the column, so the column has to live as
  // long as the step.
  auto* scroll = new FitScroll(std::unique_ptr<QWidget>(column));
  QVBoxLayout* layout = stack(&step, 0);
  layout->addWidget(scroll);
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Looks

BreathePickerLook BreathePickerLook::of(const BreatheWindowModel& breathe, design::BiggerText bigger,
                                        bool breathesAtRest) {
  namespace BW = copy::Copy::BreatheWindow;
  // The values fill the fields by position, so their order must match the struct's declaration.
  // The first step of bigger text already switches the side padding to biggerSide; further steps
  // change nothing more.
  return BreathePickerLook{
      VOSSA_FILE::text(BW::pickerTitle()),
      VOSSA_FILE::text(BW::pickerDetail()),
      breathe.style(),
      domain::minutes(breathe.length()),
      VOSSA_FILE::text(BW::settingsLine(VOSSA_FILE::captionsText(breathe.captionsOn()), breathe.soundLine())),
      bigger.steps > 0 ? biggerSide : side,
      breathesAtRest};
}

BreathePlayerLook::Metrics BreathePlayerLook::Metrics::of(bool isLarge) {
  using design::MacTypeRole;
  // Both sets are filled by position: a field added to or moved in Metrics has to be added or
  // moved in both lines.
  if (isLarge) return Metrics{330, 280, 18, 560, 12, MacTypeRole::roomCue, MacTypeRole::roomCaption};
  return Metrics{236, 200, 12, 400, 8, MacTypeRole::cue, MacTypeRole::veilCaption};
}

std::string breatheStyleName(domain::BreathStyle style) {
  namespace BW = copy::Copy::BreatheWindow;
  // Without a default case a compiler can warn when a new style is not named here. The return
  // after the switch answers for a value outside the enum, with calm's name.
  switch (style) {
    case domain::BreathStyle::calm: return BW::calm();
    case domain::BreathStyle::reset: return BW::reset();
    case domain::BreathStyle::ground: return BW::ground();
  }
  return BW::calm();
}

std::string breatheTimeLeft(double duration, double elapsed) {
  // Both numbers share one unit: a duration of 60 with 15 elapsed hands 45 to the countdown
  // format.
  return copy::Copy::BreatheWindow::timeLeft(copy::Format::countdown(duration - elapsed));
}

QString breathePlayerLabel(const domain::SessionKey& key, double progress) {
  // NaN and infinity count as 0, because std::clamp does not catch NaN and turning NaN into an
  // integer is undefined.
  const double share = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
  // Rounded down, so 0.456 is spoken as 45 and 100 is not reached before the breath is complete.
  return VOSSA_FILE::text(copy::Copy::BreatheWindow::playerLabel(
      breatheStyleName(key.style), domain::minutes(key.length), static_cast<std::int64_t>(std::floor(share * 100))));
}

BreathePlayerLook BreathePlayerLook::of(const BreatheWindowModel& breathe, const BreathPlayerModel& player,
                                        bool isLarge) {
  namespace BW = copy::Copy::BreatheWindow;
  const breathing::BreathSession& session = player.session();
  const double duration = session.script().duration();
  // A script of no length counts as complete, which avoids a division by zero. Otherwise 15 of 60
  // gives 0.25, and time that runs past the end stays at 1.
  const double progress = duration > 0 ? std::min(1.0, session.liveElapsed() / duration) : 1.0;
  const bool paused = session.state().isPaused();
  const std::string left = breatheTimeLeft(duration, session.liveElapsed());
  std::optional<PauseButton> button;
  std::string status;
  // The large player gets the time left and no button, so button stays empty and the status does
  // not tell a pause from a running breath.
  if (isLarge) {
    status = BW::fullScreenStatus(left);
  } else {
    // Symbol and label name what a press will do, not the present state: a paused breath shows
    // play and resume.
    button = paused ? PauseButton{"play.fill", VOSSA_FILE::text(BW::resume())}
                    : PauseButton{"pause.fill", VOSSA_FILE::text(BW::pause())};
    // A paused status leaves out the captions and the sound; a running one names both after the
    // time left.
    status = paused ? BW::pausedStatus(left)
                    : BW::playerStatus(left, VOSSA_FILE::captionsText(breathe.captionsOn()), breathe.soundLine());
  }
  const std::optional<std::string> cue = cueLine(session);
  const std::optional<std::string> caption = session.caption();
  // Filled by position, like the other looks. The ring's progress moves with the live time, while
  // the label holds a whole percent and so has at most 101 values in a breath; drawFrame relies on
  // that to leave the accessible element alone on most frames.
  return BreathePlayerLook{progress,
                           orbPoseOf(session.livePose()),
                           cue ? std::optional<QString>(VOSSA_FILE::text(*cue)) : std::nullopt,
                           session.liveCueOpacity(),
                           caption ? std::optional<QString>(VOSSA_FILE::text(*caption)) : std::nullopt,
                           VOSSA_FILE::text(status),
                           std::move(button),
                           breathePlayerLabel(player.key(), session.progress()),
                           session.state().isRunning()};
}

BreatheDoneLook BreatheDoneLook::of(const BreatheWindowModel& breathe) {
  // Title, detail and mood all come from the window model, so this look depends on nothing in the
  // environment.
  return BreatheDoneLook{VOSSA_FILE::text(breathe.doneTitle()), VOSSA_FILE::text(breathe.doneDetail()),
                         chipOfMood(breathe.mood())};
}

// ---- Picker

BreathePickerStep::BreathePickerStep(BreatheWindowModel& breathe, appcore::Router& router, bool breathesAtRest,
                                     QWidget* parent)
    : QWidget(parent), breathe_(breathe), breathesAtRest_(breathesAtRest) {
  using namespace VOSSA_FILE;
  assertMainThread("BreathePickerStep");

  column_ = new QWidget;
  QVBoxLayout* items = stack(column_, BreathePickerLook::spacing);

  orb_ = handedOrb(BreathePickerLook::orbSize, design::OrbPose::rest);
  items->addWidget(orb_, 0, Qt::AlignHCenter);

  auto* heading = new QWidget;
  QVBoxLayout* headingItems = stack(heading, 2);
  title_ = centred(MacTypeRole::hero, Palette::textPrimary);
  detail_ = centred(MacTypeRole::body, Palette::textSecondary);
  headingItems->addWidget(title_);
  headingItems->addWidget(detail_);
  items->addWidget(heading);

  // The binding keeps no copy of the style: the getter asks the model and the setter selects in
  // it. The getter captures this without a guard, which rests on the control being a descendant of
  // the step.
  style_ = new VossaSegmented<domain::BreathStyle>(
      SegmentedValue<domain::BreathStyle>{
          text(BW::styleGroup()),
          design::Binding<domain::BreathStyle>([this] { return breathe_.style(); },
                                               guarded(alive_, [this](const domain::BreathStyle& style) {
                                                 breathe_.select(style);
                                               })),
          {{domain::BreathStyle::calm, text(BW::calm())},
           {domain::BreathStyle::reset, text(BW::reset())},
           {domain::BreathStyle::ground, text(BW::ground())}},
          ControlSize::regular});
  items->addWidget(style_, 0, Qt::AlignHCenter);

  tiles_ = new design::LengthTilePicker(
      {breathLengthOptions(), domain::minutes(breathe_.length()), design::LengthTileSize::breatheWindow,
       text(P::lengthGroup()), guarded(alive_, [this](int id) {
         // A tile is known by its id, and the present selection is given as the length in minutes.
         // An id that stands for no length is ignored, and the model keeps the one it had.
         if (const std::optional<domain::BreathLength> length = breathLengthOfTile(id)) breathe_.select(*length);
       })});
  items->addWidget(tiles_, 0, Qt::AlignHCenter);

  begin_ = new design::CapsuleButton(
      text(P::begin()), design::ButtonStyle::vossaCapsule(design::CapsuleSize::extraLarge,
                                                          design::VeilCheckIn::returnKey, BreathePickerLook::beginWidth));
  begin_->setObjectName(QStringLiteral("breathe.begin"));
  connect(begin_, &QAbstractButton::clicked, this, act(breathe_, alive_, &BreatheWindowModel::begin));
  items->addWidget(paddedAbove(begin_, BreathePickerLook::beginTop));

  auto* settingsRow = new QWidget;
  auto* row = new QHBoxLayout(settingsRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  settings_ = new design::RoleText(MacTypeRole::subheadline, std::nullopt, Palette::textSecondary,
                                   design::RoleText::Wrap::single);
  change_ = new design::LinkButton(text(BW::change()), design::ButtonStyle::vossaLink(MacTypeRole::subheadline));
  design::PlainText::setAccessibleName(change_, text(BW::changeLabel()));
  // With this as the context object, Qt drops the connection when the step is deleted. The router
  // is held by reference.
  connect(change_, &QAbstractButton::clicked, this, [&router] {
    router.show(appcore::Router::Window::settings(appcore::Router::SettingsPane::breathing));
  });
  // Equal stretches at both ends keep the settings text and its link together in the middle.
  row->addStretch(1);
  row->addWidget(settings_, 0, Qt::AlignVCenter);
  row->addWidget(change_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  items->addWidget(settingsRow);
  // Takes up spare height, so the items stay together at the top of a tall window.
  items->addStretch(1);

  holdInScroll(*this, column_);
  // The parts were made before they had a parent: they read the window's environment now.
  design::notifyEnvironmentChanged(column_);

  const auto none = ModifierFlags::none;
  // Return goes through the button, so a hidden or disabled one ignores it. The digits and arrows
  // call the model directly, and the widgets follow when its change signal comes back.
  InvisibleShortcuts::attach(*this, {{NamedKey::return_, none, press(begin_)},
                                     {std::string("1"), none, act(breathe_, alive_, &BreatheWindowModel::selectKey, 1)},
                                     {std::string("2"), none, act(breathe_, alive_, &BreatheWindowModel::selectKey, 2)},
                                     {std::string("3"), none, act(breathe_, alive_, &BreatheWindowModel::selectKey, 3)},
                                     {NamedKey::leftArrow, none, act(breathe_, alive_, &BreatheWindowModel::moveLength, -1)},
                                     {NamedKey::rightArrow, none, act(breathe_, alive_, &BreatheWindowModel::moveLength, 1)}});
  // The window model and the app model behind it can each change what the look shows, so both lead
  // to the same redraw. The call after them gives the title, detail and settings their first text;
  // they were made empty.
  breatheChanged_ = breathe_.changed.connect(guarded(alive_, [this] { redraw(); }));
  modelChanged_ = breathe_.model().changed.connect(guarded(alive_, [this] { redraw(); }));
  redraw();
}

// Put together afresh from the model and the environment at each call, so there is no cached look
// to invalidate.
BreathePickerLook BreathePickerStep::look() const {
  return BreathePickerLook::of(breathe_, design::environment(this).vossaBiggerText, breathesAtRest_);
}

void BreathePickerStep::redraw() {
  const BreathePickerLook l = look();
  setHeaderText(title_, l.title);
  detail_->setText(l.detail);
  // The member has a wider type than the control the constructor made. The cast is unchecked, so
  // the two must change together.
  auto* segmented = static_cast<VossaSegmented<domain::BreathStyle>*>(style_);
  // The value carries the binding rather than a style, so nothing in it has to be changed first:
  // the present style comes from the model through the getter.
  segmented->set(segmented->value());
  // A copy with just the selection changed, so the options, the size and the callback given at
  // construction are kept.
  design::LengthTilePicker::Value tiles = tiles_->value();
  tiles.selection = l.selection;
  tiles_->set(std::move(tiles));
  settings_->setText(l.settings);
  const int side = static_cast<int>(l.sidePadding);
  // Set on each redraw and not once, because the side padding depends on the bigger-text setting.
  column_->layout()->setContentsMargins(side, static_cast<int>(BreathePickerLook::top), side,
                                        static_cast<int>(BreathePickerLook::bottom));
  // While the orb breathes at rest its pose belongs to the idle breath, and writing the rest pose
  // here would make it jump at each redraw.
  if (!l.breathes) orb_->setPose(design::OrbPose::rest);
}

bool BreathePickerStep::event(QEvent* event) {
  // Catches a change of the bigger-text setting, which the look reads from the environment. The
  // event still goes on to QWidget.
  if (event->type() == design::EnvironmentChangeEvent::eventType()) redraw();
  return QWidget::event(event);
}

void BreathePickerStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt can send a show event more than once, for instance when a minimised window comes back, so a
  // breath already being followed is kept.
  if (breathesAtRest_ && !breath_.isFollowing()) breath_ = followIdleBreath(breathe_.model(), *orb_);
}

void BreathePickerStep::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A hidden orb follows nothing; the next show event starts it again.
  breath_.reset();
}

// ---- Player

BreathePlayerStep::BreathePlayerStep(BreatheWindowModel& breathe, bool isLarge,
                                     std::shared_ptr<PauseAnnouncer> announcer, QWidget* parent)
    : QWidget(parent), breathe_(breathe), isLarge_(isLarge), player_(breathe.player()), announcer_(std::move(announcer)) {
  // The player is taken once, in the initialiser list. If the model later moves to another player,
  // this step keeps drawing its own while it fades out, and updateTimer notices the difference.
  VOSSA_FILE::assertMainThread("BreathePlayerStep");
  if (!player_) return;  // nothing to breathe: an empty step, and no keys
  // Before the signals are connected, because their handlers write to the widgets made here.
  build();
  design::notifyEnvironmentChanged(this);
  const auto none = VOSSA_FILE::ModifierFlags::none;
  InvisibleShortcuts::attach(
      *this, {{NamedKey::space, none, VOSSA_FILE::act(breathe_, alive_, &BreatheWindowModel::togglePause)},
              {NamedKey::escape, none, VOSSA_FILE::act(breathe_, alive_, &BreatheWindowModel::endBreath)}});
  captionSeen_ = player_->session().caption();  // the first showing announces nothing
  sessionChanged_ = player_->session().changed.connect(guarded(alive_, [this] { sessionChanged(); }));
  // A change in the models can alter the status line or move the window on to another step, so the
  // frame is drawn and the timer checked again. Captions are not announced on this path; that is
  // left to the session's own signal.
  const auto follow = guarded(alive_, [this] {
    drawFrame();
    updateTimer();
  });
  breatheChanged_ = breathe_.changed.connect(follow);
  modelChanged_ = breathe_.model().changed.connect(follow);
  // Fills the widgets once. No timer starts yet, as the step is not visible; showEvent sees to
  // that.
  drawFrame();
}

void BreathePlayerStep::build() {
  using namespace VOSSA_FILE;
  const BreathePlayerLook::Metrics m = BreathePlayerLook::Metrics::of(isLarge_);
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(static_cast<int>(m.spacing));
  layout->setContentsMargins(static_cast<int>(BreathePlayerLook::side), isLarge_ ? 0 : static_cast<int>(BreathePlayerLook::smallTop),
                             static_cast<int>(BreathePlayerLook::side), 0);
  // With the stretch at the end, this centres the large player in the height. The small one has
  // only the end stretch, so it sits at smallTop.
  if (isLarge_) layout->addStretch(1);

  square_ = new QWidget;
  square_->setObjectName(QStringLiteral("breathe.player"));
  square_->setFixedSize(static_cast<int>(m.ring), static_cast<int>(m.ring));
  // Ring and orb share the single cell and are both centred, so the orb sits inside the ring. The
  // square also carries the one spoken label for the pair.
  auto* layers = new QGridLayout(square_);
  layers->setContentsMargins(0, 0, 0, 0);
  ring_ = new design::ProgressRing(0, m.ring, design::VeilPlayer::ringLineWidth);
  orb_ = handedOrb(m.orb, design::OrbPose::rest);
  layers->addWidget(ring_, 0, 0, Qt::AlignCenter);
  layers->addWidget(orb_, 0, 0, Qt::AlignCenter);
  layout->addWidget(square_, 0, Qt::AlignHCenter);

  // One line of the cue's role, kept when there is no cue (a space stands in); the cue fades in
  // place by its opacity.
  cue_ = centred(m.cueRole, Palette::textPrimary);
  layout->addWidget(paddedAbove(cue_, BreathePlayerLook::cueTop, {}));

  caption_ = centred(m.captionRole, Palette::textSecondary);
  caption_->setMaximumWidth(static_cast<int>(m.captionWidth));
  layout->addWidget(caption_, 0, Qt::AlignHCenter);

  // The large player ends with a plain status text and has neither pause button nor status line,
  // which is why drawFrame tests those pointers. Space and Escape still work there, as they are
  // attached to the step itself.
  if (isLarge_) {
    fullStatus_ = centred(MacTypeRole::body, Palette::textSecondary);
    layout->addWidget(paddedAbove(fullStatus_, m.statusTop, {}));
    layout->addStretch(1);
    return;
  }
  auto* statusRow = new QWidget;
  auto* row = new QHBoxLayout(statusRow);
  // Room below for the pause button's focus ring, which lies outside the circle.
  row->setContentsMargins(0, static_cast<int>(m.statusTop), 0, static_cast<int>(BreathePlayerLook::focusRingRoom));
  row->setSpacing(static_cast<int>(BreathePlayerLook::rowSpacing));
  // Starts as a pause button; the first drawFrame turns it to play if the session is already
  // paused.
  pauseButton_ = new design::ChromeCircleButton(
      {"pause.fill", BreathePlayerLook::buttonSize, text(BW::pause()),
       act(breathe_, alive_, &BreatheWindowModel::togglePause)});
  pauseButton_->setObjectName(QStringLiteral("breathe.pause"));
  statusLine_ = new BreatheStatusLine;
  statusLine_->setObjectName(QStringLiteral("breathe.status"));
  connect(statusLine_, &QAbstractButton::clicked, this, act(breathe_, alive_, &BreatheWindowModel::toggleCaptions));
  row->addStretch(1);
  row->addWidget(pauseButton_, 0, Qt::AlignVCenter);
  row->addWidget(statusLine_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  layout->addWidget(statusRow);
  layout->addStretch(1);
}

std::optional<BreathePlayerLook> BreathePlayerStep::look() const {
  if (!player_) return std::nullopt;
  return BreathePlayerLook::of(breathe_, *player_, isLarge_);
}

// Writes the whole look to the widgets, for each timer frame as well as for each change, so the
// costlier updates below are made only when their value differs.
void BreathePlayerStep::drawFrame() {
  const std::optional<BreathePlayerLook> l = look();
  // Without a player build was not run and there are no widgets to write to.
  if (!l) return;
  ring_->setProgress(l->progress);
  orb_->setPose(l->pose);
  cue_->setText(l->cue.value_or(QStringLiteral(" ")));
  static_cast<CentredText*>(cue_)->setOpacity(l->cue ? l->cueOpacity : 0);
  caption_->setText(l->caption.value_or(QString()));
  // A hidden caption takes no room in the layout, unlike the cue, whose line is kept.
  caption_->setVisible(l->caption.has_value());
  if (fullStatus_) fullStatus_->setText(l->status);
  if (statusLine_) statusLine_->setStatus(l->status);
  if (pauseButton_ && l->pauseButton && (pauseButton_->value().symbol != l->pauseButton->symbol ||
                                         pauseButton_->value().label != l->pauseButton->label)) {
    // Copied from the present value so that the size and the action stay as build set them.
    design::ChromeCircleButton::Value value = pauseButton_->value();
    value.symbol = l->pauseButton->symbol;
    value.label = l->pauseButton->label;
    pauseButton_->set(std::move(value));
  }
  // Replaced only when the spoken text differs, so a screen reader is not handed a new element on
  // each frame.
  const std::optional<design::AccessibleElement> now = design::accessibleElement(square_);
  if (!now || now->label != l->label)
    design::setAccessibleElement(square_, design::AccessibleElement::ignoringChildren(l->label));
}

void BreathePlayerStep::sessionChanged() {
  // The only place where the step announces a caption: frames and model changes draw without
  // comparing. The player is not null here, since the constructor connects this handler after its
  // check.
  announceCaptionChange(captionSeen_, player_->session().caption(), announcer_.get());
  drawFrame();
  updateTimer();
}

void BreathePlayerStep::updateTimer() {
  // Visibility alone is not enough, because a step that fades out is still visible: the model must
  // also be on the player step with this very player. A paused session needs no frames, and its
  // next change signal brings the timer back.
  const bool live = player_ && isVisible() && breathe_.step() == BreatheWindowStep::player &&
                    breathe_.player() == player_ && player_->session().state().isRunning();
  if (live)
    VOSSA_FILE::startFrames(timer_, breathe_.model(), alive_, [this] { drawFrame(); });
  else
    timer_.cancel();
}

bool BreathePlayerStep::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) drawFrame();
  return QWidget::event(event);
}

void BreathePlayerStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Drawn first, as time may have passed while the step was hidden. Qt already counts the widget
  // as visible inside its show event, so updateTimer can start the frames.
  drawFrame();
  updateTimer();
}

void BreathePlayerStep::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Cancelled whatever the session is doing; the next show event decides again.
  timer_.cancel();
}

// ---- The status line

BreatheStatusLine::BreatheStatusLine(QWidget* parent) : QAbstractButton(parent) {
  text_ = new CentredText(design::MacTypeRole::callout, design::Palette::textSecondary);
  // The button speaks the status as its own name, so the text inside must not be read a second
  // time.
  design::setAccessibilityHidden(text_);
  // Clicks pass through the text and land on the button around it.
  text_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(text_);
  // Focus comes by Tab alone, so a click on the status leaves the keyboard focus where it was.
  setFocusPolicy(Qt::TabFocus);
  setAccessibleDescription(VOSSA_FILE::text(copy::Copy::BreatheWindow::captionsToggle()));
}

void BreatheStatusLine::setStatus(const QString& status) {
  // The player calls this on each frame; an unchanged status returns before any text or layout
  // work.
  if (status == text_->text()) return;
  text_->setText(status);
  design::PlainText::setAccessibleName(this, status);
  // The size hints come from the text, so the row has to be told to ask for them again.
  updateGeometry();
}

QString BreatheStatusLine::status() const { return text_->text(); }

QSize BreatheStatusLine::sizeHint() const { return text_->sizeHint(); }

QSize BreatheStatusLine::minimumSizeHint() const { return text_->minimumSizeHint(); }

// QAbstractButton leaves this pure virtual, so it must exist. It paints nothing, because the child
// text draws itself.
void BreatheStatusLine::paintEvent(QPaintEvent*) {}

void BreatheStatusLine::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  // As tall as its lines at the width the row gave it, so a wrapped status is never cut.
  const int height = text_->heightForWidth(width());
  // Setting the minimum height can bring another resize, and the comparison ends that round: a
  // status that wraps to 40 pixels sets 40, and the next call finds 40 and stops. A height of zero
  // or less, which Qt uses for no height at this width, is ignored.
  if (height > 0 && height != minimumHeight()) setMinimumHeight(height);
}

// ---- Done

BreatheDoneStep::BreatheDoneStep(BreatheWindowModel& breathe, appcore::Router& router, QWidget* parent)
    : QWidget(parent), breathe_(breathe) {
  using namespace VOSSA_FILE;
  assertMainThread("BreatheDoneStep");
  column_ = new QWidget;
  QVBoxLayout* items = stack(column_, BreatheDoneLook::spacing);
  const int side = static_cast<int>(BreatheDoneLook::side);
  // Replaces the zero margins from stack. They are fixed here, whereas the picker sets its own
  // again on each redraw.
  items->setContentsMargins(side, static_cast<int>(BreatheDoneLook::top), side, static_cast<int>(BreatheDoneLook::bottom));

  orb_ = handedOrb(BreatheDoneLook::orbSize, design::OrbPose::rest);
  items->addWidget(orb_, 0, Qt::AlignHCenter);

  auto* heading = new QWidget;
  QVBoxLayout* headingItems = stack(heading, BreatheDoneLook::textSpacing);
  title_ = centred(MacTypeRole::hero, Palette::textPrimary);
  detail_ = centred(MacTypeRole::body, Palette::textSecondary);
  headingItems->addWidget(title_);
  headingItems->addWidget(detail_);
  items->addWidget(heading);

  auto* moodBlock = new QWidget;
  QVBoxLayout* moodItems = stack(moodBlock, BreatheDoneLook::moodSpacing);
  moodItems->setContentsMargins(0, static_cast<int>(BreatheDoneLook::moodTop), 0, 0);
  // Its words do not change while the step lives, so it needs no member and redraw leaves it out.
  auto* question = centred(MacTypeRole::titleSerif, Palette::textPrimary);
  setHeaderText(question, text(P::howDoYouFeel()));
  // Made with no chip selected; the first redraw puts in the model's mood. The callback's id can
  // be empty, and moodOfChip turns that case as well into what setMood takes.
  moods_ = new design::MoodPicker({moodOptions(), std::nullopt, text(P::moodGroup()),
                                   guarded(alive_, [this](const std::optional<QString>& id) {
                                     breathe_.setMood(moodOfChip(id));
                                   })});
  moodItems->addWidget(question);
  moodItems->addWidget(moods_, 0, Qt::AlignHCenter);
  items->addWidget(moodBlock);

  done_ = new design::CapsuleButton(
      text(BW::done()), design::ButtonStyle::vossaCapsule(design::CapsuleSize::extraLarge,
                                                          design::VeilCheckIn::returnKey, BreatheDoneLook::doneWidth));
  done_->setObjectName(QStringLiteral("breathe.done"));
  // Closing the window tells the model; without a shell attached there is nothing to close.
  connect(done_, &QAbstractButton::clicked, this, [&router] {
    if (router.closeBreatheWindow) router.closeBreatheWindow();
  });
  items->addWidget(paddedAbove(done_, BreatheDoneLook::doneTop));

  another_ = new design::LinkButton(text(BW::anotherMinute()), design::ButtonStyle::vossaLink(MacTypeRole::body));
  connect(another_, &QAbstractButton::clicked, this, act(breathe_, alive_, &BreatheWindowModel::anotherMinute));
  items->addWidget(another_, 0, Qt::AlignHCenter);
  items->addStretch(1);

  holdInScroll(*this, column_);
  design::notifyEnvironmentChanged(column_);

  const auto none = ModifierFlags::none;
  // As in the picker, Return presses the button while the arrows go to the model, here moving the
  // mood by one.
  InvisibleShortcuts::attach(*this, {{NamedKey::return_, none, press(done_)},
                                     {NamedKey::leftArrow, none, act(breathe_, alive_, &BreatheWindowModel::moveMood, -1)},
                                     {NamedKey::rightArrow, none, act(breathe_, alive_, &BreatheWindowModel::moveMood, 1)}});
  breatheChanged_ = breathe_.changed.connect(guarded(alive_, [this] { redraw(); }));
  modelChanged_ = breathe_.model().changed.connect(guarded(alive_, [this] { redraw(); }));
  redraw();
}

BreatheDoneLook BreatheDoneStep::look() const { return BreatheDoneLook::of(breathe_); }

void BreatheDoneStep::redraw() {
  const BreatheDoneLook l = look();
  setHeaderText(title_, l.title);
  detail_->setText(l.detail);
  // Copied and given back with a new selection, which keeps the chips and the callback. A mood
  // chosen with the arrow keys reaches the picker this way.
  design::MoodPicker::Value moods = moods_->value();
  moods.selection = l.mood;
  moods_->set(std::move(moods));
}

bool BreatheDoneStep::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) redraw();
  return QWidget::event(event);
}

// ---- The stack

BreatheStepStack::BreatheStepStack(BreatheWindowModel& breathe, appcore::Router& router,
                                   std::shared_ptr<PauseAnnouncer> announcer, QWidget* parent)
    : BreatheStepStack(breathe, router, std::move(announcer), Options{}, parent) {}

BreatheStepStack::BreatheStepStack(BreatheWindowModel& breathe, appcore::Router& router,
                                   std::shared_ptr<PauseAnnouncer> announcer, Options options, QWidget* parent)
    : QWidget(parent),
      breathe_(breathe),
      router_(router),
      announcer_(std::move(announcer)),
      options_(options),
      fades_(std::make_unique<PartFades>()) {
  VOSSA_FILE::assertMainThread("BreatheStepStack");
  setObjectName(QStringLiteral("breathe.steps"));
  // Every step in the one cell: an outgoing step fades over the incoming one.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  // After the whole operation that changed the step (a breath has started by then), not inside it.
  breatheChanged_ = breathe_.changed.connect([this] { showStep(); });
  // The first step appears at full opacity without a fade. shown_ records it for showStep to
  // compare with.
  current_ = makeStep(breathe_.step());
  shown_ = breathe_.step();
  grid->addWidget(current_, 0, 0);
  current_->setFocus(Qt::OtherFocusReason);
}

BreatheStepStack::~BreatheStepStack() {
  // The change handler captures this without a guard, so it is cut off first. The steps are
  // children, deleted later by QWidget's destructor, so the fades stop while their widgets still
  // exist.
  breatheChanged_.disconnect();
  fades_->stop();
}

// Makes a new widget for each visit, owned by the stack: the choices live in the model, so no old
// step has to be kept. A value outside the enum gets the done step.
QWidget* BreatheStepStack::makeStep(BreatheWindowStep step) {
  switch (step) {
    case BreatheWindowStep::picker: return new BreathePickerStep(breathe_, router_, options_.breathesAtRest, this);
    case BreatheWindowStep::player: return new BreathePlayerStep(breathe_, options_.isLarge, announcer_, this);
    case BreatheWindowStep::done: return new BreatheDoneStep(breathe_, router_, this);
  }
  return new BreatheDoneStep(breathe_, router_, this);
}

bool BreatheStepStack::reducesMotion() const {
  const design::EnvironmentValues environment = design::environment(this);
  // Either of the two flags in the environment is enough to reduce motion.
  return environment.vossaAccessibility.reduceMotion || environment.accessibilityReduceMotion;
}

int BreatheStepStack::fadingSteps() const { return fades_->running(0, current_); }

void BreatheStepStack::showStep() {
  const BreatheWindowStep step = breathe_.step();
  // The model's signal also comes for changes within a step, such as a new mood, and those must
  // not rebuild it.
  if (shown_ == step) return;
  // Recorded before the swap, so another signal for the same step during it returns at once.
  shown_ = step;
  const bool reduced = reducesMotion();
  QPointer<QWidget> outgoing = current_;
  // The keys answer in the incoming step when they answered in the outgoing one (or nowhere).
  const QWidget* focus = window()->focusWidget();
  // Worked out before the swap, because disabling the outgoing step moves the focus away from it.
  // A visible control outside the stack that has the focus keeps it.
  const bool takeFocus = !focus || !focus->isVisible() || (outgoing && (focus == outgoing || outgoing->isAncestorOf(focus)));
  // Captures the locals by reference, so it may run only before showStep returns.
  const auto swap = [&] {
    // The step that goes may be inside the call that changed the step (its button's click): it
    // answers no more at once, fades out, and is deleted later.
    if (outgoing) {
      outgoing->setEnabled(false);
      outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
      // Starts from the opacity the step has now: one caught while still fading in, at 0.4, goes
      // from 0.4 to 0 without a jump.
      fades_->fade(outgoing, partOpacity(*outgoing), 0, design::Animation::pauseCrossfade(reduced), true);
    }
    current_ = makeStep(step);
    // Before it is shown, so the new step does not flash at full opacity ahead of its fade.
    setPartOpacity(*current_, 0);
    static_cast<QGridLayout*>(layout())->addWidget(current_, 0, 0);
    // Qt does not show a child added to a visible parent by itself at once, and the step should be
    // visible before it takes the focus.
    current_->show();
    // The keys of a step answer while the focus is inside it. The step itself takes the focus (its
    // window gives it back to the step when it becomes active), so no control of the step shows a
    // focus ring before the keyboard moves to it.
    if (takeFocus) current_->setFocus(Qt::OtherFocusReason);
    fades_->fade(current_, 0, 1, design::Animation::pauseCrossfade(reduced), false);
  };
  // Both branches run the same swap. The handoff only wraps it, when the environment has one and
  // motion is not reduced; with reduced motion the steps still go through pauseCrossfade, which is
  // told so.
  if (const QPointer<design::OrbHandoff> handoff = design::environmentEntry(this, design::vossaVeilOrbNamespace);
      handoff && !reduced)
    handoff->animateChange(design::Animation::orbHandoff(reduced), swap);
  else
    swap();
}

void BreatheStepStack::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window the stack was put into gives the focus back to the step when it becomes active,
  // rather than to the first control of the step.
  const QWidget* focus = window()->focusWidget();
  // Focus already on a control inside the step is left alone.
  if (current_ && (!focus || !current_->isAncestorOf(focus))) current_->setFocus(Qt::OtherFocusReason);
}

void BreatheStepStack::paintEvent(QPaintEvent*) {
  // Without this option the stack paints nothing, and what lies behind it shows through.
  if (!options_.paintsBackground) return;
  QPainter painter(this);
  design::VossaBackground::paint(painter, QRectF(rect()), design::Palette::bg, design::environment(this));
}

}  // namespace vossa::features
