#pragma once
// The application's blocking service on the desktop (VossaBlockingLive): veils are AppVeils with
// Qt panels over the installed window system, the workspace reports the applications, and the
// fill starts as the Qt palette's window colour (the application replaces it and the blur).
//
// Before veils can be made the program installs the window system (X11WindowSystem) and the
// screens (QtScreens) that AppVeils reads. On X11 the veils' fallback corner radius is 0, since
// window frames there are square. In a Wayland session accessibility is never granted, so the
// first health of start() already reports it missing.

#include <VossaBlocking/LiveBlockingService.h>
#include <VossaBlocking/VeilPanel.h>

#include <Platform/ServiceManager.h>
#include <Platform/Workspace.h>

#include <memory>

namespace vossa::blocking {

// The Qt palette's window colour (the application's palette when a QApplication runs).
RGBA paletteWindowColour();

// Everything here must outlive the service.
std::unique_ptr<LiveBlockingService> makeQtLiveBlockingService(MainExecutor& executor, platform::Workspace& workspace,
                                                               UserDefaults& defaults,
                                                               platform::ServiceManager& services,
                                                               VeilPanelFactory& panels);

}  // namespace vossa::blocking
