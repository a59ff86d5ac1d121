#pragma once
// A scriptable WindowSystem for tests and demonstration runs: the test sets the windows (front to
// back) and what they answer, watches what observations registered and sends notifications.

#include <Platform/WindowSystem.h>

#include <map>
#include <set>
#include <utility>

namespace vossa::platform {

class FakeWindowSystem final : public WindowSystem {
 public:
  struct Window {
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    QuartzRect frame;
    std::int64_t layer = 0;
    double alpha = 1.0;
    std::optional<std::string> subrole = std::string("AXStandardWindow");
    bool minimized = false;
    bool fullScreen = false;
    std::vector<std::optional<QuartzRect>> toolbars;
  };

  // ---- Scripting ----
  std::vector<Window> windowsFrontToBack;
  // When set, windowList() answers these entries as they are instead of the windows above.
  std::optional<std::vector<WindowEntry>> entries;
  bool trusted = true;
  // The focused window of a process; the frontmost unminimised one when not set.
  std::map<std::int32_t, std::uint32_t> focused;
  // Processes that cannot be observed.
  std::set<std::int32_t> unobservable;

  // Every live registration, as (pid, element, notification), once per add() not yet removed.
  std::vector<std::tuple<std::int32_t, std::uint32_t, std::string>> registrations() const;
  std::size_t observationCount() const { return observations_.size(); }
  // Sends a notification as the system does: to the process's observations that registered it
  // on that element or on the application element.
  void notify(std::int32_t pid, std::uint32_t element, const std::string& notification);
  // Hands a notification to every observation of the process, registered or not.
  void deliverUnchecked(std::int32_t pid, std::uint32_t element, const std::string& notification);

  // ---- WindowSystem ----
  std::vector<WindowEntry> windowList() override;
  bool isTrusted() override { return trusted; }
  std::vector<std::uint32_t> windows(std::int32_t pid) override;
  std::optional<std::uint32_t> focusedWindow(std::int32_t pid) override;
  std::optional<QuartzRect> frame(std::uint32_t window) override;
  std::optional<std::string> subrole(std::uint32_t window) override;
  bool isMinimized(std::uint32_t window) override;
  bool isFullScreen(std::uint32_t window) override;
  std::vector<std::optional<QuartzRect>> toolbarFrames(std::uint32_t window) override;
  std::unique_ptr<WindowObservation> observe(std::int32_t pid, NotificationHandler handler) override;

 private:
  class Observation;
  const Window* find(std::uint32_t window) const;
  void deliver(std::int32_t pid, std::uint32_t element, const std::string& notification, bool checked);

  std::vector<Observation*> observations_;
};

}  // namespace vossa::platform
