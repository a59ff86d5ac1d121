#pragma once
// The window system of an X11 desktop whose window manager follows the EWMH conventions.
//
// The windows are the window manager's clients (_NET_CLIENT_LIST_STACKING, read top first); a
// window's process is the one the X server vouches for (windowPids). A window's frame is the
// client's rectangle in root coordinates grown by _NET_FRAME_EXTENTS, so it takes in the title
// bar and borders the window manager draws. The on-screen list keeps windows that are mapped,
// not iconic and on the current desktop (or on all); their layer is 20 for docks, 3 with
// _NET_WM_STATE_ABOVE, -1 with _NET_WM_STATE_BELOW and 0 otherwise; their alpha comes from
// _NET_WM_WINDOW_OPACITY. X shows no toolbars, so none is ever reported.
//
// Every request goes to the X server, which answers for the other application, so no read waits
// on an unresponsive program. Property values written by other clients are checked for type,
// format and length before use; a window that vanished during a read reads as absent.
//
// Notifications come from X events on the main thread: moves and resizes from ConfigureNotify on
// the client or its frame (compared with the last frame seen), destruction from DestroyNotify or
// the window leaving the client list, minimising and restoring from WM_STATE and
// _NET_WM_STATE_HIDDEN, focus from the root's active window. A new window is announced once it is
// on screen: the window manager lists it before it maps it, so the client's and its frame's map
// notifications count too, and a window mapped again after an unmap is announced again.

#include <Platform/WindowSystem.h>
#include <Platform/X11Connection.h>

#include <Foundation/Signal.h>

#include <vector>

namespace vossa::platform {

class X11WindowSystem final : public WindowSystem {
 public:
  // Starts reading the connection's events.
  explicit X11WindowSystem(X11Connection& x);
  ~X11WindowSystem() override;

  std::vector<WindowEntry> windowList() override;
  // True when a window manager following the conventions runs: the root's
  // _NET_SUPPORTING_WM_CHECK names a window that names itself in the same property.
  bool isTrusted() override;
  std::vector<std::uint32_t> windows(std::int32_t pid) override;
  // The process's active window, else its frontmost window that is not minimised.
  std::optional<std::uint32_t> focusedWindow(std::int32_t pid) override;
  std::optional<QuartzRect> frame(std::uint32_t window) override;
  // From _NET_WM_WINDOW_TYPE: "AXStandardWindow" for normal and untyped windows, "AXDialog",
  // "AXFloatingWindow" for utility windows, else "AXUnknown".
  std::optional<std::string> subrole(std::uint32_t window) override;
  bool isMinimized(std::uint32_t window) override;
  bool isFullScreen(std::uint32_t window) override;
  std::vector<std::optional<QuartzRect>> toolbarFrames(std::uint32_t) override { return {}; }
  // None for a process without a client window.
  std::unique_ptr<WindowObservation> observe(std::int32_t pid, NotificationHandler handler) override;

  // The root window's bounds: the display's size in the window server's space.
  std::optional<QuartzRect> displayBounds();

  // What one read learns of a client window.
  struct Client {
    bool exists = false;    // false when the window vanished or the read failed
    bool viewable = false;  // mapped, with every ancestor mapped
    std::optional<QuartzRect> frame;
    std::int32_t pid = 0;
    bool iconic = false, hidden = false, above = false, below = false, fullScreen = false;
    std::optional<xcb_atom_t> type;  // the first _NET_WM_WINDOW_TYPE
    std::optional<double> alpha;
    std::optional<std::uint32_t> desktop;

    bool minimized() const { return iconic || hidden; }
  };
  // Reads the windows, pipelined.
  std::vector<Client> readClients(const std::vector<xcb_window_t>& windows);

 private:
  class Observation;
  // Every client, front to back; also gives the current desktop when asked.
  std::vector<xcb_window_t> clientsTopFirst(std::optional<std::uint32_t>* currentDesktop = nullptr);
  void onEvent(const xcb_generic_event_t& event);

  X11Connection& x_;
  Connection eventConnection_;
  std::vector<Observation*> observations_;
};

}  // namespace vossa::platform
