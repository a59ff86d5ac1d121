/*
 * Blocking helpers over a raw xcb connection. Two of them send a request and wait for its reply,
 * one takes the first screen's root from the setup data, and one posts a client message to the
 * root window. A request that fails gives the None value of its type.
 */
#include <Platform/X11Hints.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace vossa::platform::x11 {

xcb_atom_t internAtom(xcb_connection_t* c, std::string_view name) {
  // The 0 means the atom is created if no client has named it yet.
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

xcb_window_t firstRoot(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

void sendToWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                         std::initializer_list<std::uint32_t> data) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  // A format 32 message has room for five values: further ones are dropped, and those not given
  // stay zero.
  std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 5), message.data.data32);
  // Window managers select substructure redirect on the root, so this mask brings the message to
  // them. It stays in xcb's buffer until the connection is flushed.
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

}  // namespace vossa::platform::x11
