#pragma once
// Asking the widget host to reload: after the application publishes a new widget snapshot, every
// widget timeline and every control of the widget host is rebuilt from the shared files.
//
// The live centre broadcasts two argument-less signals on the session bus, from the object
// /app/vossa/Vossa/WidgetCenter with the interface app.vossa.Vossa.WidgetCenter, which the widget
// host listens to: ReloadAllTimelines and ReloadAllControls. No widget or control kind is named:
// a reload always covers all of them. Without a session bus the requests do nothing. The fake
// records the requests in order. Main thread only.

#include <Foundation/MainExecutor.h>
#include <VossaIdentity.h>

#include <memory>
#include <string>
#include <vector>

namespace vossa::platform {

namespace widget_center {
inline constexpr const char* objectPath = identity::widgetCenterObjectPath.data();
inline constexpr const char* interfaceName = identity::widgetCenterInterface.data();
inline constexpr const char* reloadAllTimelinesSignal = "ReloadAllTimelines";
inline constexpr const char* reloadAllControlsSignal = "ReloadAllControls";
}  // namespace widget_center

class WidgetCenter {
 public:
  virtual ~WidgetCenter() = default;
  // Every widget of the widget host reads its snapshot again and rebuilds its timeline.
  virtual void reloadAllTimelines() = 0;
  // Every control of the widget host reads its state again.
  virtual void reloadAllControls() = 0;
};

// The signals on the session bus, through the process's shared connection on `executor`. The
// connection is made on the first request and made again after the bus closed it; a request that
// finds no bus is dropped (logged once).
class BusWidgetCenter final : public WidgetCenter {
 public:
  explicit BusWidgetCenter(MainExecutor& executor);
  ~BusWidgetCenter() override;
  BusWidgetCenter(const BusWidgetCenter&) = delete;
  BusWidgetCenter& operator=(const BusWidgetCenter&) = delete;

  void reloadAllTimelines() override;
  void reloadAllControls() override;

 private:
  void emitSignal(const char* member);

  struct State;
  std::unique_ptr<State> state_;
};

// Records each request as its signal's name, in call order.
class FakeWidgetCenter final : public WidgetCenter {
 public:
  void reloadAllTimelines() override { requests.emplace_back(widget_center::reloadAllTimelinesSignal); }
  void reloadAllControls() override { requests.emplace_back(widget_center::reloadAllControlsSignal); }

  std::vector<std::string> requests;
};

}  // namespace vossa::platform
