#pragma once
// Our own connection to the X server of DISPLAY, for the workspace: atoms interned once, events
// read on the main thread through the executor's watchReadable, and X errors turned into values.
//
// A request about a window that vanished meanwhile answers "absent" (no reply), never an error
// thrown or printed. When the server goes away, the connection stops watching and reports
// `lost` once; every later request answers absent.

#include <Foundation/Expected.h>
#include <Foundation/MainExecutor.h>
#include <Foundation/Signal.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::platform {

// The atoms the workspace uses, interned in one pipelined batch when the connection opens.
struct X11Atoms {
  xcb_atom_t netClientList = 0, netClientListStacking = 0, netActiveWindow = 0, netCurrentDesktop = 0,
             netWmPid = 0, netWmWindowType = 0, netWmWindowTypeNormal = 0, netWmState = 0,
             netWmStateSkipTaskbar = 0, netWmStateHidden = 0, wmState = 0, wmChangeState = 0, utf8String = 0,
             gtkApplicationID = 0, kdeDesktopFile = 0, bamfDesktopFileHint = 0;
  // Window geometry, layers and states (X11WindowSystem).
  xcb_atom_t netSupportingWmCheck = 0, netFrameExtents = 0, netWmDesktop = 0, netWmWindowOpacity = 0,
             netWmStateAbove = 0, netWmStateBelow = 0, netWmStateFullscreen = 0, netWmWindowTypeDock = 0,
             netWmWindowTypeDialog = 0, netWmWindowTypeUtility = 0;
};

// One property as read: its type, format (8, 16 or 32) and raw bytes.
struct X11Property {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 0;
  std::vector<std::uint8_t> bytes;

  // The 32-bit items, when the property is of `expected` type and format 32; none otherwise.
  std::optional<std::vector<std::uint32_t>> cardinals(xcb_atom_t expected) const;
  // The text, when the property is a string (STRING or UTF8_STRING) of format 8, without a
  // trailing NUL; none otherwise.
  std::optional<std::string> text(xcb_atom_t utf8String) const;
  // The NUL-separated strings of a format-8 string list (WM_CLASS).
  std::optional<std::vector<std::string>> texts() const;
};

class X11Connection {
 public:
  // Connects to `display` (DISPLAY when empty) and interns the atoms. Gives why it could not.
  static Expected<std::unique_ptr<X11Connection>, std::string> open(MainExecutor& executor,
                                                                    const std::string& display = "");
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* raw() const { return connection_; }
  xcb_window_t root() const { return root_; }
  const X11Atoms& atoms() const { return atoms_; }
  bool isLost() const { return lost_; }
  // Whether the server offers the X-Resource extension (1.2 or later: client pids).
  bool hasResourceExtension() const { return hasRes_; }
  // The first event code of RandR, or 0 when the server lacks it.
  std::uint8_t randrEventBase() const { return randrEventBase_; }

  // Interns one more atom (a round trip; use for rare ones).
  xcb_atom_t intern(const std::string& name);

  // Starts reading events: each is handed to `event` on the main thread.
  void startEvents();
  // Sends out buffered requests; false when the connection is lost.
  bool flush();
  // Notes a lost connection (after a failed reply): stops the watch and fires `lost` once.
  void checkLost();
  // After waiting for replies (or writing): xcb may have read events into its queue meanwhile,
  // which leaves the socket quiet, so they are dispatched from a posted call.
  void afterReplies();

  Signal<const xcb_generic_event_t&> event;
  Signal<> lost;

 private:
  X11Connection(MainExecutor& executor, xcb_connection_t* connection, xcb_window_t root);
  void readEvents();

  MainExecutor& executor_;
  xcb_connection_t* connection_;
  xcb_window_t root_;
  X11Atoms atoms_;
  bool hasRes_ = false;
  std::uint8_t randrEventBase_ = 0;
  bool lost_ = false;
  bool readPosted_ = false;
  WatchHandle watch_;
  LifetimeToken token_;
};

// Reads one property of many windows, pipelined: all requests first, then all replies. A window
// that vanished gives none in its place. `longLength` is in 32-bit units.
std::vector<std::optional<X11Property>> readProperties(X11Connection& x, const std::vector<xcb_window_t>& windows,
                                                       xcb_atom_t property, std::uint32_t longLength = 1024);

// The two halves of readProperties, for pipelining requests of several kinds in one round trip:
// send every request first, then take every reply.
xcb_get_property_cookie_t requestProperty(X11Connection& x, xcb_window_t window, xcb_atom_t property,
                                          std::uint32_t longLength = 1024);
std::optional<X11Property> propertyReply(X11Connection& x, xcb_get_property_cookie_t cookie);

// The window ids of a WINDOW-typed list property (_NET_CLIENT_LIST); empty when absent or of
// another form.
std::vector<xcb_window_t> windowIDs(const std::optional<X11Property>& property);

// The process of each window's owner, pipelined: the pid the X server vouches for (the X-Resource
// extension's client pid), else _NET_WM_PID, which any client may write; 0 when neither says.
std::vector<std::int32_t> windowPids(X11Connection& x, const std::vector<xcb_window_t>& windows);

// Adds `mask` to the events this connection selects on each window, keeping what it selected
// before (the workspace and the window system share one connection). Vanished windows are skipped.
void addEventMask(X11Connection& x, const std::vector<xcb_window_t>& windows, std::uint32_t mask);

}  // namespace vossa::platform
