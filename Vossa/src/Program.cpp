#include "Program.h"

#include "DesktopIntegration.h"
#include "LivePlatform.h"
#include "QuitRequests.h"
#include "SingleInstance.h"

#include <Foundation/Bundle.h>
#include <Foundation/InfoDictionary.h>
#include <Foundation/Logger.h>
#include <Platform/PowerState.h>
#include <Platform/QtExecutor.h>
#include <Platform/RuntimeFolder.h>
#include <Platform/StatusBarHost.h>
#include <VossaBreathing/LiveAudio.h>

#include <VossaIdentity.h>

#include <QApplication>
#include <QWindow>

#include <cstdio>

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

void writeDesktopEntry() {
  static const Logger logger(std::string(identity::appBundleID), "DesktopEntry");
  const std::string executable = executablePath();
  const auto icon =
      bundleIconFile(bundlePlacesOf(executable).bundle, InfoDictionary::main().string("CFBundleIconFile"));
  if (auto done = registerSchemeHandler(executable, icon, DesktopPlaces::current()); !done)
    logger.error("%{public}s", done.error());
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

  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication application(qtArgc, qtArgv);
  QApplication::setApplicationName(QString::fromUtf8(windowClass.data(), static_cast<int>(windowClass.size())));
  QGuiApplication::setDesktopFileName(
      QString::fromUtf8(identity::appBundleID.data(), static_cast<int>(identity::appBundleID.size())));
  QApplication::setQuitOnLastWindowClosed(false);

  platform::QtExecutor executor;
  // Breaths play on the sound server's engine and read its output route.
  breathing::LiveAudio::install();
  UserDefaults defaults(UserDefaults::defaultPath(), arguments);
  // The desktop's parts are opened when the first live environment is made, and kept for the run:
  // made before the delegate, they outlive whatever holds the environment.
  std::unique_ptr<LivePlatform> livePlatform;
  // The status item's tray and low power mode, made with the desktop's parts.
  platform::QtStatusBarHost statusBar;
  std::unique_ptr<platform::PowerState> powerState;
  AppDelegate delegate(executor, defaults);
  // After a wake the timers that slept run at once (Qt's timers do not count time asleep).
  Connection wake;
  delegate.hasVisibleWindows = VOSSA_FILE::anyWindowVisible;
  delegate.fireDueTimers = [&executor] { executor.fireDueTimers(); };
  delegate.makeEnvironment = [&](const LaunchOptions& options) {
    if (!livePlatform) {
      livePlatform = std::make_unique<LivePlatform>(executor, defaults);
      livePlatform->showOwnSettingsPane = [&delegate](const std::string& pane) { delegate.showSettingsPane(pane); };
      wake = livePlatform->session().didWake.connect([&delegate] { delegate.didWake(); });
      delegate.desktop = {&livePlatform->input(), &livePlatform->workspace(), &livePlatform->session()};
      powerState = platform::PowerState::open(executor);
      delegate.desktop.statusBar = &statusBar;
      delegate.desktop.power = powerState.get();
    }
    return options.makeEnvironment(*livePlatform);
  };
  delegate.singleInstance = instance.get();
  if (hooks.delegateMade) hooks.delegateMade(delegate, executor);
  // Quit requests, from the application's quit action and from signals, go through the delegate.
  QuitRequests quitRequests(delegate, executor);

  VOSSA_FILE::writeDesktopEntry();
  instance->serve(executor, [&delegate](std::vector<std::string> handed) { delegate.handOver(handed); });
  executor.post([&delegate, links = LaunchArguments::parse(arguments).links] { delegate.launchingFinished(links); });
  const int status = QApplication::exec();
  instance->giveUp();  // its watches end before the executor does
  return status;
}

}  // namespace vossa::app
