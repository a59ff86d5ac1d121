/*
 * Provides the views for the steps of a pause, each a widget that hosts one design part. Look
 * values translate the pause model's state into plain texts, numbers and poses; redrawing hands
 * them to the part together with callbacks that lead back to the pause model's operations. The
 * picker, player, check-in and ended steps redraw on changes of the pause model, the app model and
 * the environment, while the stayed-off step works from a fixed count. The picker's idle breath
 * and the player's frame timer run only while there is something to show, starting and stopping
 * with the widgets' visibility.
 */
#include <VossaFeatures/Pause/PauseSteps.h>

#include <VossaFeatures/IdleBreath.h>
#include <VossaFeatures/InvisibleShortcut.h>

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/RoleText.h>

#include <DomainModel/RawValue.h>
#include <Foundation/Fatal.h>

#include <QShowEvent>
#include <QWindow>
#include <QThread>
#include <functional>
#include <QVBoxLayout>

#include <cmath>
#include <string>
#include <utility>

namespace vossa::features {

namespace {
namespace VOSSA_FILE {

using blocking::ModifierFlags;

QString text(const std::string& s) { return QString::fromStdString(s); }
// No string stays no string, so an absent text is not turned into an empty one.
std::optional<QString> text(const std::optional<std::string>& s) {
  return s ? std::optional<QString>(text(*s)) : std::nullopt;
}

void assertMainThread(const char* who) {
  if (QThread::currentThread() != QCoreApplication::instance()->thread())
    fatal(std::string(who) + ": used off the main thread");
}

// A step holds one part: a column of fixed width centred, or the player across the whole width
// (it centres its ring and keeps its caption to the scale's caption width itself).
void hold(QWidget& step, QWidget* part, Qt::Alignment alignment = Qt::AlignHCenter) {
  auto* layout = new QVBoxLayout(&step);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(part, 0, alignment);
}

design::OrbPose designPose(const breathing::OrbPose& pose) {
  return design::OrbPose{pose.scale, pose.brightness, pose.poolScale, pose.poolOpacity};
}

// Starts a step's frame timer on the app model's executor (virtual time in tests), unless it runs.
void startFrames(TimerHandle& timer, PauseModel& pause, const LifetimeToken& alive, std::function<void()> frame) {
  // Callers may ask again on every change; a running timer is left alone so that its rhythm does
  // not start over.
  if (timer.isActive()) return;
  // The interval is in milliseconds and the executor takes seconds: 20 would become 0.02. The
  // token ties the callback to the step's lifetime.
  timer = pause.model().executor().repeating(pauseFrameInterval / 1000.0, 0, guarded(alive, std::move(frame)));
}

// A button's or key's action: an operation of the pause model, run while the model lives. The
// model is held weakly: an operation may end the step, and with it the action, while it runs.
template <class... Params, class... Args>
std::function<void()> act(const std::shared_ptr<PauseModel>& model, void (PauseModel::*operation)(Params...),
                          Args... args) {
  return [pause = std::weak_ptr<PauseModel>(model), operation, args...] {
    // The locked pointer also keeps the model alive until the operation has returned.
    if (auto locked = pause.lock()) (locked.get()->*operation)(args...);
  };
}

// Redraws a step on its pause model's and its app model's changes.
void follow(PauseModel& pause, Connection& pauseChanged, Connection& modelChanged, const std::function<void()>& redraw) {
  pauseChanged = pause.changed.connect(redraw);
  modelChanged = pause.model().changed.connect(redraw);
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Shared values

const std::vector<design::LengthOption>& breathLengthOptions() {
  // Built on the first call and shared from then on, so the texts are those the copy gave at that
  // moment.
  static const std::vector<design::LengthOption> options = [] {
    namespace P = copy::Copy::Pause;
    const auto lengths = domain::allCases<domain::BreathLength>();
    // Names are matched to lengths by index, so this array needs one entry per length, in the
    // order of allCases.
    const std::string names[] = {P::reset(), P::settle(), P::deep()};
    std::vector<design::LengthOption> made;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      const int minutes = domain::minutes(lengths[i]);
      // Positions count from 1 to agree with the number keys: the second length, at index 1, gets
      // position 2 and shows the key 2.
      const auto position = static_cast<std::int64_t>(i + 1);
      made.push_back({minutes, VOSSA_FILE::text(P::tileLength(minutes)), VOSSA_FILE::text(names[i]),
                      QString::number(position),
                      VOSSA_FILE::text(P::tileLabel(minutes, names[i], position,
                                                    static_cast<std::int64_t>(lengths.size())))});
    }
    return made;
  }();
  return options;
}

// A tile's id is its number of minutes, so this lookup relies on the minutes being the length's
// raw value too. A number that matches no length gives none, and the caller ignores it.
std::optional<domain::BreathLength> breathLengthOfTile(int id) { return domain::fromRawValue<domain::BreathLength>(id); }

const std::vector<design::MoodOption>& moodOptions() {
  static const std::vector<design::MoodOption> options = [] {
    namespace P = copy::Copy::Pause;
    // Matched to the moods by index, so labels and allCases must keep the same order and number.
    const std::string labels[] = {P::calmer(), P::same(), P::restless()};
    std::vector<design::MoodOption> made;
    const auto moods = domain::allCases<domain::Mood>();
    // chipOfMood gives none only when it is handed no mood, so the dereference below has a value
    // for each case.
    for (std::size_t i = 0; i < moods.size(); ++i)
      made.push_back({*chipOfMood(moods[i]), VOSSA_FILE::text(labels[i])});
    return made;
  }();
  return options;
}

std::optional<domain::Mood> moodOfChip(const std::optional<QString>& id) {
  if (!id) return std::nullopt;
  // Kept in a local because the string_view on the next line points into it.
  const std::string raw = id->toStdString();
  return domain::fromRawValue<domain::Mood>(std::string_view(raw));
}

std::optional<QString> chipOfMood(std::optional<domain::Mood> mood) {
  if (!mood) return std::nullopt;
  // The size is passed along with the data, so the raw value needs no terminating zero.
  return QString::fromUtf8(domain::rawValue(*mood).data(), static_cast<qsizetype>(domain::rawValue(*mood).size()));
}

// ---- Looks

PausePickerLook PausePickerLook::of(const PauseModel& pause, const design::VeilScale& scale, bool breathesAtRest) {
  return PausePickerLook{VOSSA_FILE::text(pause.title()),
                         VOSSA_FILE::text(pause.contextLine()),
                         VOSSA_FILE::text(pause.arrivalAnnouncement()),
                         breathLengthOptions(),
                         domain::minutes(pause.length()),
                         scale.tile,
                         breathesAtRest};
}

QString pausePlayerLabel(domain::BreathLength length, double progress) {
  // Truncated rather than rounded: 0.999 is read out as 99, and 100 appears only once progress
  // reaches 1. A progress that is not finite counts as 0, since converting it to an integer would
  // be undefined.
  const double percent = std::isfinite(progress) ? std::trunc(progress * 100) : 0;
  return VOSSA_FILE::text(copy::Copy::Pause::playerLabel(domain::minutes(length), static_cast<std::int64_t>(percent)));
}

PausePlayerLook PausePlayerLook::of(const PauseModel& pause, const BreathPlayerModel& player) {
  const breathing::BreathSession& session = player.session();
  const double duration = session.script().duration();
  // At 30 seconds of 120 the ring stands at 0.25. Time past the end is capped at 1, and a script
  // without duration counts as finished, which also avoids dividing by zero.
  const double progress = duration > 0 ? std::min(1.0, session.liveElapsed() / duration) : 1.0;
  // While paused, the paused text takes the place of the line about captions and sound.
  const bool paused = session.state().isPaused();
  return PausePlayerLook{progress,
                         VOSSA_FILE::designPose(session.livePose()),
                         VOSSA_FILE::text(cueLine(session)),
                         session.liveCueOpacity(),
                         VOSSA_FILE::text(session.caption()),
                         VOSSA_FILE::text(paused ? copy::Copy::Pause::pausedStatus() : pause.statusLine()),
                         pausePlayerLabel(player.key().length, session.progress()),
                         session.state().isRunning()};
}

PauseCheckInLook PauseCheckInLook::of(const PauseModel& pause) {
  namespace P = copy::Copy::Pause;
  const domain::CheckInOptions& options = pause.options();
  std::optional<Open> open;
  // Without permission to open, the look carries no chips at all rather than an empty row.
  if (options.canOpen()) {
    const std::string target = pause.targetName();
    Open chips{VOSSA_FILE::text(P::openFor(target)), {}, std::nullopt};
    for (domain::UnlockWindow window : options.lengths) {
      const int minutes = domain::minutes(window);
      chips.lengths.push_back(
          {minutes, VOSSA_FILE::text(P::openLength(minutes)), VOSSA_FILE::text(P::openLabel(target, minutes))});
    }
    // Given in minutes, like the chips' ids above, so that the last used window can be matched to
    // its chip.
    if (options.highlighted) chips.lastUsed = domain::minutes(*options.highlighted);
    open = std::move(chips);
  }
  return PauseCheckInLook{VOSSA_FILE::text(P::howDoYouFeel()),
                          moodOptions(),
                          chipOfMood(pause.mood()),
                          VOSSA_FILE::text(P::moodGroup()),
                          VOSSA_FILE::text(P::stayOff()),
                          std::move(open),
                          VOSSA_FILE::text(pause.checkInFootnote())};
}

PauseStayedOffLook PauseStayedOffLook::of(std::int64_t count, const design::VeilScale& scale) {
  return PauseStayedOffLook{VOSSA_FILE::text(copy::Copy::Toasts::stayedOff(count)), scale.checkInOrb, scale.titleRole};
}

PauseEndedLook PauseEndedLook::of(const PauseModel& pause, domain::UnlockWindow window) {
  // There is no such line when the context has no end time; the context line then serves as the
  // detail.
  const std::optional<std::string> restsAgain = pause.restsAgainLine();
  return PauseEndedLook{VOSSA_FILE::text(copy::Copy::Pause::endedTitle(domain::minutes(window))),
                        VOSSA_FILE::text(restsAgain ? *restsAgain : pause.contextLine())};
}

// ---- Picker

PausePickerStep::PausePickerStep(std::shared_ptr<PauseModel> pause, bool breathesAtRest, QWidget* parent)
    : QWidget(parent), pause_(std::move(pause)), breathesAtRest_(breathesAtRest) {
  VOSSA_FILE::assertMainThread("PausePickerStep");
  if (!pause_) fatal("PausePickerStep: no pause model");
  // Made under the step, so that the parts read the scale the host set.
  picker_ = new design::VeilPicker(
      {{QString(), QString(), design::OrbPose::rest},
       {{}, 0, design::LengthTileSize::veil, VOSSA_FILE::text(copy::Copy::Pause::lengthGroup()), nullptr},
       {QString(), std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, nullptr, nullptr}},
      this);
  picker_->setObjectName(QStringLiteral("veil.picker"));
  VOSSA_FILE::hold(*this, picker_);

  // Return and Escape are the actions row's; these are the rest of the picker's keys.
  using VOSSA_FILE::act;
  const auto none = VOSSA_FILE::ModifierFlags::none;
  // The number keys pass positions from 1 and the arrows pass offsets, so both end in the same
  // select operation as a click on a tile.
  InvisibleShortcuts::attach(*this, {{std::string("1"), none, act(pause_, &PauseModel::selectKey, 1)},
                                     {std::string("2"), none, act(pause_, &PauseModel::selectKey, 2)},
                                     {std::string("3"), none, act(pause_, &PauseModel::selectKey, 3)},
                                     {NamedKey::leftArrow, none, act(pause_, &PauseModel::moveLength, -1)},
                                     {NamedKey::rightArrow, none, act(pause_, &PauseModel::moveLength, 1)}});
  // Connected before the first redraw, and the redraw is still needed: the parts hold blanks, and
  // no change may come for a while.
  VOSSA_FILE::follow(*pause_, pauseChanged_, modelChanged_, [this] { redraw(); });
  redraw();
}

PausePickerLook PausePickerStep::look() const {
  return PausePickerLook::of(*pause_, design::environmentEntry(this, design::vossaVeilScale), breathesAtRest_);
}

bool PausePickerStep::isAnimating() const { return breath_.isBreathing(); }

void PausePickerStep::redraw() {
  namespace P = copy::Copy::Pause;
  const PausePickerLook l = look();
  std::weak_ptr<PauseModel> weak = pause_;
  // A breathing orb keeps the pose it was last handed; before it follows the breath, the breath's
  // pose of now.
  design::OrbPose pose = design::OrbPose::rest;
  // Taking the header's own pose while the breath is followed keeps a redraw, such as one after a
  // new selection, from moving the orb. Otherwise the pose is computed from the clock, and an orb
  // that does not breathe stays at rest.
  if (l.breathes)
    pose = breath_.isFollowing() ? picker_->header()->value().pose
                                 : design::OrbPose::idleBreath(pause_->model().env().clocks->now());
  picker_->set(
      {{l.title, l.context, pose},
       {l.options, l.selection, l.tileSize, VOSSA_FILE::text(P::lengthGroup()),
        [weak](int id) {
          // The part keeps this callback, so it holds the model weakly and does nothing once the
          // model is gone or when the id matches no length.
          const auto pause = weak.lock();
          const std::optional<domain::BreathLength> length = breathLengthOfTile(id);
          if (pause && length) pause->select(*length);
        }},
       {VOSSA_FILE::text(P::begin()), design::VeilCheckIn::returnKey, VOSSA_FILE::text(P::stayOff()),
        VOSSA_FILE::text(P::escKey()), true, QStringLiteral("veil.begin"), QStringLiteral("veil.stayOff"),
        VOSSA_FILE::act(pause_, &PauseModel::begin), VOSSA_FILE::act(pause_, &PauseModel::stayOff)}});
  // The header is presented to assistive technology as one heading: its children are ignored and
  // the arrival text, context line and title together, is its label.
  design::setAccessibleElement(picker_->header(),
                               {design::AccessibleElement::Children::ignore, l.arrival, std::nullopt,
                                design::AccessibleTraits{.isHeader = true}, std::nullopt});
}

void PausePickerStep::followBreath() {
  // Showing the step and exposing its window can both lead here, so a breath already being
  // followed is kept.
  if (breath_.isFollowing()) return;
  design::VeilPickerHeader* header = picker_->header();
  breath_ = followIdleBreath(pause_->model(), *header->orb(), [header](const design::OrbPose& pose) {
    // Copies the header's present value and replaces only the pose, so a frame leaves the title
    // and context as the last redraw set them.
    design::VeilPickerHeader::Value value = header->value();
    value.pose = pose;
    header->set(std::move(value));
  });
}

bool PausePickerStep::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) redraw();
  return QWidget::event(event);
}

void PausePickerStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The window's exposure says when it cannot be seen (unmapped, minimised or covered).
  if (QWindow* shownIn = window()->windowHandle(); shownIn != exposure_) {
    if (exposure_) exposure_->removeEventFilter(this);
    exposure_ = shownIn;
    if (shownIn) shownIn->installEventFilter(this);
  }
  // Starts without asking whether the window is exposed yet; later Expose events stop or resume
  // the breath.
  if (breathesAtRest_) followBreath();
}

