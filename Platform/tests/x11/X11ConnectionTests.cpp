// The X11 connection against the test process's private X server.

#include <support/RunUntil.h>

#include <Foundation/PollExecutor.h>
#include <Platform/X11Connection.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vossa::platform {
namespace {
namespace VOSSA_FILE {

// Sets a string property on the root window from a second client and waits for the server to
// have handled it.
void setRootProperty(xcb_atom_t property, const std::string& value) {
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_FALSE(xcb_connection_has_error(other));
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
  xcb_change_property(other, XCB_PROP_MODE_REPLACE, root, property, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(value.size()), value.data());
  std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
  xcb_disconnect(other);
}

// Events that xcb reads off the socket while it writes requests land in its queue and leave the
// socket quiet: the connection must still hand them on, or a change waits for the next event.
TEST(X11Connection, AnEventReadWhileWritingIsStillHandedOn) {
  PollExecutor loop;
  auto opened = X11Connection::open(loop);
  ASSERT_TRUE(opened) << opened.error();
  X11Connection& x = **opened;
  addEventMask(x, {x.root()}, XCB_EVENT_MASK_PROPERTY_CHANGE);
  // A round trip: the server has the event mask before the change below.
  const xcb_atom_t property = x.intern("VOSSA_TEST_WRITE_READ");
  x.startEvents();
  std::vector<xcb_atom_t> changed;
  auto connection = x.event.connect([&](const xcb_generic_event_t& e) {
    if ((e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
      changed.push_back(reinterpret_cast<const xcb_property_notify_event_t&>(e).atom);
  });
  // Let what starting the events posted run, so the loop is quiet before the change.
  testsupport::runUntil(loop, [] { return false; }, 0.2);
  changed.clear();

  setRootProperty(property, "changed");
  // The notification is on our socket now; a request written before the loop turns makes xcb
  // read it into its queue.
  pollfd readable{xcb_get_file_descriptor(x.raw()), POLLIN, 0};
  ASSERT_EQ(::poll(&readable, 1, 20000), 1);
  xcb_change_window_attributes(x.raw(), x.root(), XCB_CW_EVENT_MASK,
                               std::vector<std::uint32_t>{XCB_EVENT_MASK_PROPERTY_CHANGE}.data());
  ASSERT_TRUE(x.flush());

  EXPECT_TRUE(testsupport::runUntil(loop, [&] {
    return std::find(changed.begin(), changed.end(), property) != changed.end();
  }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::platform
