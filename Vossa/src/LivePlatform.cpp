#include "LivePlatform.h"

#include <Foundation/Bundle.h>
#include <Foundation/Logger.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/FakeInput.h>
#include <Platform/FakeWorkspace.h>
#include <Platform/Screens.h>
#include <Platform/WindowSystem.h>
#include <Platform/X11Input.h>
#include <Platform/X11WindowSystem.h>
#include <Platform/X11Workspace.h>
#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>

#include <VossaIdentity.h>

namespace vossa::app {

LivePlatform::LivePlatform(MainExecutor& executor, UserDefaults& defaults) : executor(executor), defaults(defaults) {
  executor.assertMainThread();
  if (auto connection = platform::X11Connection::open(executor)) {
    x11_ = std::move(*connection);
    previousWindowSystem_ = platform::installWindowSystem(std::make_shared<platform::X11WindowSystem>(*x11_));
    workspace_ = std::make_shared<platform::X11Workspace>(*x11_, executor, platform::ApplicationDirectory::current());
    input_ = std::make_unique<platform::X11Input>(*x11_);
  } else {
    static const Logger logger(std::string(identity::appBundleID), "Desktop");
    logger.error("No X display (%{public}s): applications are neither seen nor veiled, and no hot key is held",
                 connection.error());
    previousWindowSystem_ = platform::installWindowSystem(nullptr);
    workspace_ = std::make_shared<platform::FakeWorkspace>();
    input_ = std::make_unique<platform::FakeInput>();
  }
  previousScreens_ = platform::installScreens(std::make_shared<blocking::QtScreens>());
  session_ = platform::openSessionEvents(executor);
  services_ = platform::makeServiceManager(platform::ServiceSetup{.bundlePath = bundlePlacesOf(executablePath()).bundle},
                                           executor);
  panels_ = std::make_unique<blocking::QtVeilPanelFactory>([this] {
    if (quitRequested) quitRequested();
  });
  widgetCenter_ = std::make_shared<platform::BusWidgetCenter>(executor);
}

LivePlatform::~LivePlatform() {
  platform::installScreens(previousScreens_);
  platform::installWindowSystem(previousWindowSystem_);
}

}  // namespace vossa::app
