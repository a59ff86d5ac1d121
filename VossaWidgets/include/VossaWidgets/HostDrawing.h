#pragma once
// How the widget host draws its windows on an X11 desktop: the rendering mode of a look, the
// rounded corners of a translucent window, the window-manager states that pin a window to the
// desktop, whether a compositing manager runs, and the picture of a widget with transparent
// corners (the host's --render mode). Main thread only.

#include <VossaWidgets/WidgetPlacements.h>

#include <VossaWidgetsUI/WidgetLook.h>

#include <QColor>
#include <QImage>

class QWidget;

namespace vossa::widgets {

// Automatic draws in full colour, Mono as the system's vibrant mode, Clear as its accented mode.
WidgetRenderingMode renderingMode(HostLook look);

// The primary colour of the tinted looks: the desktop's window text colour for mono, its
// highlight colour for clear (and the window text colour for automatic, which does not tint).
QColor primaryColor(HostLook look);

// Draws the widget and its children through a rounded rectangle of the widgets' corner radius,
// antialiased, leaving the corners transparent (on a translucent window).
void roundCorners(QWidget* widget);

// Asks the window manager to keep the top-level window below the others, on every workspace and
// out of the taskbar and the pager (before it is shown, and again once it is mapped). Nothing
// off X11.
void pinToDesktop(QWidget& window);

// Whether a compositing manager owns the _NET_WM_CM_S<n> selection of the default screen; false
// off X11.
bool compositingManagerRuns();

// The widget drawn at `ratio` device pixels per point into a transparent image whose corners
// are cut round, antialiased.
QImage roundedPicture(QWidget& widget, double ratio);

}  // namespace vossa::widgets
