#include <VossaBlocking/AccessibilityPermission.h>
#include <VossaBlocking/AppVeils.h>
#include <VossaBlocking/ScreenCoordinates.h>

#include <Foundation/UUID.h>

#include <algorithm>
#include <set>
#include <utility>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// The wait for a reached application's windows: the first read at once, then up to 40 more.
constexpr int lastWaitAttempt = 40;
constexpr double waitInterval = 0.005;
// The looks again at windows that are still moving: 20, 0.05 s apart.
constexpr int lastSettleLook = 20;
constexpr double settleInterval = 0.05;
// Late attempts to give key status back to a panel that lost it right after it was raised.
constexpr double keyAttemptDelays[] = {0.06, 0.18};

// Drops the handles of timers that have fired or were cancelled.
void prune(std::vector<TimerHandle>& timers) {
  timers.erase(std::remove_if(timers.begin(), timers.end(), [](const TimerHandle& t) { return !t.isActive(); }),
               timers.end());
}

}  // namespace VOSSA_FILE
}  // namespace

AppVeils::AppVeils(AppIdentity app, BlockDecision decision, VeilStyle style, RestingContent resting,
                   PauseContent content, Ports ports)
    : app_(std::move(app)),
      style_(std::move(style)),
      resting_(std::move(resting)),
      content_(std::move(content)),
      decision_(std::move(decision)),
      ports_(ports) {}

AppVeils::~AppVeils() {
  if (observer_) observer_->invalidate();
}

std::vector<WindowInfo> AppVeils::appWindows() const {
  return WindowList::appWindows(app_.pid, WindowList::onScreen(ports_.windows));
}

std::optional<std::uint32_t> AppVeils::reachWindow() const {
  for (const auto& [key, entry] : panels_)
    if (entry.isReach) return entry.windowID;
  return std::nullopt;
}

bool AppVeils::isFrontmost() const {
  auto front = ports_.workspace.frontmostApplication();
  return front && front->pid == app_.pid;
}

std::shared_ptr<VeilPanel> AppVeils::makePanel(VeilPanel::Kind kind) {
  auto panel = ports_.panels.makePanel(kind, false);
  panel->setBackdrop(style_.fillColor ? style_.fillColor() : RGBA{}, style_.blurred && style_.blurred());
  return panel;
}

// ---- Presenting a reach ----

void AppVeils::present(Date at, const std::vector<QuartzRect>& frames, Completion completion) {
  if (appWindows().empty() && !frames.empty()) {
    // Something stands where the application's window was while it comes back.
    auto panel = makePanel(VeilPanel::Kind::veil);
    panel->setTitle(decision_.restingLine);
    panel->setLevel(VeilPanel::floatingLevel);
    setResting(*panel, BlockDecision::Resting::otherWindows);
    panel->place(frames.front(), style_.fallbackRadius, ports_.screens);
    panel->orderFrontRegardless();
    panels_[++nextKey_] = Tracked{std::move(panel), std::nullopt, std::nullopt, false};
  }
  waitForWindows(at, 0, std::make_shared<Completion>(std::move(completion)));
}

void AppVeils::waitForWindows(Date at, int attempt, const std::shared_ptr<Completion>& completion) {
  auto windows = appWindows();
  if (windows.empty() && attempt < VOSSA_FILE::lastWaitAttempt) {
    VOSSA_FILE::prune(waits_);
    waits_.push_back(ports_.executor.oneShot(
        VOSSA_FILE::waitInterval, 0, [this, at, attempt, completion] { waitForWindows(at, attempt + 1, completion); }));
    return;
  }
  auto reach = raise(windows, at);
  // The completion may drop these veils: nothing of them is touched after it.
  if (*completion) (*completion)(std::move(reach));
}

std::optional<Reach> AppVeils::raise(const std::vector<WindowInfo>& windows, Date at) {
  if (windows.empty()) {
    lift(false);
    return std::nullopt;
  }
  const WindowInfo& reached = windows.front();
  Reach reach{UUID(), ReachTarget::app(app_), presentation(reached), at};
  // Placement sees the new reach.
  reach_ = reach;
  if (reach.presentation.isVeil()) {
    if (room_) room_->orderOut();
    room_.reset();
    place(windows, reached.id);
  } else {
    orderOutWindowVeils();
    showRoom(reach, reached);
  }
  startObserving();
  return reach;
}

