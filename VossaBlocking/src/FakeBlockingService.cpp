#include <VossaBlocking/FakeBlockingService.h>

#include <Foundation/Fatal.h>

#include <cstdint>
#include <sstream>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

// The enumeration's case name.
const char* caseName(RoomReason reason) {
  switch (reason) {
    case RoomReason::smallWindow: return "smallWindow";
    case RoomReason::fullScreen: return "fullScreen";
    case RoomReason::noAccessibility: return "noAccessibility";
  }
  // Reached only by a value outside the named cases.
  return "?";
}

// Both minimums must be met for a veil: 560 by 420 is just enough, while 559 by 900 gets a room.
constexpr double minimumVeilWidth = 560;
constexpr double minimumVeilHeight = 420;

}  // namespace VOSSA_FILE
}  // namespace

std::string logText(const Reach::Presentation& presentation) {
  if (auto reason = presentation.roomReason()) return std::string("room(") + VOSSA_FILE::caseName(*reason) + ")";
  return presentation.isVeil() ? "veil" : "tabPage";
}

std::string logText(const PauseOutcome& outcome) {
  if (auto until = outcome.openUntil()) {
    std::ostringstream out;
    // Seventeen significant digits tell any two doubles apart, so 0.1 is logged as
    // 0.10000000000000001 and no two times share a text.
    out.precision(17);
    out << "open(" << until->timeIntervalSinceReferenceDate() << ")";
    return out.str();
  }
  return "stayOff";
}

std::shared_ptr<StandInWindow> RecordingStandInWindows::makeWindow(const platform::AppKitRect& frame,
                                                                   const std::string& appName) {
  auto window = std::make_shared<Window>();
  window->frame = frame;
  window->appName = appName;
  window->orderFront();
  // The list shares ownership, so a window can still be inspected after stop() has dropped it from
  // the service.
  made.push_back(window);
  return window;
}

FakeBlockingService::FakeApp FakeBlockingService::FakeApp::make(const std::string& bundleID, const std::string& name,
                                                                std::vector<platform::AppKitRect> windows,
                                                                bool isFullScreen) {
  // The remainder keeps the sign of the hash, read as a signed number; its magnitude is below
  // 30000, so the identifier lies in 70000...99999.
  const auto h = static_cast<std::int64_t>(std::hash<std::string>{}(bundleID));
  // A hash of -30001 leaves -1, which gives the identifier 70001.
  const std::int64_t rest = h % 30000;
  const auto pid = static_cast<std::int32_t>(70000 + (rest < 0 ? -rest : rest));
  return FakeApp{AppIdentity{bundleID, name, pid, std::nullopt}, std::move(windows), isFullScreen};
}

FakeBlockingService::FakeBlockingService(BlockingHealth health, std::vector<FakeApp> apps, Ports ports)
    : apps_(std::move(apps)), ports_(std::move(ports)) {
  // Later code uses all four ports without checking them, so a missing one must end construction
  // here.
  if (!ports_.panels || !ports_.standIns || !ports_.screens || !ports_.now)
    fatal("FakeBlockingService needs a panel factory, placeholder windows, screens and a clock");
  updateHealth(std::move(health));
}

FakeBlockingService::~FakeBlockingService() = default;

void FakeBlockingService::start() { log_.push_back("start"); }

void FakeBlockingService::stop() {
  log_.push_back("stop");
  // The map is emptied before any panel is ordered out, so code run by a closing panel finds no
  // veils. The clear() is needed because a moved-from map has no guaranteed contents.
  auto veils = std::move(veils_);
  veils_.clear();
  for (auto& [id, panels] : veils)
    for (auto& panel : panels) panel->orderOut();
  for (auto& [id, windows] : standIns_)
    for (auto& window : windows) window->orderOut();
  standIns_.clear();
}

