#pragma once
// The veils of one blocked, running application: a veil panel over each of its ordinary on-screen
// windows, or one room panel over a screen when a veil over the window cannot work. The panel over
// the window the user reached for hosts the pause content of that reach; the others host resting
// content. Window panels lie directly above their own windows while the application is in the
// background and float while it is frontmost.
//
// Every read is made anew: the window list (WindowList over the ports' window system), the trust
// (AccessibilityPermission), the frontmost application (the workspace) and the screens
// (ScreenCoordinates over the ports' screens); nothing is kept between calls but the panels.
// Frames are remembered in the window server's space.
//
// With accessibility trust the panels follow their windows: each panel is matched to its window's
// element by equal frames, takes the window's corner radius from its shape, moves and resizes with
// it, goes with a window that is minimised or closed and comes back when it is restored; a new
// window gets a panel; the application hiding orders everything out; a reach window that goes full
// screen or below the minimum size turns the reach into a room, for good.
//
// Main thread only. Timers (the wait for windows, the late key attempts) are armed on the given
// executor and the observation ends with the veils, so a callback that outlives them does nothing.

#include <VossaBlocking/AXWindow.h>
#include <VossaBlocking/AXWindowObserver.h>
#include <VossaBlocking/AppIdentity.h>
#include <VossaBlocking/BlockDecision.h>
#include <VossaBlocking/Reach.h>
#include <VossaBlocking/VeilPanel.h>
#include <VossaBlocking/VeilStyle.h>
#include <VossaBlocking/WindowInfo.h>

#include <Foundation/Date.h>
#include <Foundation/MainExecutor.h>
#include <Platform/AnyView.h>
#include <Platform/Workspace.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vossa::blocking {

class AppVeils {
 public:
  // Makes the resting content for a situation, and the pause content for a reach.
  using RestingContent = std::function<platform::AnyView(BlockDecision::Resting)>;
  using PauseContent = std::function<platform::AnyView(const Reach&)>;
  using Completion = std::function<void(std::optional<Reach>)>;

  // What the veils work with; all of it outlives them. Without a window system (no display)
  // nothing can be read or followed; without screens nothing can be placed on one.
  struct Ports {
    MainExecutor& executor;
    platform::Workspace& workspace;
    VeilPanelFactory& panels;
    platform::WindowSystem* windows = nullptr;
    const platform::Screens* screens = nullptr;
  };

  AppVeils(AppIdentity app, BlockDecision decision, VeilStyle style, RestingContent resting, PauseContent content,
           Ports ports);
  ~AppVeils();
  AppVeils(const AppVeils&) = delete;
  AppVeils& operator=(const AppVeils&) = delete;

  // Waits up to about 0.2 s for the application's windows (41 reads, 5 ms apart) and raises a
  // reach at time `at` over the frontmost one; meanwhile a provisional panel stands over the
  // first of the remembered `frames` (the window server's space), if any. The completion gets the
  // reach, or none when no window showed (the veils are then lifted). It may run before present
  // returns, and never runs when the veils are dropped first.
  void present(Date at, const std::vector<QuartzRect>& frames, Completion completion);  // present(frames:completion:)
  // Resting veils over the application's windows; nothing while a reach is up.
  void show();
  // A second look for what the window system's events may have missed under load: a panel over
  // each window of the application on screen that has none, and the observation started if it
  // could not start before (the application had no window yet). Nothing while a room stands.
  void coverNewWindows();
  // Floats the veils above everything and makes the reach panel or the room the key window.
  void bringForward();
  // Puts the veils back to the normal level, each directly above its own window. Panels that are
  // ordered out (the application hidden) stay out.
  void lower();
  // Orders every panel and the room out, remembering them for the next placement.
  void orderOutAll();
  // Removes every panel and the room, forgets the reach and ends observation; `animated` fades
  // each panel out over the style's liftDuration first.
  void lift(bool animated);  // lift(animated:)
  bool isShowingReach() const { return reach_.has_value(); }
  // The window panels' frames in the window server's space (the room is not included).
  std::vector<QuartzRect> frames() const;

  // The presentation a reach over `window` gets: without trust a room for noAccessibility; a
  // window that fills a screen (to within a point) a room for fullScreen; one below the minimum
  // size a room for smallWindow; otherwise a veil.
  Reach::Presentation presentation(const WindowInfo& window) const;  // presentation(for:)

  // The corner radius of a veil over the window: from the first toolbar's place and height when
  // it and the window's frame can be read (the constants 8, 16, 20, 26 and 46 follow the shapes
  // of windows with a title bar over a toolbar and of unified toolbars), else the style's
  // fallbackRadius.
  double windowCornerRadius(const AXWindow& window) const;

  const AppIdentity& app() const { return app_; }
  const std::optional<Reach>& reach() const { return reach_; }

 private:
  // One window panel. A provisional panel has no window number yet.
  struct Tracked {
    std::shared_ptr<VeilPanel> panel;
    std::optional<std::uint32_t> windowID;
    std::optional<AXWindow> element;
    bool isReach = false;
  };

  std::vector<WindowInfo> appWindows() const;
  // The window the reach panel covers, if one does.
  std::optional<std::uint32_t> reachWindow() const;
  void waitForWindows(Date at, int attempt, const std::shared_ptr<Completion>& completion);
  std::optional<Reach> raise(const std::vector<WindowInfo>& windows, Date at);
  void place(const std::vector<WindowInfo>& windows, std::optional<std::uint32_t> reachWindow);
  void showRoom(const Reach& reach, const WindowInfo& window);
  void setResting(VeilPanel& panel, BlockDecision::Resting situation);
  void orderOutWindowVeils();
  void makeKey(const std::shared_ptr<VeilPanel>& panel);
  std::shared_ptr<VeilPanel> makePanel(VeilPanel::Kind kind);
  bool isFrontmost() const;

  // Accessibility: observation of the application and matching of panels to its windows.
  void startObserving();
  // Places panels again when a window on screen has none.
  void coverUncovered();
  void followFrames();
  void handle(AXWindowObserver::Event event, const AXWindow& element);
  void follow(int key, const AXWindow& element);

  AppIdentity app_;
  std::optional<Reach> reach_;
  std::map<int, Tracked> panels_;
  std::shared_ptr<VeilPanel> room_;
  std::unique_ptr<AXWindowObserver> observer_;
  VeilStyle style_;
  RestingContent resting_;
  PauseContent content_;
  int nextKey_ = 0;
  BlockDecision decision_;
  Ports ports_;
  // The pending waits for windows, and the late key attempts of the current panels.
  std::vector<TimerHandle> waits_;
  std::vector<TimerHandle> keyAttempts_;
  // The next look at windows that were still moving, and how many looks were taken since they
  // last held still.
  TimerHandle settle_;
  int settleLooks_ = 0;
  // Lets the observer's handler see that the veils are gone.
  LifetimeToken alive_;
};

}  // namespace vossa::blocking