Reach::Presentation AppVeils::presentation(const WindowInfo& window) const {
  if (!AccessibilityPermission::isGranted(ports_.windows))
    return Reach::Presentation::room(RoomReason::noAccessibility);
  const AppKitRect rect = ScreenCoordinates::appKitRect(window.frame, ports_.screens);
  if (ports_.screens) {
    for (const auto& screen : ports_.screens->screens()) {
      const bool fills = screen.frame.width <= rect.width + 1 && screen.frame.height <= rect.height + 1 &&
                         screen.frame.intersectionArea(rect) > 0;
      if (fills) return Reach::Presentation::room(RoomReason::fullScreen);
    }
  }
  if (window.frame.width < style_.minimumSize.width || window.frame.height < style_.minimumSize.height)
    return Reach::Presentation::room(RoomReason::smallWindow);
  return Reach::Presentation::veil();
}

// ---- Placing panels ----

void AppVeils::place(const std::vector<WindowInfo>& windows, std::optional<std::uint32_t> reachWindow) {
  std::set<int> used;
  const bool frontmost = isFrontmost();
  for (const auto& window : windows) {
    const bool isReachWindow = reachWindow && *reachWindow == window.id;

    // The panel this window had, else a provisional one nobody claimed yet, else a new one.
    std::optional<int> key;
    for (const auto& [k, entry] : panels_)
      if (entry.windowID == window.id) {
        key = k;
        break;
      }
    if (!key)
      for (const auto& [k, entry] : panels_)
        if (!entry.windowID && !used.count(k)) {
          key = k;
          break;
        }
    if (!key) key = ++nextKey_;
    used.insert(*key);

    Tracked tracked;
    if (auto it = panels_.find(*key); it != panels_.end()) {
      tracked = it->second;
    } else {
      tracked.panel = makePanel(VeilPanel::Kind::veil);
      tracked.panel->setTitle(decision_.restingLine);
    }
    VeilPanel& panel = *tracked.panel;

    if (isReachWindow && reach_) {
      // A running pause is never restarted: only a panel new to the reach, or one still showing
      // resting content, gets the pause content.
      if (!tracked.isReach || panel.restingSituation) {
        panel.setContent(content_(*reach_));
        panel.setTitle(decision_.restingLine);
        panel.setAlpha(1);
        panel.fadeInContent(style_.fadeInDuration);
      }
    } else {
      const auto situation = reach_ ? BlockDecision::Resting::otherWindows : BlockDecision::Resting::begun;
      if (panel.restingSituation != situation) setResting(panel, situation);
    }

    panel.place(window.frame, style_.fallbackRadius, ports_.screens);
    const int level = isReachWindow || frontmost ? VeilPanel::floatingLevel : VeilPanel::normalLevel;
    panel.setLevel(level);
    panel.orderFrontRegardless();
    if (level == VeilPanel::normalLevel) panel.orderAbove(window.id);
    if (isReachWindow) makeKey(tracked.panel);

    tracked.windowID = window.id;
    tracked.isReach = isReachWindow;
    panels_[*key] = std::move(tracked);
  }

  // Windows that closed, and provisional panels nobody claimed.
  for (auto it = panels_.begin(); it != panels_.end();) {
    if (used.count(it->first)) {
      ++it;
      continue;
    }
    auto panel = std::move(it->second.panel);
    it = panels_.erase(it);
    panel->orderOut();
  }
  followFrames();
}

void AppVeils::showRoom(const Reach& reach, const WindowInfo& window) {
  if (!room_) {
    room_ = makePanel(VeilPanel::Kind::room);
    room_->setTitle(decision_.restingLine);
  }
  room_->setContent(content_(reach));

  auto screen =
      ScreenCoordinates::screenContaining(ScreenCoordinates::appKitRect(window.frame, ports_.screens), ports_.screens);
  if (!screen && ports_.screens) screen = ports_.screens->mainScreen();
  if (!screen) return;  // nowhere to show it: it keeps its content, hidden

  const bool fullScreen = reach.presentation.roomReason() == RoomReason::fullScreen;
  room_->place(*screen, !fullScreen);
  room_->setLevel(VeilPanel::floatingLevel);
  room_->setAlpha(1);
  room_->fadeInContent(style_.fadeInDuration);
  room_->orderFrontRegardless();
  makeKey(room_);
}

