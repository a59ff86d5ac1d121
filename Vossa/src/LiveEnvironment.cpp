// LaunchOptions::makeEnvironment(): the live services, made one after the other in a fixed order.

#include "LaunchOptions.h"
#include "LivePlatform.h"
#include "VeilAppearance.h"

#include <Foundation/Bundle.h>
#include <Foundation/Fatal.h>
#include <Foundation/InfoDictionary.h>
#include <Foundation/Logger.h>
#include <SharedState/WidgetSnapshot.h>
#include <VossaAppCore/AppEnvironment.h>
#include <VossaAppCore/Clocks.h>
#include <VossaAppCore/LiveBreathingFactory.h>
#include <VossaAppCore/LiveCalendarSource.h>
#include <VossaAppCore/LiveSystemSetup.h>
#include <VossaAppCore/SystemAppCatalog.h>
#include <VossaAppCore/SystemNotifier.h>
#include <VossaAppCore/WidgetPublishing.h>
#include <VossaAppCore/WidgetScheduler.h>
#include <VossaBlocking/AccessibilityPermission.h>
#include <VossaBlocking/ActivitySampler.h>
#include <VossaBlocking/AutomationConsent.h>
#include <VossaBlocking/QtLiveBlocking.h>
#include <VossaData/DatabaseStore.h>
#include <VossaData/InMemoryStore.h>
#include <VossaData/KeychainStore.h>

#include <VossaIdentity.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

namespace vossa::app {

namespace {
namespace VOSSA_FILE {

// The side of the artwork the application's icon is drawn at.
constexpr int artworkSide = 256;

// Both outcomes come back behind the same store interface, so the caller does not learn which one
// it got. With the memory store, what this run records is gone when the process ends.
std::shared_ptr<data::VossaStore> openStore() {
  auto opened = data::DatabaseStore::open(data::DatabaseStore::defaultURL());
  if (opened) return std::shared_ptr<data::VossaStore>(std::move(*opened));
  // The file is left exactly as it was (open never makes, empties or migrates over a file it
  // refused); the user is not troubled, but the reason is kept.
  static const Logger logger(std::string(identity::identifierPrefix), "Store");
  logger.error("The store could not be opened, so this run keeps its data in memory only: %{public}s",
               opened.error().description);
  return std::make_shared<data::InMemoryStore>();
}

// The application's icon from the bundle's resources; none when the bundle has none.
std::optional<QImage> applicationIcon() {
  const auto file = bundleIconFile(bundlePlacesOf(executablePath()).bundle,
                                   InfoDictionary::main().string("CFBundleIconFile"));
  if (!file) return std::nullopt;
  QImageReader reader(QString::fromStdString(*file));
  // The size has to be set before read(), so that the drawing is rendered at 256 by 256 and not
  // enlarged from a smaller picture afterwards. Icons in pixel formats keep the size they are
  // stored at.
  if (reader.format() == "svg") reader.setScaledSize(QSize(artworkSide, artworkSide));
  QImage image = reader.read();
  // read() reports a file it cannot decode with a null image; it is turned into no icon, so that
  // the caller does not receive an empty picture.
  if (image.isNull()) return std::nullopt;
  return image;
}

}  // namespace VOSSA_FILE
}  // namespace

appcore::AppEnvironment LaunchOptions::makeEnvironment(LivePlatform& platform) const {
  platform.executor.assertMainThread();
  // Checked before the first service is made, so a run without the application object stops here
  // and not halfway through, with the store already open.
  if (!QGuiApplication::instance()) fatal("The live environment needs the application object");
  MainExecutor& executor = platform.executor;
  const std::string bundleID = appcore::AppEnvironment::mainBundleID();

  // 1. Store.
  auto store = VOSSA_FILE::openStore();
  // 2. Blocking, its veils following the appearance each time they are made.
  std::shared_ptr<blocking::LiveBlockingService> blocking =
      blocking::makeQtLiveBlockingService({.executor = executor,
                                           .workspace = platform.workspace(),
                                           .defaults = platform.defaults,
                                           .services = *platform.services(),
                                           .panels = platform.panels(),
                                           .windows = platform.windowSystem(),
                                           .screens = platform.screens().get(),
                                           .scripts = platform.scriptHost()});
  blocking->veilFill = VeilAppearance::fill;
  blocking->veilBlurred = VeilAppearance::blurred;
  // 3. Clocks.
  auto clocks = std::make_shared<appcore::SystemClocks>();
  // 4. Keychain.
  auto secure = std::make_shared<data::KeychainStore>(bundleID + ".secure");
  // 5. Catalogue.
  auto catalog = std::make_shared<appcore::SystemAppCatalog>(platform.workspace(), executor);
  // 6. Breathing.
  auto breathing = std::make_shared<appcore::LiveBreathingFactory>(
      executor, appcore::LiveBreathingFactory::catalogueAnnouncement, VOSSA_FILE::applicationIcon(), platform.audio);
  // 7. Activity sampler.
  auto sampler = std::make_shared<blocking::ActivitySampler>(30.0, executor, platform.workspace(), platform.session(),
                                                             platform.input());
  // 8. System setup.
  appcore::LiveSystemSetup::Ports setupPorts;
  setupPorts.workspace = platform.sharedWorkspace();
  setupPorts.services = platform.services();
  // platform.defaults is a reference member, so this is the address of the program's own
  // UserDefaults object, which has to stay alive as long as the setup uses it.
  setupPorts.defaults = &platform.defaults;
  // The platform is captured by reference and the callback may run at any later time, so the
  // platform must still exist whenever a settings topic is opened.
  setupPorts.openSettings = [&platform](appcore::SystemSettingsPane topic) { platform.openSettings(topic); };
  // The window system is captured as a plain pointer, null without an X display, which does not
  // keep it alive. The permission is asked for at each call, not remembered from launch.
  setupPorts.accessibilityGranted = [windows = platform.windowSystem()] {
    return blocking::AccessibilityPermission::isGranted(windows);
  };
  // The capture shares ownership of the script host, which may be null. The bundleID parameter
  // hides the outer variable of that name: the status asked for is that of the identifier the
  // caller passes, not of this application.
  setupPorts.automationConsent = [scripts = platform.scriptHost()](const std::string& bundleID, bool prompt) {
    return blocking::AutomationConsent::status(scripts.get(), bundleID, prompt);
  };
  auto setup = std::make_shared<appcore::LiveSystemSetup>(bundleID, executor, std::move(setupPorts));
  // 9. Widgets.
  auto widgets = std::make_shared<appcore::AppGroupWidgetPublisher>(
      shared::WidgetSnapshot::file(), 5.0, std::make_shared<appcore::TaskWidgetScheduler>(executor),
      [center = platform.widgetCenter()] { appcore::AppGroupWidgetPublisher::reloadSystem(*center); });
  // 10. Calendar and locale.
  auto calendar = std::make_shared<appcore::LiveCalendarSource>(executor);
  // 11. Notifier.
  auto notifier = std::make_shared<appcore::SystemNotifier>(executor);
  // 12. The environment.
  return appcore::AppEnvironment{.clocks = std::move(clocks),
                                 .calendarSource = std::move(calendar),
                                 .store = std::move(store),
                                 .secure = std::move(secure),
                                 .blocking = std::move(blocking),
                                 .catalog = std::move(catalog),
                                 .notifier = std::move(notifier),
                                 .breathing = std::move(breathing),
                                 .audioRoute = platform.audio.route,
                                 .sampler = std::move(sampler),
                                 .ownBundleID = bundleID,
                                 .setup = std::move(setup),
                                 .widgets = std::move(widgets)};
}

}  // namespace vossa::app
