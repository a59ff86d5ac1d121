#pragma once
// Notifications about the windows of one process, on the main thread: the application's own
// (a window created, the focused window changed, the application hidden or shown) from the start,
// and each watched window's (moved, resized, destroyed, minimised, restored).
//
// The owner calls invalidate() before dropping an observer; after it no handler call follows.

#include <VossaBlocking/AXWindow.h>

#include <Platform/WindowSystem.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace vossa::blocking {

class AXWindowObserver {
 public:
  // Raw values are the case names.
  enum class Event {
    moved,
    resized,
    destroyed,
    miniaturized,
    deminiaturized,
    created,
    focusedWindowChanged,
    appHidden,
    appShown
  };
  // For application notifications the element is the new or focused window, or the application
  // element (platform::applicationElement) for hidden and shown.
  using Handler = std::function<void(Event, const AXWindow& element)>;

  static std::string_view rawValue(Event event);
  // The event of exactly one of the nine raw values; none for any other text.
  static std::optional<Event> eventFromRaw(std::string_view raw);

  // Starts observing the process through `system`, which outlives the observer
  // (init(pid:handler:)); none without a window system or when the process cannot be observed,
  // and then nothing is registered.
  static std::unique_ptr<AXWindowObserver> make(platform::WindowSystem* system, std::int32_t pid, Handler handler);
  ~AXWindowObserver();
  AXWindowObserver(const AXWindowObserver&) = delete;
  AXWindowObserver& operator=(const AXWindowObserver&) = delete;

  // Registers the window's five notifications, unless the window is watched already.
  void watch(const AXWindow& window);
  // Unregisters them, when the window is watched; otherwise nothing happens.
  void unwatch(const AXWindow& window);
  // Unwatches every window and ends the application's registrations.
  void invalidate();

  // The watched windows in the order they were added.
  const std::vector<AXWindow>& watched() const { return watched_; }

 private:
  struct Box {
    Handler handler;
  };
  AXWindowObserver(platform::WindowSystem& system, std::shared_ptr<Box> box,
                   std::unique_ptr<platform::WindowObservation> observation);
  void deliver(std::uint32_t element, const std::string& notification);

  platform::WindowSystem& system_;
  std::shared_ptr<Box> box_;
  std::unique_ptr<platform::WindowObservation> observation_;
  std::vector<AXWindow> watched_;
  // Where the observation's callback finds this observer; cleared when it is destroyed.
  std::shared_ptr<AXWindowObserver*> target_;
};

}  // namespace vossa::blocking