void AppVeils::setResting(VeilPanel& panel, BlockDecision::Resting situation) {
  panel.setContent(resting_(situation));
  panel.restingSituation = situation;
  const bool begun = situation == BlockDecision::Resting::begun && decision_.begunLine;
  panel.setTitle(begun ? *decision_.begunLine : decision_.restingLine);
}

// ---- Showing, ordering, lifting ----

void AppVeils::show() {
  if (reach_) return;
  place(appWindows(), std::nullopt);
  startObserving();
}

void AppVeils::bringForward() {
  if (room_) {
    room_->setLevel(VeilPanel::floatingLevel);
    room_->orderFrontRegardless();
    makeKey(room_);
    return;
  }
  for (auto& [key, entry] : panels_) {
    entry.panel->setLevel(VeilPanel::floatingLevel);
    entry.panel->orderFrontRegardless();
  }
  for (auto& [key, entry] : panels_)
    if (entry.isReach) {
      makeKey(entry.panel);
      break;
    }
}

void AppVeils::lower() {
  if (room_) {
    room_->setLevel(VeilPanel::normalLevel);
    return;
  }
  for (auto& [key, entry] : panels_) {
    entry.panel->setLevel(VeilPanel::normalLevel);
    // Ordering a panel above its window orders it in: one ordered out because its application
    // hid would stand over nothing.
    if (entry.windowID && entry.panel->isVisible()) entry.panel->orderAbove(*entry.windowID);
  }
}

void AppVeils::orderOutAll() {
  settle_.cancel();
  for (auto& [key, entry] : panels_) entry.panel->orderOut();
  if (room_) room_->orderOut();
}

void AppVeils::orderOutWindowVeils() {
  for (auto& [key, entry] : panels_) entry.panel->orderOut();
  panels_.clear();
}

std::vector<QuartzRect> AppVeils::frames() const {
  std::vector<QuartzRect> out;
  out.reserve(panels_.size());
  for (const auto& [key, entry] : panels_)
    out.push_back(ScreenCoordinates::quartzRect(entry.panel->frame(), ports_.screens));
  return out;
}

void AppVeils::lift(bool animated) {
  settle_.cancel();
  settleLooks_ = 0;
  if (observer_) {
    observer_->invalidate();
    observer_.reset();
  }
  std::vector<std::shared_ptr<VeilPanel>> lifted;
  if (room_) lifted.push_back(std::move(room_));
  for (auto& [key, entry] : panels_) lifted.push_back(std::move(entry.panel));
  panels_.clear();
  room_.reset();
  reach_.reset();
  // The lifted panels are going: none is made key again.
  keyAttempts_.clear();
  for (auto& panel : lifted) {
    if (!animated) {
      panel->orderOut();
      continue;
    }
    panel->animateAlpha(0, style_.liftDuration);
    // The fade ends on its own, after the veils may be gone: the timer keeps only the panel.
    ports_.executor.oneShot(style_.liftDuration, 0, [panel] { panel->orderOut(); }).detach();
  }
}

void AppVeils::makeKey(const std::shared_ptr<VeilPanel>& panel) {
  panel->makeKey();
  VOSSA_FILE::prune(keyAttempts_);
  std::weak_ptr<VeilPanel> weak = panel;
  for (double delay : VOSSA_FILE::keyAttemptDelays)
    keyAttempts_.push_back(ports_.executor.oneShot(delay, 0, [weak] {
      auto p = weak.lock();
      if (p && p->isVisible() && !p->isKeyWindow()) p->makeKey();
    }));
}

// ---- Accessibility ----

void AppVeils::startObserving() {
  if (observer_ || !AccessibilityPermission::isGranted(ports_.windows)) return;
  observer_ =
      AXWindowObserver::make(ports_.windows, app_.pid,
                             guarded(alive_, [this](auto event, const AXWindow& element) { handle(event, element); }));
  if (!observer_) return;
  for (const auto& [key, entry] : panels_)
    if (entry.element) observer_->watch(*entry.element);
  // The observation announces windows that come on screen from its start on: one that came
  // between the placement and the start is placed now.
  coverUncovered();
  // A window that moved between its placement and the start of the observation tells nothing
  // more of that move: look at the frames once again.
  followFrames();
}

void AppVeils::coverUncovered() {
  if (room_) return;
  const auto windows = appWindows();
  const bool uncovered = std::any_of(windows.begin(), windows.end(), [&](const WindowInfo& window) {
    return std::none_of(panels_.begin(), panels_.end(),
                        [&](const auto& entry) { return entry.second.windowID == window.id; });
  });
  if (uncovered) place(windows, reachWindow());
}

