#pragma once
// The application's real blocking service. It watches the workspace for applications that launch,
// become active, hide, unhide and quit, asks its policy whether each regular application is
// blocked, and keeps one set of veils for every blocked running application: resting veils over
// an application in the background, the pause over the window the user reached for when a blocked
// application comes to the front. A stay-off hides (iconifies) the application; nothing is ever
// terminated. It owns the browser watcher and hands everything about websites to it, and keeps
// the blocking health current.
//
// Main thread only. Every signal connection, timer, delayed call and veil callback refers back to
// the service weakly, so that a dropped service ends all of them.

#include <VossaBlocking/AppVeils.h>
#include <VossaBlocking/BlockingService.h>
#include <VossaBlocking/BrowserWatcher.h>
#include <VossaBlocking/VeilStyle.h>

#include <Foundation/Date.h>
#include <Foundation/Logger.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/RGBA.h>
#include <Foundation/Signal.h>
#include <Foundation/UserDefaults.h>
#include <Platform/Geometry.h>
#include <Platform/RunningApp.h>
#include <Platform/ScriptHost.h>
#include <Platform/ServiceManager.h>
#include <Platform/WindowSystem.h>
#include <Platform/Workspace.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vossa::blocking {

// What the service does with the veils of one application. `AppVeils` in the program
// (appVeilsFactory), recording fakes in tests.
class BlockedAppVeils {
 public:
  virtual ~BlockedAppVeils() = default;
  // Raises a reach at `at`; a provisional panel stands at the first of `frames` until a window
  // shows. The completion gets the reach, or none when nothing could be covered.
  virtual void present(Date at, const std::vector<platform::QuartzRect>& frames, AppVeils::Completion completion) = 0;
  virtual void show() = 0;
  virtual void bringForward() = 0;
  virtual void lower() = 0;
  virtual void orderOutAll() = 0;
  virtual void lift(bool animated) = 0;
  virtual bool isShowingReach() const = 0;
  // Covers windows on screen that have no panel yet (events the window system missed).
  virtual void coverNewWindows() = 0;
  // The window panels' frames in the window server's space.
  virtual std::vector<platform::QuartzRect> frames() const = 0;
};

// Makes the veils of a blocked application with its decision, style and the two content callbacks.
using VeilsFactory = std::function<std::unique_ptr<BlockedAppVeils>(
    const AppIdentity& app, const BlockDecision& decision, VeilStyle style, AppVeils::RestingContent resting,
    AppVeils::PauseContent content)>;

// Real veils over the ports' window system and screens.
VeilsFactory appVeilsFactory(AppVeils::Ports ports);

class LiveBlockingService final : public BlockingService, public BrowserWatcherOwner {
 public:
  static constexpr TimeInterval healthInterval = 5.0;
  static constexpr TimeInterval refreshDelay = 0.5;
  // A presentation that found no window of its application is tried again by a refresh, this
  // many times in a row, refreshDelay more apart each time; then the next event tries again.
  static constexpr int presentationRetries = 3;

  // The corner radius of a veil whose window's shape cannot be read: 0 where window frames are
  // square (X11: a rounded veil would leave the corners of the covered window showing), else 16.
  static double fallbackRadius(bool squareWindowFrames) { return squareWindowFrames ? 0 : 16; }

  // What the service works with; all of it outlives the service.
  struct Ports {
    MainExecutor& executor;
    platform::Workspace& workspace;
    UserDefaults& defaults;             // the browsers' stored coverage
    platform::ServiceManager& services;  // the login item and the keep-alive agent
    VeilsFactory veils;
    // The other applications' windows (none without a display: accessibility is then missing),
    // and the browsers' scripting (none: no browser is covered).
    platform::WindowSystem* windows = nullptr;
    std::shared_ptr<platform::ScriptHost> scripts = nullptr;
    double fallbackRadius = 16;
    std::function<Date()> now = &Date::now;
    // This process; the application never veils itself.
    std::int32_t ownPID = 0;
  };

  explicit LiveBlockingService(Ports ports);
  ~LiveBlockingService() override;
  LiveBlockingService(const LiveBlockingService&) = delete;
  LiveBlockingService& operator=(const LiveBlockingService&) = delete;

  void start() override;
  void stop() override;
  void refresh() override;
  void finish(const Reach& reach, const PauseOutcome& outcome) override;
  void recheckHealth() override;

  BlockingPolicy* policy() const override { return BlockingService::policy(); }

  // The fill and blur handed to veils made from now on; the application replaces both.
  std::function<RGBA()> veilFill = [] { return RGBA::hex(0xECECEC); };
  std::function<bool()> veilBlurred = [] { return true; };

  // ---- State, as the fields hold it ----
  const std::map<std::int32_t, std::shared_ptr<BlockedAppVeils>>& veils() const { return veils_; }
  const std::map<std::int32_t, std::vector<platform::QuartzRect>>& rememberedFrames() const { return remembered_; }
  const std::optional<platform::RunningApp>& previousApp() const { return previousApp_; }
  const std::optional<platform::RunningApp>& currentApp() const { return currentApp_; }
  bool isStarted() const { return started_; }
  std::size_t observerCount() const { return observers_.size(); }
  bool isHealthTimerActive() const { return healthTimer_.isActive(); }
  BrowserWatcher& browsers() { return browsers_; }

 private:
  void appActivated(const platform::RunningApp& app);
  void applicationTerminated(const platform::RunningApp& app);
  void applicationHidden(const platform::RunningApp& app);
  void applicationUnhidden(const platform::RunningApp& app);
  // Lifts every set of veils but the one of `keep` and builds them again.
  void liftAllAndRefresh(std::optional<std::int32_t> keep = std::nullopt);
  // Whether `veils` of the process have a presentation on its way (waiting for its windows).
  bool isPresenting(std::int32_t pid, const std::shared_ptr<BlockedAppVeils>& veils) const;
  void healthTick();
  std::shared_ptr<BlockedAppVeils> makeVeils(const AppIdentity& app, const BlockDecision& decision);
  void present(const std::shared_ptr<BlockedAppVeils>& veils, std::int32_t pid);
  // Arms the refresh that tries a failed presentation again, unless it failed too often in a row.
  void retryPresentation(std::int32_t pid);
  std::optional<platform::RunningApp> runningApp(std::int32_t pid) const;

  Ports ports_;
  std::map<std::int32_t, std::shared_ptr<BlockedAppVeils>> veils_;
  std::map<std::int32_t, std::vector<platform::QuartzRect>> remembered_;
  // The veils whose presentation has not completed yet, and those that an activation presented
  // while their application was still hidden.
  std::map<std::int32_t, std::weak_ptr<BlockedAppVeils>> presenting_;
  std::map<std::int32_t, std::weak_ptr<BlockedAppVeils>> presentedWhileHidden_;
  std::optional<platform::RunningApp> previousApp_;
  std::optional<platform::RunningApp> currentApp_;
  std::vector<Connection> observers_;
  TimerHandle healthTimer_;
  // The refresh after presentations that found no window, and how many failed in a row per process.
  TimerHandle retry_;
  std::map<std::int32_t, int> failedPresentations_;
  BrowserWatcher browsers_;
  bool started_ = false;
  std::uint64_t nextInterval_ = 0;
  Logger signposts_;
  // Ends with the service (first thing in its destructor): the veil callbacks, the delayed
  // refresh and the handlers are guarded by it.
  LifetimeToken alive_;
};

}  // namespace vossa::blocking