bool PausePickerStep::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed: the base class's answer is returned, so the window still handles
  // it.
  if (watched == exposure_ && event->type() == QEvent::Expose) followExposure();
  return QWidget::eventFilter(watched, event);
}

// The idle breath is followed only while its window can be seen: each frame would repaint for
// nobody. Shown again, the orb takes the clock's pose at once and breathes on.
void PausePickerStep::followExposure() {
  // A step hidden inside an exposed window must not start breathing again, so its own visibility
  // is checked as well as the window's.
  if (!breathesAtRest_ || !isVisible() || !exposure_) return;
  if (!exposure_->isExposed()) {
    breath_.reset();
  } else {
    followBreath();
  }
}

void PausePickerStep::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  breath_.reset();
}

// ---- Player

void announceCaptionChange(std::optional<std::string>& seen, const std::optional<std::string>& caption,
                           PauseAnnouncer* announcer) {
  // An unchanged caption is not announced again, though sessionChanged calls this for each change
  // of the session. Clearing is remembered without being spoken, so the sequence In, none, In
  // announces In twice.
  if (caption == seen) return;
  seen = caption;
  if (caption && announcer) announcer->announce(QString::fromStdString(*caption), AnnouncementPriority::low, true);
}

PausePlayerStep::PausePlayerStep(std::shared_ptr<PauseModel> pause, std::shared_ptr<PauseAnnouncer> announcer,
                                 QWidget* parent)
    : QWidget(parent), pause_(std::move(pause)), announcer_(std::move(announcer)) {
  VOSSA_FILE::assertMainThread("PausePlayerStep");
  if (!pause_) fatal("PausePlayerStep: no pause model");
  // The step keeps the breath it was made for, so that it goes on drawing this one while it fades,
  // even if the pause model has another by then.
  breath_ = pause_->player();
  player_ = new design::VeilPlayer({0, design::OrbPose::rest, std::nullopt, 0, std::nullopt, std::nullopt}, this);
  player_->setObjectName(QStringLiteral("veil.player"));
  // With no alignment the part fills the layout instead of shrinking to its own width.
  VOSSA_FILE::hold(*this, player_, {});

  InvisibleShortcuts::attach(
      *this, {{NamedKey::space, VOSSA_FILE::ModifierFlags::none, VOSSA_FILE::act(pause_, &PauseModel::togglePause)},
              {NamedKey::escape, VOSSA_FILE::ModifierFlags::none, VOSSA_FILE::act(pause_, &PauseModel::abandon)}});
  if (breath_) {
    caption_ = breath_->session().caption();  // the first showing announces nothing
    sessionChanged_ = breath_->session().changed.connect([this] { sessionChanged(); });
  }
  VOSSA_FILE::follow(*pause_, pauseChanged_, modelChanged_, [this] {
    drawFrame();
    updateTimer();
  });
  // Only draws: the timer waits for showEvent, because updateTimer refuses to run it for a step
  // that is not visible.
  drawFrame();
}

