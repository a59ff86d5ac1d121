/*
 * Assembles the blocking service for a Qt desktop from the ports the caller supplies. The service
 * and its veils factory get the same executor, workspace and windows, so both act on one desktop.
 */
#include <VossaBlocking/QtLiveBlocking.h>

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <unistd.h>

namespace vossa::blocking {

RGBA paletteWindowColour() {
  const QColor colour = QGuiApplication::palette().color(QPalette::Window);
  return RGBA{colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF()};
}

std::unique_ptr<LiveBlockingService> makeQtLiveBlockingService(const QtBlockingDesktop& desktop) {
  // Qt calls its X11 platform plugin "xcb"; the result only selects the fallback radius.
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  auto service = std::make_unique<LiveBlockingService>(LiveBlockingService::Ports{
      .executor = desktop.executor,
      .workspace = desktop.workspace,
      .defaults = desktop.defaults,
      .services = desktop.services,
      .veils = appVeilsFactory(AppVeils::Ports{.executor = desktop.executor,
                                               .workspace = desktop.workspace,
                                               .panels = desktop.panels,
                                               .windows = desktop.windows,
                                               .screens = desktop.screens}),
      .windows = desktop.windows,
      .scripts = desktop.scripts,
      .fallbackRadius = LiveBlockingService::fallbackRadius(x11),
      .ownPID = static_cast<std::int32_t>(::getpid()),
  });
  // A callback instead of a fixed colour: the palette is read when the fill is asked for, so a
  // palette change shows at the next call.
  service->veilFill = [] { return paletteWindowColour(); };
  service->veilBlurred = [] { return true; };
  return service;
}

}  // namespace vossa::blocking
