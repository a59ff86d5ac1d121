/*
 * Turns the window system's named notifications for one process into typed events for a single
 * handler. make registers the application's notifications at once, while those of a window are
 * registered only by watch. Every notification then passes through deliver, which looks up its
 * event by name. invalidate takes all registrations back and ends the observation, after which
 * watch does nothing.
 */
#include <VossaBlocking/AXWindowObserver.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace vossa::blocking {

namespace {
namespace VOSSA_FILE {

using Event = AXWindowObserver::Event;

// Indexed by the numeric value of Event, so the order here must stay that of the enumerators:
// rawValue reads by index and eventFromRaw casts the index back.
constexpr std::array<std::string_view, 9> kRawValues = {
    "moved", "resized", "destroyed", "miniaturized", "deminiaturized", "created", "focusedWindowChanged",
    "appHidden", "appShown"};

// Each notification name with its event, in the events' order.
constexpr std::array<std::pair<std::string_view, Event>, 9> kNotifications = {{
    {platform::ax::moved, Event::moved},
    {platform::ax::resized, Event::resized},
    {platform::ax::destroyed, Event::destroyed},
    {platform::ax::miniaturized, Event::miniaturized},
    {platform::ax::deminiaturized, Event::deminiaturized},
    {platform::ax::created, Event::created},
    {platform::ax::focusedWindowChanged, Event::focusedWindowChanged},
    {platform::ax::applicationHidden, Event::appHidden},
    {platform::ax::applicationShown, Event::appShown},
}};

// The notifications registered on each watched window and on the application, in order.
constexpr std::array<const char*, 5> kWindowNotifications = {platform::ax::moved, platform::ax::resized,
                                                             platform::ax::destroyed, platform::ax::miniaturized,
                                                             platform::ax::deminiaturized};
constexpr std::array<const char*, 4> kApplicationNotifications = {
    platform::ax::created, platform::ax::focusedWindowChanged, platform::ax::applicationHidden,
    platform::ax::applicationShown};

}  // namespace VOSSA_FILE
}  // namespace

std::string_view AXWindowObserver::rawValue(VOSSA_FILE::Event event) { return VOSSA_FILE::kRawValues[static_cast<std::size_t>(event)]; }

// The inverse of rawValue; a text that is none of the nine raw values gives nullopt.
std::optional<VOSSA_FILE::Event> AXWindowObserver::eventFromRaw(std::string_view raw) {
  for (std::size_t i = 0; i < VOSSA_FILE::kRawValues.size(); ++i)
    if (VOSSA_FILE::kRawValues[i] == raw) return static_cast<VOSSA_FILE::Event>(i);
  return std::nullopt;
}

std::unique_ptr<AXWindowObserver> AXWindowObserver::make(platform::WindowSystem* system, std::int32_t pid,
                                                         Handler handler) {
  if (!system) return nullptr;
  auto box = std::make_shared<Box>(Box{std::move(handler)});
  // The observer's address is not known yet: the box forwards to it once it exists.
  auto target = std::make_shared<AXWindowObserver*>(nullptr);
  auto observation = system->observe(pid, [target](std::uint32_t element, const std::string& notification) {
    if (*target) (*target)->deliver(element, notification);
  });
  // Callers must expect null, both here and when there is no window system.
  if (!observation) return nullptr;
  for (const char* name : VOSSA_FILE::kApplicationNotifications) observation->add(platform::applicationElement, name);
  std::unique_ptr<AXWindowObserver> observer(new AXWindowObserver(*system, std::move(box), std::move(observation)));
  *target = observer.get();
  // Kept so that the destructor can empty the shared pointer. The callback holds the same one, so
  // a notification that comes after destruction finds null and is dropped.
  observer->target_ = std::move(target);
  return observer;
}

AXWindowObserver::AXWindowObserver(platform::WindowSystem& system, std::shared_ptr<Box> box,
                                   std::unique_ptr<platform::WindowObservation> observation)
    : system_(system), box_(std::move(box)), observation_(std::move(observation)) {}

AXWindowObserver::~AXWindowObserver() {
  if (target_) *target_ = nullptr;
}

// Watching the same window twice registers nothing more, so callers may call this on each look at
// the frames.
void AXWindowObserver::watch(const AXWindow& window) {
  if (!observation_ || std::find(watched_.begin(), watched_.end(), window) != watched_.end()) return;
  watched_.push_back(window);
  for (const char* name : VOSSA_FILE::kWindowNotifications) observation_->add(window.element, name);
}

void AXWindowObserver::unwatch(const AXWindow& window) {
  auto it = std::find(watched_.begin(), watched_.end(), window);
  if (it == watched_.end()) return;
  if (observation_)
    for (const char* name : VOSSA_FILE::kWindowNotifications) observation_->remove(window.element, name);
  // Erased last: invalidate passes a reference to the first element of this very list, and the
  // loop above still reads its element number.
  watched_.erase(it);
}

// Windows go first, since unwatch needs the observation to take their registrations back;
// resetting it earlier would skip that. A second call finds nothing left to do.
void AXWindowObserver::invalidate() {
  while (!watched_.empty()) unwatch(watched_.front());
  if (observation_)
    for (const char* name : VOSSA_FILE::kApplicationNotifications) observation_->remove(platform::applicationElement, name);
  observation_.reset();
}

void AXWindowObserver::deliver(std::uint32_t element, const std::string& notification) {
  auto match = std::find_if(VOSSA_FILE::kNotifications.begin(), VOSSA_FILE::kNotifications.end(),
                            [&](const auto& entry) { return entry.first == notification; });
  // A name outside the table is dropped without a call to the handler.
  if (match == VOSSA_FILE::kNotifications.end()) return;
  // The handler may invalidate or destroy this observer: it runs on its own copy of the box.
  auto box = box_;
  box->handler(match->second, AXWindow{element, &system_});
}

}  // namespace vossa::blocking