// Gives none if the pause model had no player when the step was made; drawFrame then leaves the
// blanks in place.
std::optional<PausePlayerLook> PausePlayerStep::look() const {
  if (!breath_) return std::nullopt;
  return PausePlayerLook::of(*pause_, *breath_);
}

bool PausePlayerStep::isAnimating() const { return timer_.isActive(); }

void PausePlayerStep::drawFrame() {
  const std::optional<PausePlayerLook> l = look();
  if (!l) return;
  player_->set({l->progress, l->pose, l->cue, l->cueOpacity, l->caption, l->status});
  // Frames come far more often than the label changes, as it counts whole percents, so the
  // accessible element is set again only when the text differs.
  const std::optional<design::AccessibleElement> now = design::accessibleElement(player_);
  if (!now || now->label != l->label) design::setAccessibleElement(player_, design::AccessibleElement::container(l->label));
}

// Connected only when there is a breath, which is why breath_ is used here without a check. The
// frame is drawn before the timer is settled, so the last state still appears when the session
// stops running.
void PausePlayerStep::sessionChanged() {
  announceCaptionChange(caption_, breath_->session().caption(), announcer_.get());
  drawFrame();
  updateTimer();
}

void PausePlayerStep::updateTimer() {
  // Frames are needed only while this very breath runs in the current step. A step that is fading
  // out, or whose player has been replaced, stops its timer here although it is still visible.
  const bool live = breath_ && isVisible() && pause_->step().is<PauseModel::Step::Player>() &&
                    pause_->player() == breath_ && breath_->session().state().isRunning();
  if (live)
    VOSSA_FILE::startFrames(timer_, *pause_, alive_, [this] { drawFrame(); });
  else
    timer_.cancel();
}

