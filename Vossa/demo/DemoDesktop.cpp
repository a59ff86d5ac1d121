#include "DemoDesktop.h"

#include <Platform/ScriptHost.h>
#include <Platform/SimulatedBrowsers.h>
#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>

#include <QCoreApplication>

namespace vossa::demo {

DemoDesktop::DemoDesktop() {
  auto screens = std::make_shared<blocking::QtScreens>();
  previousScreens_ = platform::installScreens(screens);
  previousScriptHost_ = platform::installScriptHost(std::make_shared<platform::SimulatedBrowsers>());
  ports_ = appcore::SeededPorts{std::make_shared<blocking::QtVeilPanelFactory>([] { QCoreApplication::quit(); }),
                                std::make_shared<blocking::QtStandInWindows>(), std::move(screens)};
}

DemoDesktop::~DemoDesktop() {
  platform::installScriptHost(previousScriptHost_);
  platform::installScreens(previousScreens_);
}

}  // namespace vossa::demo
