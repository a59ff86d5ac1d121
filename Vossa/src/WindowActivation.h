#pragma once
// Bringing a window of the application to the user, and keeping a panel on every desktop.
//
// On X11 a window manager applies focus-stealing rules to a plain activation request; the
// requests here name a pager as their source (as the workspace's activation does), which window
// managers honour. Elsewhere (offscreen, Wayland) Qt's own requests are all there is.
//
// Main thread only.

class QWidget;

namespace vossa::app {

// Shows the window when hidden, raises it and makes it the active (key) window; on X11 it also
// sends the _NET_ACTIVE_WINDOW request to the root window. A window being shown is activated once
// the window manager mapped it, unless another activation was asked for meanwhile: the last
// window asked for ends up active.
void activateAndRaise(QWidget* window);

// Marks a top-level window as shown on every desktop (_NET_WM_STATE_STICKY and the desktop number
// 0xFFFFFFFF on X11). Called before the window is shown, it writes both into the window's
// properties and asks the window manager again once it mapped the window; called on a shown
// window, it asks at once. Nothing where there is no X server.
void showOnAllDesktops(QWidget* window);

}  // namespace vossa::app