bool PausePlayerStep::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) drawFrame();
  return QWidget::event(event);
}

void PausePlayerStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // No frames were drawn while the step was hidden, so the present state is put in before the
  // timer takes over.
  drawFrame();
  updateTimer();
}

void PausePlayerStep::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_.cancel();
}

// ---- Check-in

PauseCheckInStep::PauseCheckInStep(std::shared_ptr<PauseModel> pause, QWidget* parent)
    : QWidget(parent), pause_(std::move(pause)) {
  VOSSA_FILE::assertMainThread("PauseCheckInStep");
  if (!pause_) fatal("PauseCheckInStep: no pause model");
  // Blank values again, replaced by the redraw below before the constructor ends.
  checkIn_ = new design::VeilCheckIn({QString(), std::nullopt, QString(), nullptr, std::nullopt, std::nullopt,
                                      QStringLiteral("veil.stayOff")},
                                     this);
  VOSSA_FILE::hold(*this, checkIn_);
  // Return is the stay-off button's.
  using VOSSA_FILE::act;
  const auto none = VOSSA_FILE::ModifierFlags::none;
  // Escape stays off like the button, and the arrows step through the moods by one in either
  // direction.
  InvisibleShortcuts::attach(*this, {{NamedKey::escape, none, act(pause_, &PauseModel::stayOff)},
                                     {NamedKey::leftArrow, none, act(pause_, &PauseModel::moveMood, -1)},
                                     {NamedKey::rightArrow, none, act(pause_, &PauseModel::moveMood, 1)}});
  VOSSA_FILE::follow(*pause_, pauseChanged_, modelChanged_, [this] { redraw(); });
  redraw();
}