void AppVeils::coverNewWindows() {
  if (room_) return;
  // Starting the observation covers what is uncovered.
  if (!observer_) {
    startObserving();
    if (observer_) return;
  }
  coverUncovered();
}

void AppVeils::followFrames() {
  if (!AccessibilityPermission::isGranted(ports_.windows)) return;
  const auto elements = AXApp::windows(ports_.windows, app_.pid);
  // A window still moving (a window manager animates a window coming back from its icon) is
  // followed by looking again shortly, until its frame holds still and its element is found.
  bool moving = false;
  for (auto& [key, entry] : panels_) {
    if (!entry.windowID) continue;  // a provisional panel
    const auto windows = appWindows();
    auto window = std::find_if(windows.begin(), windows.end(), [&](const auto& w) { return w.id == *entry.windowID; });
    if (window == windows.end()) continue;
    const AppKitRect now = ScreenCoordinates::appKitRect(window->frame, ports_.screens);
    if (!(entry.panel->frame() == now)) {
      entry.panel->setFrame(now);
      moving = true;
    }
    // Both frames are in the window server's space; a window whose two frames differ waits.
    auto element = std::find_if(elements.begin(), elements.end(),
                                [&](const AXWindow& e) { return e.frame() == std::optional(window->frame); });
    if (element == elements.end()) {
      moving = true;
      continue;
    }
    entry.element = *element;
    entry.panel->setCornerRadius(windowCornerRadius(*element));
    if (observer_) observer_->watch(*element);
  }
  if (!moving) {
    settleLooks_ = 0;
    return;
  }
  if (settle_.isActive() || settleLooks_ >= VOSSA_FILE::lastSettleLook) return;
  ++settleLooks_;
  settle_ = ports_.executor.oneShot(VOSSA_FILE::settleInterval, 0, [this] { followFrames(); });
}

double AppVeils::windowCornerRadius(const AXWindow& window) const {
  const auto toolbar = window.toolbarFrame();
  const auto frame = window.frame();
  if (!toolbar || !frame) return style_.fallbackRadius;
  // y grows downwards here: the top edges are the minimum y.
  if (toolbar->minY() - frame->minY() > 8) return 16;  // a title bar above a separate toolbar
  return toolbar->height >= 46 ? 26 : 20;
}

void AppVeils::handle(AXWindowObserver::Event event, const AXWindow& element) {
  using Event = AXWindowObserver::Event;
  std::optional<int> key;
  for (const auto& [k, entry] : panels_)
    if (entry.element == element) {
      key = k;
      break;
    }

  switch (event) {
    case Event::moved:
    case Event::resized:
      if (key) follow(*key, element);
      break;
    case Event::destroyed:
      if (key) {
        auto panel = std::move(panels_[*key].panel);
        panels_.erase(*key);
        panel->orderOut();
      }
      if (observer_) observer_->unwatch(element);
      break;
    case Event::miniaturized:
      if (key) panels_[*key].panel->orderOut();
      break;
    case Event::deminiaturized:
    case Event::created:
      if (room_) break;
      place(appWindows(), reachWindow());
      break;
    case Event::focusedWindowChanged:
    case Event::appShown:
      break;
    case Event::appHidden:
      orderOutAll();
      break;
  }
}

void AppVeils::follow(int key, const AXWindow& element) {
  const auto frame = element.frame();
  if (!frame) return;
  Tracked& entry = panels_.at(key);
  if (entry.isReach && reach_) {
    const bool fullScreen = element.isFullScreen();
    if (fullScreen || frame->width < style_.minimumSize.width || frame->height < style_.minimumSize.height) {
      // The pause moves to a room over the screen, as the same reach; it stays there until lifted.
      Reach room{reach_->id, reach_->target,
                 Reach::Presentation::room(fullScreen ? RoomReason::fullScreen : RoomReason::smallWindow), reach_->at};
      reach_ = room;
      const auto windows = appWindows();
      const WindowInfo window = windows.empty() ? WindowInfo{0, app_.pid, *frame, 0, 1.0, 0} : windows.front();
      orderOutWindowVeils();
      showRoom(room, window);
      return;
    }
  }
  entry.panel->setCornerRadius(windowCornerRadius(element));
  entry.panel->setFrame(ScreenCoordinates::appKitRect(*frame, ports_.screens));
}

}  // namespace vossa::blocking
