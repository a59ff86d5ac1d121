/*
 * Shares one QtScreens among the veil panels, the placeholder windows and the ports' own screens
 * entry, so all three work from the same object.
 */
#include "DemoDesktop.h"

#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>

#include <QCoreApplication>

namespace vossa::demo {

DemoDesktop::DemoDesktop() {
  auto screens = std::make_shared<blocking::QtScreens>();
  ports_ = appcore::SeededPorts{
      .panels = std::make_shared<blocking::QtVeilPanelFactory>([] { QCoreApplication::quit(); }, screens),
      .standIns = std::make_shared<blocking::QtStandInWindows>(screens),
      .screens = screens};
}

DemoDesktop::~DemoDesktop() = default;

}  // namespace vossa::demo
