// The app model's screen-time recording: the model's own start and stop, the activity sampler's
// facts as screen-time events, an advance to the present on every pass, and a save at most every
// five minutes (always on quitting). What counts as screen time is the record's own rule.
#include <VossaAppCore/AppModel.h>

#include <VossaData/StoredKey.h>

#include <type_traits>

namespace vossa::appcore {

namespace {
namespace VOSSA_FILE {

using Sampled = blocking::ActivitySampler::Event;
using domain::ScreenTimeEvent;

// The record is saved by the first recording that comes more than this after the last save.
constexpr TimeInterval saveInterval = 300;

// The screen-time event for one sampled fact; input carries both the moment of the last input
// and the moment it is handled.
ScreenTimeEvent screenTimeEvent(const Sampled& sampled, Date handledAt) {
  return std::visit(
      [&](const auto& fact) -> ScreenTimeEvent {
        using Fact = std::decay_t<decltype(fact)>;
        if constexpr (std::is_same_v<Fact, Sampled::Frontmost>) {
          std::optional<domain::AppID> app;
          if (fact.bundleID) app = domain::AppID(*fact.bundleID);
          return ScreenTimeEvent::frontmost(std::move(app), fact.date);
        } else if constexpr (std::is_same_v<Fact, Sampled::Input>) {
          return ScreenTimeEvent::activity(fact.date, handledAt);
        } else if constexpr (std::is_same_v<Fact, Sampled::Sleep>) {
          return ScreenTimeEvent::slept(fact.date);
        } else if constexpr (std::is_same_v<Fact, Sampled::Wake>) {
          return ScreenTimeEvent::woke(fact.date);
        } else if constexpr (std::is_same_v<Fact, Sampled::Locked>) {
          return ScreenTimeEvent::locked(fact.date);
        } else {
          static_assert(std::is_same_v<Fact, Sampled::Unlocked>);
          return ScreenTimeEvent::unlocked(fact.date);
        }
      },
      sampled.value());
}

}  // namespace VOSSA_FILE
}  // namespace

void AppModel::startScreenTime() {
  recordScreenTime(domain::ScreenTimeEvent::started(env_.clocks->now()));
  if (!env_.sampler) return;
  // The sampler delivers on the main thread; the token ends delivery with the model.
  env_.sampler->start(guarded(alive_, [this](const blocking::ActivitySampler::Event& event) {
    executor_.assertMainThread();
    sampled(event);
  }));
}

void AppModel::sampled(const blocking::ActivitySampler::Event& event) {
  executor_.assertMainThread();
  recordScreenTime(VOSSA_FILE::screenTimeEvent(event, env_.clocks->now()));
}

void AppModel::recordScreenTime(const std::optional<domain::ScreenTimeEvent>& event) {
  const Calendar calendar = env_.calendar();
  domain::ScreenTime next = *screenTime;
  if (event) next.record(*event, calendar);
  const Date present = env_.clocks->now();
  next.advance(present, calendar);
  screenTime.value_.set(std::move(next));

  const bool stopping = event && std::holds_alternative<domain::ScreenTimeEvent::Stopped>(event->value());
  if (stopping || present - lastScreenTimeSave_ > VOSSA_FILE::saveInterval) {
    env_.store->set(data::StoredKey<domain::ScreenTime>::screenTime(), *screenTime);
    lastScreenTimeSave_ = env_.clocks->now();
  }
}

}  // namespace vossa::appcore