PauseCheckInLook PauseCheckInStep::look() const { return PauseCheckInLook::of(*pause_); }

void PauseCheckInStep::redraw() {
  PauseCheckInLook l = look();
  std::weak_ptr<PauseModel> weak = pause_;
  std::optional<design::OpenForChips::Value> open;
  // When opening is not on offer, open stays none and the part is given no chips.
  if (l.open)
    open = design::OpenForChips::Value{l.open->prompt, l.open->lengths, l.open->lastUsed, [weak](int minutes) {
                                         const auto pause = weak.lock();
                                         // The chip reports minutes, which are turned back into a
                                         // window; a number that matches none is dropped.
                                         // PauseModel::open checks once more that the window is
                                         // among those offered.
                                         const auto window = domain::fromRawValue<domain::UnlockWindow>(minutes);
                                         if (pause && window) pause->open(*window);
                                       }};
  checkIn_->set({l.question,
                 design::MoodPicker::Value{l.moods, l.mood, l.moodGroup,
                                           [weak](const std::optional<QString>& id) {
                                             // A missing id becomes no mood, so clearing the
                                             // choice in the picker clears it in the pause model
                                             // too.
                                             if (auto pause = weak.lock()) pause->setMood(moodOfChip(id));
                                           }},
                 l.stayOff,
                 VOSSA_FILE::act(pause_, &PauseModel::stayOff),
                 std::move(open), l.footnote, QStringLiteral("veil.stayOff")});
}