void FakeBlockingService::refresh() {
  log_.push_back("refresh");
  for (const FakeApp& app : apps_) {
    // Asked again for each app, since a call into the policy may have ended it; the pass then
    // stops.
    BlockingPolicy* p = policy();
    if (!p) return;
    auto decision = p->decision(app.identity);
    if (!decision) {
      liftVeils(app.identity.bundleID);
      continue;
    }
    // An app already veiled keeps its panels, including those of a reach, so repeated refreshes
    // build nothing twice.
    if (veils_.count(app.identity.bundleID) || hidden_.count(app.identity.bundleID)) continue;
    veilAsBegun(app, *decision);
  }
}

void FakeBlockingService::recheckHealth() { log_.push_back("recheckHealth"); }

void FakeBlockingService::finish(const Reach& reach, const PauseOutcome& outcome) {
  reaches_.erase(reach.id);
  if (reach.target.asWebsite()) {
    log_.push_back("finish website " + logText(outcome));
    return;
  }
  const std::string& bundleID = reach.target.asApp()->identity.bundleID;
  liftVeils(bundleID);
  if (outcome.isStayOff()) {
    hidden_.insert(bundleID);
    // The windows are ordered out but stay in the map, and showStandIns() brings the same ones
    // back at the next reach.
    if (auto it = standIns_.find(bundleID); it != standIns_.end())
      for (auto& window : it->second) window->orderOut();
  }
  log_.push_back("finish " + bundleID + " " + logText(outcome));
}

std::vector<std::string> FakeBlockingService::veilNames(const std::string& bundleID) const {
  std::vector<std::string> names;
  if (auto it = veils_.find(bundleID); it != veils_.end())
    for (const auto& panel : it->second) names.push_back(panel->title());
  return names;
}

// Yields nothing, and leaves the state and log untouched, when the app is unknown, the policy is
// gone or it decides not to block.
std::optional<Reach> FakeBlockingService::simulateReach(const std::string& bundleID) {
  const FakeApp* found = nullptr;
  for (const FakeApp& app : apps_)
    if (app.identity.bundleID == bundleID) {
      found = &app;
      break;
    }
  if (!found) return std::nullopt;
  const FakeApp app = *found;  // the policy's calls below must not pull it from under us
  BlockingPolicy* p = policy();
  if (!p) return std::nullopt;
  auto decision = p->decision(app.identity);
  if (!decision) return std::nullopt;

  hidden_.erase(bundleID);
  showStandIns(app);
  const platform::AppKitRect frame = app.windows.empty() ? platform::AppKitRect{} : app.windows.front();
  // The first matching reason wins: without accessibility even a large window gets a room, and a
  // small full-screen window is reported as fullScreen, not smallWindow. Only the front window's
  // size counts.
  const Reach::Presentation presentation =
      !health().accessibility ? Reach::Presentation::room(RoomReason::noAccessibility)
      : app.isFullScreen      ? Reach::Presentation::room(RoomReason::fullScreen)
      : frame.width < VOSSA_FILE::minimumVeilWidth || frame.height < VOSSA_FILE::minimumVeilHeight
          ? Reach::Presentation::room(RoomReason::smallWindow)
          : Reach::Presentation::veil();
  Reach reach{UUID(), ReachTarget::app(app.identity), presentation, ports_.now()};
  // Stored before the policy hears of it, so a finish() called from within didReach finds the
  // reach to remove. Its log line then precedes the "reach" line.
  reaches_.insert_or_assign(reach.id, reach);
  p->didReach(reach);
  // Old panels must be ordered out before the assignment to veils_ below, which would otherwise
  // drop them from the map while still on screen.
  liftVeils(bundleID);

  // The policy may have gone during didReach; its contents are then the empty view.
  auto veilContent = [&] { return policy() ? policy()->veilContent(reach) : platform::AnyView{}; };
  std::vector<std::shared_ptr<VeilPanel>> panels;
  if (presentation.isVeil()) {
    auto reachPanel = fillPanel(VeilPanel::Kind::veil, decision->restingLine, veilContent());
    reachPanel->setFrame(frame);
    reachPanel->orderFrontRegardless();
    reachPanel->makeKey();
    panels.push_back(reachPanel);
    // Starts at 1 because the reach panel covers window 0. These further panels show resting
    // content and never become key, so the reach panel keeps the keyboard.
    for (std::size_t i = 1; i < app.windows.size(); ++i) {
      auto content = policy() ? policy()->restingContent(app.identity, *decision, BlockDecision::Resting::otherWindows)
                              : platform::AnyView{};
      auto panel = fillPanel(VeilPanel::Kind::veil, decision->restingLine, content);
      panel->setFrame(app.windows[i]);
      panel->orderFrontRegardless();
      panels.push_back(panel);
    }
  } else {
    auto room = fillPanel(VeilPanel::Kind::room, decision->restingLine, veilContent());
    room->setCornerRadius(0);
    // A full-screen app is covered edge to edge; otherwise the menu bar and Dock stay uncovered.
    // Without a main screen the room keeps the frame it was made with.
    if (auto screen = ports_.screens->mainScreen()) room->setFrame(app.isFullScreen ? screen->frame : screen->visibleFrame);
    room->orderFrontRegardless();
    room->makeKey();
    panels.push_back(room);
  }
  veils_[bundleID] = std::move(panels);
  log_.push_back("reach " + bundleID + " " + logText(presentation));
  return reach;
}

