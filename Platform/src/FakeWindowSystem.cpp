/*
 * Answers window queries from a list in memory and delivers notifications to observers on request.
 * An observation enters itself in its owner's list when built and leaves it when destroyed, and
 * delivery walks that list. Queries search windowsFrontToBack, whose order decides the order of
 * results and which window counts as frontmost.
 */
#include <Platform/FakeWindowSystem.h>

#include <algorithm>

namespace vossa::platform {

// Refers back to its owner, also in the destructor, so the window system must outlive the
// observations it hands out.
class FakeWindowSystem::Observation final : public WindowObservation {
 public:
  Observation(FakeWindowSystem& owner, std::int32_t pid, NotificationHandler handler)
      : owner_(owner), pid_(pid), handler_(std::move(handler)) {
    owner_.observations_.push_back(this);
  }
  ~Observation() override {
    auto& list = owner_.observations_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  void add(std::uint32_t element, const std::string& notification) override {
    registered_.emplace_back(element, notification);
  }
  void remove(std::uint32_t element, const std::string& notification) override {
    // Takes out one match at most: a pair added twice needs two removals, and an unknown pair is
    // ignored.
    auto it = std::find(registered_.begin(), registered_.end(), std::make_pair(element, notification));
    if (it != registered_.end()) registered_.erase(it);
  }

  FakeWindowSystem& owner_;
  std::int32_t pid_;
  NotificationHandler handler_;
  std::vector<std::pair<std::uint32_t, std::string>> registered_;
};

std::vector<std::tuple<std::int32_t, std::uint32_t, std::string>> FakeWindowSystem::registrations() const {
  std::vector<std::tuple<std::int32_t, std::uint32_t, std::string>> out;
  for (const Observation* o : observations_)
    for (const auto& [element, name] : o->registered_) out.emplace_back(o->pid_, element, name);
  return out;
}

void FakeWindowSystem::notify(std::int32_t pid, std::uint32_t element, const std::string& notification) {
  deliver(pid, element, notification, true);
}

// Skips the registration test, but still reaches only observations of this pid.
void FakeWindowSystem::deliverUnchecked(std::int32_t pid, std::uint32_t element, const std::string& notification) {
  deliver(pid, element, notification, false);
}

void FakeWindowSystem::deliver(std::int32_t pid, std::uint32_t element, const std::string& notification,
                               bool checked) {
  // A handler may end observations: go over a copy and skip the ones gone meanwhile.
  const auto targets = observations_;
  for (Observation* o : targets) {
    // Compares the pointer without following it, as the observation may be destroyed already; this
    // has to come before o->pid_ is read.
    if (std::find(observations_.begin(), observations_.end(), o) == observations_.end()) continue;
    if (o->pid_ != pid) continue;
    // Application notifications are registered on the application element and name the window
    // they concern.
    auto registered = [&](std::uint32_t on) {
      return std::find(o->registered_.begin(), o->registered_.end(), std::make_pair(on, notification)) !=
             o->registered_.end();
    };
    // A registration on applicationElement lets the notification through for whatever element it
    // names.
    if (checked && !registered(element) && !registered(applicationElement)) continue;
    // The copy keeps the callable alive if the handler destroys its own observation while it runs.
    auto handler = o->handler_;
    handler(element, notification);
  }
}

// The pointer leads into windowsFrontToBack and holds only until that list changes. Null for an
// unknown id, which the queries below turn into an empty result or false.
const FakeWindowSystem::Window* FakeWindowSystem::find(std::uint32_t window) const {
  for (const auto& w : windowsFrontToBack)
    if (w.id == window) return &w;
  return nullptr;
}

std::vector<WindowEntry> FakeWindowSystem::windowList() {
  // Once set, entries replaces the derived list altogether, even when it is empty.
  if (entries) return *entries;
  std::vector<WindowEntry> out;
  for (const auto& w : windowsFrontToBack)
    if (!w.minimized) out.push_back({w.id, w.pid, w.frame, w.layer, w.alpha});
  return out;
}

// Unlike windowList, this includes minimized windows.
std::vector<std::uint32_t> FakeWindowSystem::windows(std::int32_t pid) {
  std::vector<std::uint32_t> out;
  for (const auto& w : windowsFrontToBack)
    if (w.pid == pid) out.push_back(w.id);
  return out;
}

std::optional<std::uint32_t> FakeWindowSystem::focusedWindow(std::int32_t pid) {
  // An entry here wins over the stacking order and isn't checked against the window list.
  if (auto it = focused.find(pid); it != focused.end()) return it->second;
  for (const auto& w : windowsFrontToBack)
    if (w.pid == pid && !w.minimized) return w.id;
  return std::nullopt;
}

std::optional<QuartzRect> FakeWindowSystem::frame(std::uint32_t window) {
  if (const Window* w = find(window)) return w->frame;
  return std::nullopt;
}

std::optional<std::string> FakeWindowSystem::subrole(std::uint32_t window) {
  if (const Window* w = find(window)) return w->subrole;
  return std::nullopt;
}

bool FakeWindowSystem::isMinimized(std::uint32_t window) {
  const Window* w = find(window);
  return w && w->minimized;
}

bool FakeWindowSystem::isFullScreen(std::uint32_t window) {
  const Window* w = find(window);
  return w && w->fullScreen;
}

std::vector<std::optional<QuartzRect>> FakeWindowSystem::toolbarFrames(std::uint32_t window) {
  if (const Window* w = find(window)) return w->toolbars;
  return {};
}

std::unique_ptr<WindowObservation> FakeWindowSystem::observe(std::int32_t pid, NotificationHandler handler) {
  // No observation is made for these pids, so callers must handle null.
  if (unobservable.count(pid)) return nullptr;
  return std::make_unique<Observation>(*this, pid, std::move(handler));
}

}  // namespace vossa::platform
