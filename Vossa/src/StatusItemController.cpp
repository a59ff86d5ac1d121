/*
 * Keeps one status-bar item in step with the model. Model changes, system signals and the
 * countdown timer lead to refresh(), which makes or drops the item, picks a state with
 * currentShown(), then sets label, image, title and timers. Breathing runs beside it as a chain of
 * one-shot timers through step(), until refresh() empties breathTimer_. The shown* fields record
 * what the item last received, so they must change together with its icon. Clicks lead to the
 * popover or to a menu whose actions go to the router.
 */
#include "StatusItemController.h"

#include "MainMenuController.h"
#include "PresenceController.h"

#include <VossaCopy/Copy.h>
#include <VossaCopy/Format.h>
#include <VossaDesign/SystemSettings.h>
#include <VossaFeatures/MenuBuilder.h>

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace vossa::app {

using design::MenuBarOrbState;

namespace {
namespace VOSSA_FILE {

QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace VOSSA_FILE
}  // namespace

StatusItemController::PopoverContent StatusItemController::placeholderContent() {
  return [](appcore::AppModel&, appcore::Router& router) {
    auto content = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(content.get());
    layout->addWidget(new QLabel(VOSSA_FILE::text(copy::Copy::Shell::idle())));
    auto* open = new QPushButton(VOSSA_FILE::text(copy::Copy::Popover::openVossa()));
    open->setObjectName(QStringLiteral("popover.openVossa"));
    // The lambda keeps a reference to the router, so the router must outlive the button. With the
    // button as context, the connection ends when the button does.
    QObject::connect(open, &QPushButton::clicked, open, [&router] { router.show(appcore::Router::Window::main()); });
    layout->addWidget(open);
    return content;
  };
}

StatusItemController::StatusItemController(appcore::AppModel& model, appcore::Router& router, MainExecutor& executor,
                                           platform::StatusBarHost& host, platform::Workspace* workspace,
                                           platform::PowerState* power, PopoverContent content, GlyphImage glyph)
    : model_(model),
      router_(router),
      executor_(executor),
      host_(host),
      power_(power),
      glyph_(std::move(glyph)),
      breathStart_(model.env().clocks->now()) {
  // breathStart_ is set once, above, and never moved: a breath that stops and resumes continues at
  // the phase the clock has reached, not at frame 0.
  executor_.assertMainThread();
  // The popover: a frameless popup, closed by a click outside it, kept for the controller's life.
  // Its content is made when it is first opened or pictured: the start-up, whose item shows before
  // anyone can click it, does not wait for a view nobody has asked for yet.
  popover_ = std::make_unique<QWidget>(nullptr, Qt::Popup | Qt::FramelessWindowHint);
  popover_->setObjectName(QStringLiteral("menuBarPopover"));
  auto* layout = new QVBoxLayout(popover_.get());
  layout->setContentsMargins(0, 0, 0, 0);
  popoverContent_ = std::move(content);

  // Every reason to stand still refreshes; the connections end with the controller.
  auto refreshing = [this](auto change) {
    // `change` is copied in because the signal fires long after refreshing() has returned. It runs
    // before refresh(), so shouldStandStill() already sees the new flag.
    return [this, change] {
      change();
      refresh();
    };
  };
  // Without a workspace both flags stay false, and neither sleep nor a session switch stops the
  // breathing.
  if (workspace) {
    observers_.push_back(workspace->screensDidSleep.connect(refreshing([this] { displayAsleep_ = true; })));
    observers_.push_back(workspace->screensDidWake.connect(refreshing([this] { displayAsleep_ = false; })));
    observers_.push_back(workspace->sessionDidResignActive.connect(refreshing([this] { sessionAway_ = true; })));
    observers_.push_back(workspace->sessionDidBecomeActive.connect(refreshing([this] { sessionAway_ = false; })));
  }
  observers_.push_back(design::SystemSettings::didChange().connect([this] { refresh(); }));
  if (power_) observers_.push_back(power_->didChange.connect([this] { refresh(); }));
}

// Defined here, where QMenu and QWidget are complete: the header only declares them, and the
// unique_ptr members need the full types to delete them.
StatusItemController::~StatusItemController() = default;

Date StatusItemController::clockNow() const { return model_.env().clocks->now(); }

QColor StatusItemController::tint() const { return QGuiApplication::palette().color(QPalette::WindowText); }

bool StatusItemController::shouldStandStill() const {
  return design::SystemSettings::current().reduceMotion || (power_ && power_->isLowPowerModeEnabled()) ||
         displayAsleep_ || sessionAway_;
}

// Safe to repeat at any time: running timers are kept and an unchanged icon is not sent again. The
// countdown relies on this, as it calls here on every tick.
void StatusItemController::refresh() {
  executor_.assertMainThread();
  // 1. The item exists exactly while the settings show it.
  if (model_.settings->showInMenuBar && !item_) {
    // The host may make no item; each later refresh then tries again while the setting is on.
    item_ = host_.makeItem(autosaveName, accessibilityIdentifier);
    if (item_) {
      // A new item has no icon yet. With the old record kept, setImage() could take its glyph as
      // already shown and leave the item blank.
      shownGlyph_.reset();
      shownFrame_.reset();
      itemClicks_ = item_->clicked.connect([this](const platform::StatusBarItem::Click& click) { clicked(click); });
    }
  } else if (!model_.settings->showInMenuBar && item_) {
    // Disconnects before the item that owns the signal ends. The popover must close here too,
    // because togglePopover() does nothing without an item.
    itemClicks_ = {};
    item_.reset();
    closePopover();
  }
  // 2. No item (hidden, or no tray on this desktop): nothing runs.
  if (!item_) {
    stopTimers();
    return;
  }
  // 3.
  const Shown shown = currentShown();
  item_->setAccessibleLabel(accessibilityTitle(shown));
  // 4.
  const Date now = clockNow();
  // The state was chosen at the model's moment but `now` is live, so an end may already have
  // passed here until the model's next pass.
  switch (shown.kind) {
    case Shown::Kind::unlock:
      stopAnimation();
      setImage(MenuBarOrbState::unlock(), copy::Format::countdown(shown.end - now));
      startCountdown();
      break;
    case Shown::Kind::focus: {
      stopAnimation();
      // The part of the session still left: 600 s of a 1500 s session gives 0.4. A passed end
      // gives 0, and the divisor is at least 1 s, so a session of no length does not divide by
      // zero.
      const double share = std::max(shown.end - now, 0.0) / std::max(shown.end - shown.start, 1.0);
      setImage(MenuBarOrbState::focus(share), copy::Format::shortMinutes(shown.end - now));
      startCountdown();
      break;
    }
    case Shown::Kind::idle:
      stopTimers();
      setImage(MenuBarOrbState::idle(), "");
      break;
    case Shown::Kind::fix:
      stopTimers();
      setImage(MenuBarOrbState::fix(), "");
      break;
    case Shown::Kind::active:
      countdownTimer_.reset();
      // Cleared here because the breathing path goes through setFrame(), which leaves the title
      // alone and would keep an old countdown.
      item_->setTitle("");
      if (shouldStandStill()) {
        stopAnimation();
        setImage(MenuBarOrbState::active(1.0), "");
      } else {
        startBreathing();
      }
      break;
  }
}

StatusItemController::Shown StatusItemController::currentShown() const {
  // The model's moment of its last pass, not the live clock.
  const Date now = model_.now->wall;
  // The first active grant in the plan's order decides, even when a later one ends later.
  for (const auto& grant : model_.plan->unlocks()) {
    if (grant.isActive(now)) return Shown::unlock(grant.end());
  }
  const domain::NowStatus status = model_.nowStatus();
  if (const auto* focus = status.as<domain::NowStatus::Focus>()) {
    // A session already over at the model's moment falls through to the rules below.
    if (focus->session.end() > now) return Shown::focus(focus->session.startedAt, focus->session.end());
  }
  // Checked before the Block, so a problem shows even while something is blocked.
  if (needsFixing()) return Shown::fix();
  return model_.plan->isBlocking() ? Shown::active() : Shown::idle();
}

bool StatusItemController::needsFixing() const {
  const auto& health = *model_.health;
  if (!health.accessibility || health.failure || health.loginItem != blocking::LoginItemState::enabled) return true;
  using State = blocking::BrowserCoverage::State;
  // One such browser is enough; an empty list counts as no problem.
  return std::any_of(health.browsers.begin(), health.browsers.end(), [](const blocking::BrowserCoverage& coverage) {
    return coverage.state == State::needsPermission || coverage.state == State::denied;
  });
}

std::string StatusItemController::accessibilityTitle(const Shown& shown) const {
  using namespace copy::Copy;
  switch (shown.kind) {
    case Shown::Kind::unlock:
      return Shell::openFor(copy::Format::remaining(shown.end - clockNow()));
    case Shown::Kind::focus:
      return Shell::focusRunning();
    case Shown::Kind::idle:
      return Shell::idle();
    case Shown::Kind::active:
      return Shell::blockRunning();
    case Shown::Kind::fix:
      return Shell::needsFixing();
  }
  return Shell::idle();
}

void StatusItemController::setImage(const MenuBarOrbState& glyph, const std::string& title) {
  if (!item_) return;
  // The same glyph in the same colour is not sent to the tray again.
  const QColor color = tint();
  // A frame on show always forces a send, even for an equal glyph: the last frame and the still
  // orb are both active(1.0). The send clears shownFrame_, so setFrame() will not skip that frame
  // later.
  if (shownFrame_ || shownGlyph_ != glyph || shownTint_ != color) {
    item_->setIcon(glyph_(glyph).icon(color));
    shownGlyph_ = glyph;
    shownFrame_.reset();
    shownTint_ = color;
  }
  // Sent every time, since the countdown text moves on while the glyph may stay the same.
  item_->setTitle(title);
}

// Needs breathFrames_ filled and an index from 0 to animationFrames - 1; startBreathing() fills
// them before the first step().
void StatusItemController::setFrame(int index) {
  const QColor color = tint();
  // Icons are tinted again only after a colour change, or on first use, when the sizes differ (0
  // against 24).
  if (frameTint_ != color || frameIcons_.size() != breathFrames_.size()) {
    frameIcons_.clear();
    for (const auto& frame : breathFrames_) frameIcons_.push_back(frame.icon(color));
    frameTint_ = color;
    shownFrame_.reset();
  }
  // The image is set only when the frame (or its colour) changes.
  if (shownFrame_ == index && shownTint_ == color) return;
  item_->setIcon(frameIcons_[static_cast<std::size_t>(index)]);
  shownFrame_ = index;
  shownGlyph_ = MenuBarOrbState::active(static_cast<double>(index) / (animationFrames - 1));
  shownTint_ = color;
}

void StatusItemController::startCountdown() {
  // The timer's own refresh() comes back here each second; a running timer must be kept, not
  // replaced.
  if (countdownTimer_) return;
  countdownTimer_ = executor_.repeating(countdownInterval, countdownTolerance, [this] { refresh(); });
}

void StatusItemController::stopTimers() {
  breathTimer_.reset();
  countdownTimer_.reset();
}

void StatusItemController::startBreathing() {
  if (breathTimer_) return;
  // Rendered once, without colour, so a new tint needs no new render. The division by 23 makes
  // frame 0 active(0.0) and frame 23 active(1.0).
  if (breathFrames_.empty()) {
    for (int i = 0; i < animationFrames; ++i)
      breathFrames_.push_back(glyph_(MenuBarOrbState::active(static_cast<double>(i) / (animationFrames - 1))));
  }
  step();
}

void StatusItemController::step() {
  if (!item_) return;
  // The frame follows from the clock, not from a count of steps, so a late timer skips frames and
  // the breath keeps its period.
  const double elapsed = clockNow() - breathStart_;
  setFrame(PresenceController::orbFrame(elapsed, animationPeriod));
  // nextFrameChange() answers on the same scale as `elapsed`; the difference is the wait.
  const double delay = PresenceController::nextFrameChange(elapsed, animationPeriod) - elapsed;
  // Replaces the handle of the timer that fired; a refresh that stopped the animation in between
  // has emptied it, and then the chain ends.
  breathTimer_ = executor_.oneShot(delay, frameTolerance, [this] {
    if (breathTimer_) step();
  });
}

void StatusItemController::clicked(const platform::StatusBarItem::Click& click) {
  executor_.assertMainThread();
  if (click.secondary || click.control) {
    showMenu();
  } else {
    togglePopover();
  }
}

bool StatusItemController::isPopoverShown() const { return popover_->isVisible(); }

void StatusItemController::closePopover() {
  if (popover_->isVisible()) popover_->close();
}

void StatusItemController::makePopoverContent() {
  executor_.assertMainThread();
  // Emptied before the call, so the content is made at most once, even if it comes back null. The
  // popover owns the view after addWidget().
  if (auto content = std::exchange(popoverContent_, nullptr)) {
    if (auto view = content(model_, router_)) popover_->layout()->addWidget(view.release());
  }
}

void StatusItemController::togglePopover() {
  executor_.assertMainThread();
  if (!item_) return;
  if (isPopoverShown()) {
    closePopover();
    return;
  }
  model_.lookAtLoginItems();
  makePopoverContent();
  // Must follow the making of the content: the size places the popover below.
  popover_->adjustSize();
  const QSize size = popover_->size();
  QPoint origin;
  if (const auto rect = item_->geometry()) {
    // Under the item, centred on it.
    origin = QPoint(rect->center().x() - size.width() / 2, rect->bottom() + 1);
  } else {
    origin = QCursor::pos();
  }
  if (const QScreen* screen = QGuiApplication::screenAt(origin)) {
    const QRect area = screen->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1: on an area from 0 to 1919, a popover
    // 300 wide starts at 1620 at most. The inner max keeps the bounds in order, as std::clamp
    // requires, when the popover is wider than the area; its left edge then wins.
    origin.setX(std::clamp(origin.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    origin.setY(std::clamp(origin.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
  }
  popover_->move(origin);
  popover_->show();
  popover_->raise();
  popover_->activateWindow();
}

void StatusItemController::showMenu() {
  executor_.assertMainThread();
  if (!item_) return;
  using VOSSA_FILE::text;
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName(QStringLiteral("menuBarOrb.menu"));
  // The menu is the context of each connection, so replacing the menu ends them all.
  QObject::connect(menu->addAction(text(copy::Copy::Menus::breatheNow())), &QAction::triggered, menu.get(),
                   [this] { breatheNow(); });
  QObject::connect(menu->addAction(text(copy::Copy::Menus::focusNow())), &QAction::triggered, menu.get(),
                   [this] { focusNow(); });
  menu->addSeparator();
  QObject::connect(menu->addAction(text(copy::Copy::Popover::openVossa())), &QAction::triggered, menu.get(),
                   [this] { openVossa(); });
  QObject::connect(menu->addAction(text(copy::Copy::Menus::settings())), &QAction::triggered, menu.get(),
                   [this] { openSettings(); });
  menu->addSeparator();
  QAction* quit = menu->addAction(QString());
  features::MenuBuilder::setItem(*quit, copy::Copy::Menus::quit(),
                                 features::MenuLayout::key(features::MenuCommand::Case::quit));
  // The menu is built anew for each opening, so the quit item matches the model at that moment.
  MainMenuController::updateQuitItem(*quit, model_);
  // The previous menu ends here, after it was closed.
  menu_ = std::move(menu);
  item_->popUpMenu(*menu_);
}

void StatusItemController::breatheNow() {
  executor_.assertMainThread();
  router_.show(appcore::Router::Window::breathe(model_.settings->session()));
}

void StatusItemController::focusNow() {
  executor_.assertMainThread();
  router_.show(appcore::Router::Section::today, appcore::Router::Sheet::focus());
}

void StatusItemController::openVossa() {
  executor_.assertMainThread();
  router_.show(appcore::Router::Window::main());
}

void StatusItemController::openSettings() {
  executor_.assertMainThread();
  router_.show(appcore::Router::Window::settings());
}

}  // namespace vossa::app
