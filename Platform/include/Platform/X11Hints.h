#pragma once
// Requests to the window manager, written once for every X connection (the workspace's own and
// Qt's): the client messages of the window-manager hints (EWMH: _NET_ACTIVE_WINDOW,
// _NET_WM_STATE, _NET_WM_DESKTOP, _NET_RESTACK_WINDOW; ICCCM: WM_CHANGE_STATE) sent to the root
// window, as pagers and panels send them. xcb only; main thread of the connection's user.

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace vossa::platform::x11 {

// The source a request names: a pager's, which window managers honour without their rules
// against focus stealing.
constexpr std::uint32_t sourcePager = 2;
// The first word of a _NET_WM_STATE request.
constexpr std::uint32_t stateRemove = 0, stateAdd = 1;
// The _NET_WM_DESKTOP number that means every desktop.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
// The WM_CHANGE_STATE state that iconifies.
constexpr std::uint32_t iconicState = 3;

// The atom of `name` (a round trip); XCB_ATOM_NONE when the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* c, std::string_view name);

// The root window of the screen `window` is on; XCB_WINDOW_NONE when the window is gone.
xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window);

// The root window of the connection's first screen.
xcb_window_t firstRoot(xcb_connection_t* c);

// Sends the client message `type` about `window` with up to five 32-bit words to `root`, where the
// window manager takes it. Not flushed.
void sendToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                         std::initializer_list<std::uint32_t> data);

}  // namespace vossa::platform::x11
