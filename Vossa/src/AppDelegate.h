#pragma once
// The application's delegate: made by the entry with the router and nothing else; when launching
// finishes (the first turn of the event loop) it reads the launch options and runs the start-up,
// which makes every other object of the application in a fixed order; from then on it keeps the
// shell in step with the model, routes the application's deep links, reopen requests and the
// arguments later launches hand over, and brings the timers and the model up to date after the
// machine wakes.
//
// The start-up writes one debug line per step (category "StartUp", "Step <n>: ..."), naming the
// steps it skips because their object does not exist in this build.
//
// Main thread only: every entry point asserts it. Callbacks the delegate hands out hold it and the
// model weakly and do nothing once they are gone. Names of the platform's delegate methods:
// applicationDidFinishLaunching: is launchingFinished(), application:openURLs: is openURLs(),
// applicationShouldHandleReopen:hasVisibleWindows: is shouldHandleReopen(), AppDelegate.open(_:)
// is open().

#include "HotKeyController.h"
#include "LaunchOptions.h"
#include "MainMenuController.h"
#include "NotificationTaps.h"
#include "PresenceController.h"
#include "SingleInstance.h"
#include "StatusItemController.h"
#include "Updates.h"
#include "WindowCoordinator.h"

#include <DomainModel/Breathing.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>
#include <Foundation/UserDefaults.h>
#include <Platform/Input.h>
#include <Platform/SessionEvents.h>
#include <Platform/Workspace.h>
#include <SharedState/VossaLink.h>
#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/WidgetFeed.h>
#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/Pause/TabPageController.h>
#include <VossaIntents/IntentServices.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace vossa::appcore {
class AppModel;
class WidgetFeed;
}  // namespace vossa::appcore

namespace vossa::app {

class AppDelegate {
 public:
  // The defaults are the run's user defaults: the launch options come from them, the update checks
  // and the windows' frames are kept in them. They must outlive the delegate.
  AppDelegate(MainExecutor& executor, UserDefaults& defaults);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  // Made with the delegate; the only object that exists before launching finishes.
  appcore::Router router;
  // This process's hold on being the primary (set by the entry): given up before a copy of the
  // application started from elsewhere is to take over, taken back when that copy did not start.
  SingleInstance* singleInstance = nullptr;

  // Makes the run's environment from the launch options when the start-up asks for it: the live
  // one in a normal run (set by the entry); tests and demonstration runs give their own.
  std::function<appcore::AppEnvironment(const LaunchOptions&)> makeEnvironment;
  // The launch options of this run, read when launching finishes in place of
  // LaunchOptions::atLaunch(defaults): a demonstration run's seed, moment and breath speed.
  // Unset in the application.
  std::function<LaunchOptions()> readLaunchOptions;
  // Replaces the start-up (runStartUp()) when set: the recording test build runs only this.
  std::function<void(AppDelegate&)> startUp;
  // The session a breathe link asks for, set by the intent services once they exist. Unset, the
  // link gets the style and length of the model's settings record, and without a model no session.
  std::function<std::optional<domain::SessionKey>(const shared::VossaLink::Breathe&)> breatheSession;
  // Whether any window of the application is visible (for reopen); unset, none is.
  std::function<bool()> hasVisibleWindows;
  // Runs at once the timers that fell due while the machine slept (the Qt executor's
  // fireDueTimers(), set by the entry); unset, a wake only runs a model pass.
  std::function<void()> fireDueTimers;
  // The desktop parts the shell's objects work through, set by whoever makes the environment: the
  // keyboard for the hot keys, the workspace and the login session for the power-off observer.
  // Each part left unset skips the step that needs it (runs without a desktop).
  struct Desktop {
    platform::Input* input = nullptr;
    platform::Workspace* workspace = nullptr;
    platform::SessionEvents* session = nullptr;
    // The status bar for the status item, and low power mode for its animation.
    platform::StatusBarHost* statusBar = nullptr;
    platform::PowerState* power = nullptr;
  };
  Desktop desktop;
  // Makes the window coordinator at step 8: the real one unless set otherwise. A maker that gives
  // none leaves the router's window requests with whoever set them (the start-up's tests).
  std::function<std::unique_ptr<WindowCoordinator>(appcore::AppModel&, appcore::Router&, UpdatesControl*,
                                                   UserDefaults&)>
      makeWindows;
  // The offer to move the bundle into an Applications folder, run at the end of every start-up
  // after the first run was completed; unset, there is no offer.
  std::function<void()> moveToApplicationsIfNeeded;
  // Starts the widget host once the widget feed runs (step 20); unset, none is started.
  std::function<void()> startWidgetHost;

  // Runs once: reads the launch options, runs the start-up, then opens `ownLinks` (the links this
  // process was started with) in order, then the hand-overs that came meanwhile.
  void launchingFinished(const std::vector<std::string>& ownLinks);
  bool hasFinishedLaunching() const { return launchOptions_.has_value(); }
  // Absent until launching finishes.
  const std::optional<LaunchOptions>& launchOptions() const { return launchOptions_; }

  // The start-up, in its fixed order (launchingFinished() runs it once). Needs `makeEnvironment`.
  void runStartUp();
  // Brings the shell in line with the model: the status item, the main menu, the hot keys and the
  // activation policy, in that order, each skipped while its object is absent. Installed as the
  // model's onRefresh and run once at the end of the start-up.
  void refresh();
  // The machine woke from sleep: the timers that fell due meanwhile run now, then one model pass.
  void didWake();
  // A settings link that opens in the application's own Settings window: the router shows that
  // window on the pane of the raw value ("general", "blocking", ...); an unknown name opens it on
  // no particular pane.
  void showSettingsPane(const std::string& pane);