bool PauseCheckInStep::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) redraw();
  return QWidget::event(event);
}

// ---- Stayed off

PauseStayedOffStep::PauseStayedOffStep(std::int64_t count, std::shared_ptr<PauseAnnouncer> announcer, QWidget* parent)
    : QWidget(parent), count_(count), announcer_(std::move(announcer)) {
  VOSSA_FILE::assertMainThread("PauseStayedOffStep");
  const PauseStayedOffLook l = PauseStayedOffLook::of(count_, design::environmentEntry(parent, design::vossaVeilScale));
  // The orb starts with the counter's present value as its trigger; the bloom itself waits until
  // showEvent raises it.
  orb_ = new design::BloomingOrb(l.orbSize, bloom_);
  sentence_ = new design::RoleText(l.role, std::nullopt, design::Palette::textPrimary, design::RoleText::Wrap::lines);
  sentence_->setCentred(true);
  auto* column = new design::VeilColumn(
      [this](QVBoxLayout& stack) {
        stack.addWidget(orb_);
        stack.addWidget(sentence_);
      },
      this);
  // Orb and sentence are combined into one accessible element, so they are met as a single item.
  design::setAccessibleElement(column, design::AccessibleElement::combining());
  VOSSA_FILE::hold(*this, column);
  applyLook();
}

