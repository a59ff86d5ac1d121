#include "WindowActivation.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

// Qt's own connection to the X server, when the application runs on one.
xcb_connection_t* qtConnection() {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return nullptr;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, std::string_view name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data());
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window) {
  auto cookie = xcb_get_geometry(c, window);
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(xcb_get_geometry_reply(c, cookie, nullptr),
                                                                       &std::free);
  return reply ? reply->root : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
}

void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::uint32_t d0, std::uint32_t d1,
                std::uint32_t d2 = 0) {
  const xcb_window_t root = rootOf(c, window);
  if (root == XCB_WINDOW_NONE || type == XCB_ATOM_NONE) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  message.data.data32[0] = d0;
  message.data.data32[1] = d1;
  message.data.data32[2] = d2;
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(c);
}

constexpr std::uint32_t kSourcePager = 2;
constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

}  // namespace VOSSA_FILE
}  // namespace

void activateAndRaise(QWidget* window) {
  if (!window) return;
  window = window->window();
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  if (!window->isVisible()) window->show();
  window->raise();
  window->activateWindow();
  if (auto* c = VOSSA_FILE::qtConnection()) {
    VOSSA_FILE::sendToRoot(c, static_cast<xcb_window_t>(window->winId()), VOSSA_FILE::atom(c, "_NET_ACTIVE_WINDOW"),
                           VOSSA_FILE::kSourcePager, XCB_CURRENT_TIME);
  }
}

void showOnAllDesktops(QWidget* window) {
  auto* c = VOSSA_FILE::qtConnection();
  if (!window || !c) return;
  window = window->window();
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t state = VOSSA_FILE::atom(c, "_NET_WM_STATE");
  const xcb_atom_t sticky = VOSSA_FILE::atom(c, "_NET_WM_STATE_STICKY");
  const xcb_atom_t desktop = VOSSA_FILE::atom(c, "_NET_WM_DESKTOP");
  if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) return;
  // Window managers differ in which of the two they follow: the sticky state, or the desktop
  // number that means every desktop.
  if (!window->isVisible()) {
    // Qt merges its own states into what the property holds when it maps the window.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &sticky);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &VOSSA_FILE::kAllDesktops);
    xcb_flush(c);
  } else {
    VOSSA_FILE::sendToRoot(c, id, state, VOSSA_FILE::kStateAdd, sticky);
    VOSSA_FILE::sendToRoot(c, id, desktop, VOSSA_FILE::kAllDesktops, VOSSA_FILE::kSourcePager);
  }
}

}  // namespace vossa::app