  // Whether the start-up offers updates in this run: only when the environment is not seeded.
  // Absent until the start-up ran.
  std::optional<bool> updatesEnabled() const { return updatesEnabled_; }

  // Opens each URL, in the order given.
  void openURLs(const std::vector<std::string>& urls);
  // Routes one link.
  void open(const shared::VossaLink& link);
  // The main window when no window is visible; always true.
  bool shouldHandleReopen(bool visibleWindows);
  // Whether one of the application's own windows (main, settings, breathe, first run, shortcuts)
  // is visible: the window coordinator's answer once it is made, else `hasVisibleWindows`. The
  // veils over other applications' windows are not the application's windows.
  bool ownWindowVisible() const;

  // The arguments of a later launch, taken as the platform's events: its links are opened in
  // order; without links and without the relaunch flag it is a reopen; the relaunch flag alone
  // asks for nothing (the running application stays as it is).
  void handOver(const std::vector<std::string>& arguments);

  // ---- Quitting (applicationShouldTerminate: is handleTerminate()) ---------------------------
  // The start-up's model and widget feed (the quit path reads them too); absent until launching
  // finishes.
  std::shared_ptr<appcore::AppModel> model;
  std::shared_ptr<appcore::WidgetFeed> widgetFeed;
  // Where a tapped notification leads; made by the start-up with the model and the router.
  std::unique_ptr<NotificationTaps> notificationTaps;
  // The shell's other objects, made by the start-up in its order after the model (so they end
  // before it); absent before it ran, and each absent when its step was skipped.
  std::unique_ptr<features::TabPageController> tabPages;
  std::unique_ptr<Updates> updates;
  std::unique_ptr<WindowCoordinator> windows;
  std::unique_ptr<PresenceController> presence;
  std::unique_ptr<StatusItemController> statusItem;
  std::unique_ptr<HotKeyController> hotKeys;
  // The program's one confirmation interface: alerts over its windows (made with the shell).
  std::unique_ptr<features::AlertPresenter> alerts;
  // The menu bar (step 11); absent without a widget application.
  std::unique_ptr<MainMenuController> mainMenu;
  std::shared_ptr<IntentServices> intents;
  // Set when the workspace announces a power off (logind's PrepareForShutdown(true)); cleared
  // when logind calls that power off off again, so a later quit is asked of the model again.
  bool sessionEnding = false;

  enum class TerminateReply { now, cancel };
  // The answer to every quit request. Without a model: now. When the session ends (the power-off
  // announcement, or logind saying so for this quit): the model hears that the session ends, then
  // the quit path below, now. Otherwise the model's quit decision: allowed, the quit path and
  // now; refused, `refused` gets the refusal text (empty when the model gives none) and the
  // answer is cancel, with nothing else changed. The quit path: the windows stop refusing to close
  // (the first-run window closes as for any close), the model prepares to quit, then the widget
  // feed publishes that the application quit. The caller ends the event loop on now.
  TerminateReply handleTerminate(const std::function<void(const std::string& refusal)>& refused);
  // The same, with the refusal alert for a refusal.
  TerminateReply handleTerminate();
  // The refusal alert: the application's windows come forward, then a modal alert "Vossa keeps
  // running for now" with the refusal as its informative text and one "OK". A quit request
  // that comes while it is shown is answered cancel without a second alert.
  void showQuitRefusal(const std::string& text);
  // The start-up's power-off observer: the workspace's power-off signal sets `sessionEnding` (while
  // it holds, no window refuses a close); the session events' shutdownCancelled clears it, and they
  // are asked whether a quit comes from the session's end. Both must outlive the delegate.
  void observePowerOff(platform::Workspace& workspace, platform::SessionEvents& session);

 private:
  // readLaunchOptions' answer when set, else what the defaults and the command line say.
  LaunchOptions readLaunchOptionsNow() const;
  // The start-up's steps, in their order (each writes its own step line).
  void registerFonts();
  void noteLaunchOptions();
  appcore::AppEnvironment makeRunEnvironment();
  void matchPretendVeils(const appcore::AppEnvironment& env);
  void makeModel(appcore::AppEnvironment env);
  void makeTabPages();
  void makeUpdates();
  void makeShell();
  void wireRouterAndRefresh();
  void watchPowerOff();
  void watchBecomingActive();
  void checkKeepAlive();
  void startModel();
  void registerIntentServices();
  void startWidgetFeed();
  void showFirstRunOrOfferMove();
  MainExecutor& executor_;
  UserDefaults& defaults_;
  std::optional<LaunchOptions> launchOptions_;
  std::vector<std::vector<std::string>> earlyHandOvers_;
  // Made by the start-up, in its order; absent before it ran.
  std::optional<bool> updatesEnabled_;
  // The receiver of the application-state observer; the observer ends with it.
  std::unique_ptr<QObject> observers_;

  // Quitting.
  platform::SessionEvents* sessionEvents_ = nullptr;
  Connection powerOff_;
  Connection shutdownCancelled_;
  bool showingQuitRefusal_ = false;
  LifetimeToken alive_;
};

}  // namespace vossa::app
