/*
 * Draws widgets with rounded corners, maps a look to its rendering mode and primary colour, and
 * places a window at the desktop level under X11. Rounding has two forms: an effect attached to a
 * live widget and a one-off picture drawn off screen; both fill a rounded rectangle with the
 * widget's pixels. The X11 functions share Qt's own connection, and without one they do nothing or
 * answer false.
 */
#include <VossaWidgets/HostDrawing.h>

#include <VossaWidgetsUI/WidgetSize.h>

#include <Platform/X11Hints.h>

#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QPalette>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace vossa::widgets {

namespace {
namespace VOSSA_FILE {

// Null before the application object exists and on any platform plugin other than X11.
xcb_connection_t* x11() {
  auto* native = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return native ? native->connection() : nullptr;
}

// Paints its source through the rounded rectangle, with antialiased edges.
class RoundedCorners final : public QGraphicsEffect {
 public:
  using QGraphicsEffect::QGraphicsEffect;

 protected:
  void draw(QPainter* painter) override {
    QPoint offset;
    // NoPad keeps the pixmap to the source's own bounds, so the corners fall on the widget's
    // edges.
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    // The size in logical units: a pixmap 400 pixels wide at ratio 2 counts as 200, matching the
    // painter's coordinates.
    const QSizeF size = pixmap.deviceIndependentSize();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Moving the painter instead of the rectangle also moves the brush's origin, so the picture
    // lines up with the shape it fills.
    painter->translate(offset);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(pixmap));
    painter->drawRoundedRect(QRectF(QPointF(0, 0), size), WidgetSizes::cornerRadius, WidgetSizes::cornerRadius);
    painter->restore();
  }
};

}  // namespace VOSSA_FILE
}  // namespace

WidgetRenderingMode renderingMode(HostLook look) {
  switch (look) {
    case HostLook::mono: return WidgetRenderingMode::vibrant;
    case HostLook::clear: return WidgetRenderingMode::accented;
    case HostLook::automatic: break;
  }
  return WidgetRenderingMode::fullColor;
}

// Only the clear look takes the highlight colour. The palette is read at each call, so a colour
// kept by a caller does not follow a later palette change.
QColor primaryColor(HostLook look) {
  const QPalette palette = QGuiApplication::palette();
  return look == HostLook::clear ? palette.color(QPalette::Highlight) : palette.color(QPalette::WindowText);
}

// The widget takes ownership of the effect and deletes the one it had before.
void roundCorners(QWidget* widget) {
  if (widget) widget->setGraphicsEffect(new VOSSA_FILE::RoundedCorners(widget));
}

void pinToDesktop(QWidget& window) {
  xcb_connection_t* c = VOSSA_FILE::x11();
  if (!c) return;
  // winId() creates the native window if there is none yet, which lets the properties be set
  // before the first show.
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_atom_t state = platform::x11::internAtom(c, "_NET_WM_STATE");
  const xcb_atom_t desktop = platform::x11::internAtom(c, "_NET_WM_DESKTOP");
  const xcb_atom_t states[] = {platform::x11::internAtom(c, "_NET_WM_STATE_BELOW"),
                               platform::x11::internAtom(c, "_NET_WM_STATE_STICKY"),
                               platform::x11::internAtom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                               platform::x11::internAtom(c, "_NET_WM_STATE_SKIP_PAGER")};
  if (!window.isVisible()) {
    // Read by the window manager when it takes the window; Qt adds its own states to these.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 4, states);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &platform::x11::allDesktops);
  }
  // Asked again as a pager would once the window is managed: some window managers let go of the
  // property's states when they take a window.
  const xcb_window_t root = platform::x11::rootOf(c, id);
  if (root != XCB_WINDOW_NONE) {
    // One state message carries at most two states, so the four go out in two messages.
    platform::x11::sendToWindowManager(c, root, id, state,
                                       {platform::x11::stateAdd, states[0], states[1], platform::x11::sourcePager});
    platform::x11::sendToWindowManager(c, root, id, state,
                                       {platform::x11::stateAdd, states[2], states[3], platform::x11::sourcePager});
    platform::x11::sendToWindowManager(c, root, id, desktop, {platform::x11::allDesktops, platform::x11::sourcePager});
  }
  // xcb only buffers requests, so without the flush they could wait until something else writes to
  // the connection.
  xcb_flush(c);
}

// A compositing manager owns one selection for each screen, named with the screen number. A failed
// query counts as no manager.
bool compositingManagerRuns() {
  xcb_connection_t* c = VOSSA_FILE::x11();
  if (!c) return false;
  int screen = 0;
  if (const char* display = std::getenv("DISPLAY")) {
    const std::string name(display);
    // Only a dot after the last colon introduces a screen: ":0.1" gives 1 and asks for
    // "_NET_WM_CM_S1", while ":0" and "box.lan:0" stay at 0.
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > name.rfind(':')) screen = std::atoi(name.c_str() + dot + 1);
  }
  const xcb_atom_t selection = platform::x11::internAtom(c, "_NET_WM_CM_S" + std::to_string(screen));
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
  // xcb replies are allocated with malloc and belong to the caller; free accepts the null of a
  // failed query.
  std::free(reply);
  return owned;
}

// The image has size times ratio pixels, so 100 by 50 at 1.5 becomes 150 by 75, while painting
// stays in logical units through the device pixel ratio. The first image takes the square-cornered
// widget and the second receives it through the rounded shape.
QImage roundedPicture(QWidget& widget, double ratio) {
  const QSize size = widget.size();
  QImage drawn(size * ratio, QImage::Format_ARGB32_Premultiplied);
  drawn.setDevicePixelRatio(ratio);
  drawn.fill(Qt::transparent);
  // DrawChildren alone leaves out the widget's own background, so uncovered parts stay
  // transparent.
  widget.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
  QImage out(drawn.size(), QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(ratio);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QBrush brush(drawn);
  painter.setBrush(brush);
  painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), WidgetSizes::cornerRadius, WidgetSizes::cornerRadius);
  // Painting must end before the image it draws on is handed back.
  painter.end();
  return out;
}

}  // namespace vossa::widgets
