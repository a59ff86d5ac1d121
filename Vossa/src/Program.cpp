#include "Program.h"

#include "DesktopIntegration.h"
#include "IntentsBus.h"
#include "LivePlatform.h"
#include "MoveToApplications.h"
#include "QuitRequests.h"
#include "SingleInstance.h"
#include "WidgetHostLaunch.h"

#include <Foundation/Bundle.h>
#include <Foundation/InfoDictionary.h>
#include <Foundation/Logger.h>
#include <Platform/PowerState.h>
#include <Platform/QtExecutor.h>
#include <Platform/RuntimeFolder.h>
#include <Platform/StatusBarHost.h>
#include <VossaBreathing/LiveAudio.h>
#include <VossaDesign/Tween.h>

#include <VossaIdentity.h>

#include <QApplication>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

int refuse(const std::string& reason) {
  std::fprintf(stderr, "Vossa: %s\n", reason.c_str());
  return 1;
}

// A window the user can see: shown and not minimised.
bool anyWindowVisible() {
  for (QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible() && window->windowState() != Qt::WindowMinimized) return true;
  return false;
}

// The live run's desktop parts, made with its first environment, and the wake that follows them.
struct LiveRun {
  std::unique_ptr<LivePlatform> platform;
  Connection wake;
  // The status item's tray and low power mode, made with the desktop's parts.
  std::unique_ptr<platform::QtStatusBarHost> statusBar;
  std::unique_ptr<platform::PowerState> power;
};

void writeDesktopEntry() {
  static const Logger logger(std::string(identity::appBundleID), "DesktopEntry");
  const std::string executable = executablePath();
  const auto icon =
      bundleIconFile(bundlePlacesOf(executable).bundle, InfoDictionary::main().string("CFBundleIconFile"));
  if (auto done = registerSchemeHandler(executable, icon, DesktopPlaces::current()); !done)
    logger.error("%{public}s", done.error());
}

// The move offer at the end of the start-up, in the places and with the alerts the hooks give.
void offerMoveToApplications(AppDelegate& delegate, UserDefaults& defaults, const ProgramHooks& hooks) {
  MoveToApplications::Places places;
  std::unique_ptr<MoveAlerts> alerts;
  if (hooks.moveSetup) hooks.moveSetup(places, alerts);
  installMoveToApplications(delegate, defaults, std::move(places), std::move(alerts));
}

}  // namespace VOSSA_FILE
}  // namespace

int runApplication(int argc, char** argv, std::string_view infoJSON, const ProgramHooks& hooks) {
  if (auto info = InfoDictionary::parse(infoJSON)) InfoDictionary::setMain(std::move(*info));
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);

  auto folder = platform::runtimeFolder();
  if (!folder) return VOSSA_FILE::refuse(folder.error());
  auto settled = SingleInstance::settle(*folder, arguments);
  if (std::holds_alternative<SingleInstance::HandedOver>(settled)) return 0;
  if (auto* failed = std::get_if<SingleInstance::Failed>(&settled)) return VOSSA_FILE::refuse(failed->reason);
  auto instance = std::move(std::get<std::unique_ptr<SingleInstance>>(settled));

  // The intents on the session bus, made in the run's preparation and ended with its loop, while the
  // delegate they reach still exists.
  auto intentsOnBus = std::make_shared<std::unique_ptr<intentsbus::IntentsBusService>>();
  ProgramRun run;
  run.makeDefaults = [&arguments] { return UserDefaults(UserDefaults::defaultPath(), arguments); };
  run.prepare = [&](AppDelegate& delegate, MainExecutor& executor, UserDefaults& defaults) {
    // The desktop's parts are opened when the first live environment is made, and kept for the
    // run: kept by the entry, they outlive whatever holds the environment.
    auto live = std::make_shared<VOSSA_FILE::LiveRun>();
    delegate.makeEnvironment = [&delegate, &executor, &defaults, &state = *live](const LaunchOptions& options) {
      if (!state.platform) {
        state.platform = std::make_unique<LivePlatform>(executor, defaults);
        // Breaths play on the sound server's engine and read its output route.
        state.platform->audio = breathing::LiveAudio::soundServer();
        state.platform->showOwnSettingsPane = [&delegate](const std::string& pane) { delegate.showSettingsPane(pane); };
        // After a wake the timers that slept run at once (Qt's timers do not count time asleep).
        state.wake = state.platform->session().didWake.connect([&delegate] { delegate.didWake(); });
        delegate.desktop = {&state.platform->input(), &state.platform->workspace(), &state.platform->session()};
        state.statusBar = std::make_unique<platform::QtStatusBarHost>();
        state.power = platform::PowerState::open(executor);
        delegate.desktop.statusBar = state.statusBar.get();
        delegate.desktop.power = state.power.get();
      }
      return options.makeEnvironment(*state.platform);
    };
    delegate.singleInstance = instance.get();
    // The application's own step 22: the offer to move into an Applications folder.
    VOSSA_FILE::offerMoveToApplications(delegate, defaults, hooks);
    if (hooks.delegateMade) hooks.delegateMade(delegate, executor);

    VOSSA_FILE::writeDesktopEntry();
    // From now on under the name the bus starts the application by.
    *intentsOnBus = serveIntentsOnBus(executor, delegate);
    delegate.startWidgetHost = [&executor] { startWidgetHost(executor); };
    instance->serve(executor, [&delegate](std::vector<std::string> handed) { delegate.handOver(handed); });
    return std::static_pointer_cast<void>(live);
  };
  run.loopEnded = [&instance, intentsOnBus] {
    intentsOnBus->reset();
    instance->giveUp();  // its watches end before the executor does
  };
  run.links = LaunchArguments::parse(arguments).links;
  return runProgram(argv[0], run);
}

int runProgram(char* programName, const ProgramRun& run) {
  int qtArgc = 1;
  char* qtArgv[] = {programName, nullptr};
  QApplication application(qtArgc, qtArgv);
  QApplication::setApplicationName(QString::fromUtf8(windowClass.data(), static_cast<int>(windowClass.size())));
  QGuiApplication::setDesktopFileName(
      QString::fromUtf8(identity::appBundleID.data(), static_cast<int>(identity::appBundleID.size())));
  QApplication::setQuitOnLastWindowClosed(false);

  platform::QtExecutor executor;
  // The views' animations run on the same executor as everything else.
  design::setMotionExecutor(&executor);
  UserDefaults defaults = run.makeDefaults();
  // What the run keeps for its environment: made before the delegate, it outlives the model.
  std::shared_ptr<void> kept;
  AppDelegate delegate(executor, defaults);
  delegate.hasVisibleWindows = VOSSA_FILE::anyWindowVisible;
  delegate.fireDueTimers = [&executor] { executor.fireDueTimers(); };
  if (run.prepare) kept = run.prepare(delegate, executor, defaults);
  // Quit requests, from the application's quit action and from signals, go through the delegate.
  QuitRequests quitRequests(delegate, executor);

  executor.post([&delegate, links = run.links] { delegate.launchingFinished(links); });
  const int status = QApplication::exec();
  if (run.loopEnded) run.loopEnded();
  design::setMotionExecutor(nullptr);
  return status;
}

}  // namespace vossa::app
