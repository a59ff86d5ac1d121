#pragma once
// The application's blocking service on the desktop (VossaBlockingLive): veils are AppVeils with
// Qt panels over the given window system (X11WindowSystem; none without a display) and screens
// (QtScreens), the workspace reports the applications, browsers are scripted through the given
// host, and the fill starts as the Qt palette's window colour (the application replaces it and the
// blur).
//
// On X11 the veils' fallback corner radius is 0, since window frames there are square. In a
// Wayland session accessibility is never granted, so the first health of start() already reports
// it missing.

#include <VossaBlocking/LiveBlockingService.h>
#include <VossaBlocking/VeilPanel.h>

#include <Platform/Screens.h>
#include <Platform/ScriptHost.h>
#include <Platform/ServiceManager.h>
#include <Platform/WindowSystem.h>
#include <Platform/Workspace.h>

#include <memory>

namespace vossa::blocking {

// The Qt palette's window colour (the application's palette when a QApplication runs).
RGBA paletteWindowColour();

// What the service is made over; everything here must outlive the service.
struct QtBlockingDesktop {
  MainExecutor& executor;
  platform::Workspace& workspace;
  UserDefaults& defaults;
  platform::ServiceManager& services;
  VeilPanelFactory& panels;
  platform::WindowSystem* windows = nullptr;
  const platform::Screens* screens = nullptr;
  std::shared_ptr<platform::ScriptHost> scripts = nullptr;
};

std::unique_ptr<LiveBlockingService> makeQtLiveBlockingService(const QtBlockingDesktop& desktop);

}  // namespace vossa::blocking