std::optional<Reach> FakeBlockingService::simulateWebsite(const std::string& host, const KnownBrowser& browser) {
  BlockingPolicy* p = policy();
  // A host the policy does not block leaves no reach and no log line.
  if (!p || !p->decision(host, browser)) return std::nullopt;
  Reach reach{UUID(), ReachTarget::website(host, browser), Reach::Presentation::tabPage(), ports_.now()};
  reaches_.insert_or_assign(reach.id, reach);
  p->didReach(reach);
  log_.push_back("website " + host);
  return reach;
}

void FakeBlockingService::liftVeils(const std::string& bundleID) {
  auto it = veils_.find(bundleID);
  if (it == veils_.end()) return;
  // Taken out of the map first, so a call back into the service while the panels close does not
  // meet them again.
  auto panels = std::move(it->second);
  veils_.erase(it);
  for (auto& panel : panels) panel->orderOut();
}

void FakeBlockingService::showStandIns(const FakeApp& app) {
  if (auto it = standIns_.find(app.identity.bundleID); it != standIns_.end()) {
    for (auto& window : it->second) window->orderFront();
    return;
  }
  std::vector<std::shared_ptr<StandInWindow>> windows;
  for (const auto& frame : app.windows) windows.push_back(ports_.standIns->makeWindow(frame, app.identity.name));
  standIns_[app.identity.bundleID] = std::move(windows);
}

std::shared_ptr<VeilPanel> FakeBlockingService::fillPanel(VeilPanel::Kind kind, const std::string& title,
                                                          const platform::AnyView& content) {
  // The panel does not activate the app, and it is returned unplaced and not yet ordered front:
  // callers set the frame first, then show it.
  auto panel = ports_.panels->makePanel(kind, /*activating=*/false);
  panel->setTitle(title);
  panel->setBackdrop(fill, blurred);
  panel->setContent(content);
  return panel;
}

// Covers each window with the text for a block that has just begun, and makes no panel key. An app
// without windows still gets an empty entry, which counts as veiled in refresh().
void FakeBlockingService::veilAsBegun(const FakeApp& app, const BlockDecision& decision) {
  showStandIns(app);
  std::vector<std::shared_ptr<VeilPanel>> panels;
  for (const auto& frame : app.windows) {
    auto content = policy() ? policy()->restingContent(app.identity, decision, BlockDecision::Resting::begun)
                            : platform::AnyView{};
    auto panel = fillPanel(VeilPanel::Kind::veil, decision.line(BlockDecision::Resting::begun), content);
    panel->setFrame(frame);
    panel->orderFrontRegardless();
    panels.push_back(panel);
  }
  veils_[app.identity.bundleID] = std::move(panels);
}

}  // namespace vossa::blocking