PauseStayedOffLook PauseStayedOffStep::look() const {
  return PauseStayedOffLook::of(count_, design::environmentEntry(this, design::vossaVeilScale));
}

void PauseStayedOffStep::applyLook() {
  // The scale comes from the environment and can change while the step is shown; the count was
  // fixed when the step was made.
  const PauseStayedOffLook l = look();
  sentence_->setText(l.sentence);
  sentence_->setRole(l.role);
}

bool PauseStayedOffStep::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) applyLook();
  return QWidget::event(event);
}

void PauseStayedOffStep::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;  // the window came back; the step did not come again
  // The counter is raised before it is passed on, so each fresh showing hands the orb a number it
  // has not had, and hiding and showing the step blooms again.
  orb_->setTrigger(++bloom_);
  if (announcer_) announcer_->announce(look().sentence, AnnouncementPriority::standard, false);
}

// ---- Ended

PauseEndedStep::PauseEndedStep(std::shared_ptr<PauseModel> pause, domain::UnlockWindow window, QWidget* parent)
    : QWidget(parent), pause_(std::move(pause)), window_(window) {
  VOSSA_FILE::assertMainThread("PauseEndedStep");
  if (!pause_) fatal("PauseEndedStep: no pause model");
  // Starts blank like the other parts, with its texts and actions coming from the redraw below.
  ended_ = new design::VeilEnded({QString(),
                                  QString(),
                                  {QString(), std::nullopt, std::nullopt, std::nullopt, false, std::nullopt,
                                   std::nullopt, nullptr, nullptr}},
                                 this);
  VOSSA_FILE::hold(*this, ended_);
  // Return is the actions row's; Breathe again answers no key.
  InvisibleShortcuts::attach(
      *this, {{NamedKey::escape, VOSSA_FILE::ModifierFlags::none, VOSSA_FILE::act(pause_, &PauseModel::stayOff)}});
  VOSSA_FILE::follow(*pause_, pauseChanged_, modelChanged_, [this] { redraw(); });
  redraw();
}

// The window comes from the step that was entered, not from the model, so the title keeps naming
// the unlock that ended. The detail is read from the pause model each time.
PauseEndedLook PauseEndedStep::look() const { return PauseEndedLook::of(*pause_, window_); }

void PauseEndedStep::redraw() {
  namespace P = copy::Copy::Pause;
  const PauseEndedLook l = look();
  // Return goes with staying off, the first button. The whole value is replaced, actions included,
  // so a redraw leaves nothing of the earlier one behind.
  ended_->set({l.title, l.detail,
               {VOSSA_FILE::text(P::stayOff()), design::VeilCheckIn::returnKey, VOSSA_FILE::text(P::breatheAgain()),
                std::nullopt, false, QStringLiteral("veil.stayOff"), std::nullopt,
                VOSSA_FILE::act(pause_, &PauseModel::stayOff), VOSSA_FILE::act(pause_, &PauseModel::breatheAgain)}});
}

bool PauseEndedStep::event(QEvent* event) {
  if (event->type() == design::EnvironmentChangeEvent::eventType()) redraw();
  return QWidget::event(event);
}

}  // namespace vossa::features
