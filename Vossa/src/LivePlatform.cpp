#include "LivePlatform.h"

#include <Foundation/Bundle.h>
#include <Foundation/Files.h>
#include <Foundation/Logger.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/FakeInput.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/Screens.h>
#include <Platform/WindowSystem.h>
#include <Platform/X11Input.h>
#include <Platform/X11WindowSystem.h>
#include <Platform/X11Workspace.h>
#include <Platform/ScriptHost.h>
#include <VossaBlocking/ExtensionScriptHost.h>
#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>
#include <VossaFeatures/ExtensionPrompt.h>

#include <VossaIdentity.h>

#include <QCoreApplication>

#include <utility>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

const Logger& browsersLog() {
  static const Logger logger(std::string(identity::appBundleID), "Browsers");
  return logger;
}

// The extension's host, listening; none (logged) when the runtime folder or the socket fails. A
// browser asked about while its extension is not connected gets the extension prompt, over the
// window that asked, after the host has written the browser's host manifest.
std::shared_ptr<blocking::ExtensionScriptHost> startScriptHost(MainExecutor& executor, platform::Workspace& workspace) {
  auto options = blocking::ExtensionScriptHost::standardOptions();
  if (!options) {
    browsersLog().error("Browser scripting is off: %{public}s", options.error());
    return nullptr;
  }
  // The host takes its prompt when it is made, yet the prompt has to reach the host to watch its
  // connections. This shared, still empty slot breaks the circle: the port copies it now and it is
  // filled once the host exists. The slot is weak, so the host does not keep itself alive through
  // its own prompt.
  auto hostRef = std::make_shared<std::weak_ptr<blocking::ExtensionScriptHost>>();
  features::ExtensionPrompt::Ports ports;
  // The unpacked extension as the bundle carries it.
  ports.extensionFolder = joinPath(bundlePlacesOf(executablePath()).resources, "BrowserExtension");
  ports.open = [&workspace](const std::string& url) {
    if (!workspace.open(url)) browsersLog().error("The extension's folder wasn't opened: %{public}s", url);
  };
  ports.watchConnections = [hostRef](std::function<void(const std::string&)> slot) {
    // Null before the slot is filled or after the host is gone; the caller then gets an empty
    // connection.
    auto host = hostRef->lock();
    return host ? host->browserConnected.connect(std::move(slot)) : Connection();
  };
  auto host = std::make_shared<blocking::ExtensionScriptHost>(executor, workspace, std::move(*options),
                                                              features::extensionPrompt(std::move(ports)));
  *hostRef = host;
  if (auto started = host->start(); !started) {
    browsersLog().error("Browser scripting is off: %{public}s", started.error());
    return nullptr;
  }
  return host;
}

}  // namespace VOSSA_FILE
}  // namespace

LivePlatform::LivePlatform(MainExecutor& executor, UserDefaults& defaults) : executor(executor), defaults(defaults) {
  executor.assertMainThread();
  // showOwnSettingsPane is looked up at each link, since the program sets it only after this
  // constructor has run.
  settingsOpener_ = std::make_unique<platform::SettingsOpener>([this](const std::string& pane) {
    if (showOwnSettingsPane) showOwnSettingsPane(pane);
  });
  if (auto connection = platform::X11Connection::open(executor)) {
    x11_ = std::move(*connection);
    windowSystem_ = std::make_shared<platform::X11WindowSystem>(*x11_);
    auto workspace =
        std::make_shared<platform::X11Workspace>(*x11_, executor, platform::ApplicationDirectory::current());
    // The callback's plain pointer relies on the order of the members: the watcher is declared
    // after workspace_, so it is destroyed before the platform lets go of the workspace.
    applicationFolders_ = std::make_unique<platform::ApplicationFolderWatcher>(
        executor, platform::applicationFolders(),
        [x11Workspace = workspace.get()] { x11Workspace->setDirectory(platform::ApplicationDirectory::current()); });
    workspace_ = std::move(workspace);
    input_ = std::make_unique<platform::X11Input>(*x11_);
    // From here on the workspace sees no window change: say so, once.
    displayLost_ = x11_->lost.connect([] {
      static const Logger logger(std::string(identity::appBundleID), "Desktop");
      logger.error("The X display's connection is lost: applications are no longer seen nor veiled");
    });
  } else {
    static const Logger logger(std::string(identity::appBundleID), "Desktop");
    logger.error("No X display (%{public}s): applications are neither seen nor veiled, and no hot key is held",
                 connection.error());
    // workspace() and input() dereference their pointers without asking, so both need an object
    // here too. x11_ stays null, which is what hasDisplay() reads.
    workspace_ = std::make_shared<platform::FakeWorkspace>();
    input_ = std::make_unique<platform::FakeInput>();
  }
  scriptHost_ = VOSSA_FILE::startScriptHost(executor, *workspace_);
  screens_ = std::make_shared<blocking::QtScreens>();
  session_ = platform::openSessionEvents(executor);
  sessionFeed_ = std::make_unique<platform::WorkspaceSessionFeed>(*workspace_, *session_, input_.get());
  services_ = platform::makeServiceManager(
      platform::ServiceSetup{.bundlePath = bundlePlacesOf(executablePath()).bundle,
                             .openSettings = [this] { openSettings(platform::SystemSettingsPane::loginItems); }},
      executor);
  panels_ = std::make_unique<blocking::QtVeilPanelFactory>(
      [this] {
        // Read when the key is pressed, not now: the action is set just below and the program may
        // replace it later.
        if (quitRequested) quitRequested();
      },
      screens_);
  // The application's quit action, which the delegate's quit path answers.
  quitRequested = [] { QCoreApplication::quit(); };
  widgetCenter_ = std::make_shared<platform::BusWidgetCenter>(executor);
}

void LivePlatform::openSettings(platform::SystemSettingsPane topic) {
  executor.assertMainThread();
  settingsOpener_->open(topic);
}

LivePlatform::~LivePlatform() = default;

}  // namespace vossa::app
