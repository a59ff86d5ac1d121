/*
 * Owns one connection to the X server and offers helpers that read window properties and pids over
 * it. open() connects, interns the atoms and probes the extensions; startEvents() then watches the
 * socket, and events go out through the event signal. Code that waits for replies calls
 * afterReplies() when done, since events may have been queued meanwhile. The first connection
 * error sets lost_, which stops reading for good. The helpers for many windows send all their
 * requests before they read the first reply, so the round trips overlap.
 */
#include <Platform/X11Connection.h>

#include <Platform/X11Hints.h>

#include <xcb/randr.h>
#include <xcb/res.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// Frees a block that xcb allocated with malloc when the scope ends. Null is allowed, and copying
// is barred so that nothing is freed twice.
template <typename T>
struct Freed {
  T* p;
  explicit Freed(T* pointer) : p(pointer) {}
  ~Freed() { std::free(p); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

}  // namespace VOSSA_FILE
}  // namespace

std::optional<std::vector<std::uint32_t>> X11Property::cardinals(xcb_atom_t expected) const {
  // Format 32 means four bytes per item: 12 bytes give 3 items, 10 bytes give no value. An empty
  // property of the right type gives an empty list instead.
  if (type != expected || format != 32 || bytes.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint32_t> items(bytes.size() / 4);
  // The source pointer may be null when there are no bytes, so the copy is skipped then.
  if (!items.empty()) std::memcpy(items.data(), bytes.data(), bytes.size());
  return items;
}

std::optional<std::string> X11Property::text(xcb_atom_t utf8String) const {
  if ((type != XCB_ATOM_STRING && type != utf8String) || format != 8) return std::nullopt;
  std::string s(bytes.begin(), bytes.end());
  while (!s.empty() && s.back() == '\0') s.pop_back();
  // Zeros at the end were cut above; one left inside means a list of strings, so "ab\0" reads as
  // "ab" but "a\0b" is refused.
  if (s.find('\0') != std::string::npos) return std::nullopt;
  return s;
}

// Splits at each zero byte and keeps empty strings: "a\0\0b\0" gives "a", "" and "b".
std::optional<std::vector<std::string>> X11Property::texts() const {
  if (type != XCB_ATOM_STRING || format != 8) return std::nullopt;
  std::vector<std::string> out;
  std::string current;
  for (std::uint8_t b : bytes) {
    if (b == 0) {
      out.push_back(std::move(current));
      // A moved-from string has no specified content, so it is emptied before reuse.
      current.clear();
    } else {
      current += static_cast<char>(b);
    }
  }
  // The last string may lack its closing zero.
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

X11Connection::X11Connection(MainExecutor& executor, xcb_connection_t* connection, xcb_window_t root)
    : executor_(executor), connection_(connection), root_(root) {}

X11Connection::~X11Connection() {
  // The watch ends before xcb closes the descriptor, or the executor would go on watching a closed
  // one.
  watch_.cancel();
  xcb_disconnect(connection_);
}

Expected<std::unique_ptr<X11Connection>, std::string> X11Connection::open(MainExecutor& executor,
                                                                          const std::string& display) {
  // A null name makes xcb take the display from the DISPLAY variable.
  xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  if (xcb_connection_has_error(c)) {
    // xcb_connect returns an object even on failure, and that one must be disconnected too.
    xcb_disconnect(c);
    return unexpected("cannot connect to the X display " + (display.empty() ? std::string("of DISPLAY") : display));
  }
  xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  // From here on x owns the connection, so an early return below also disconnects.
  std::unique_ptr<X11Connection> x(new X11Connection(executor, c, root));

  X11Atoms& a = x->atoms_;
  std::pair<xcb_atom_t*, const char*> names[] = {
      {&a.netClientList, "_NET_CLIENT_LIST"},
      {&a.netClientListStacking, "_NET_CLIENT_LIST_STACKING"},
      {&a.netActiveWindow, "_NET_ACTIVE_WINDOW"},
      {&a.netCurrentDesktop, "_NET_CURRENT_DESKTOP"},
      {&a.netWmPid, "_NET_WM_PID"},
      {&a.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
      {&a.netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
      {&a.netWmState, "_NET_WM_STATE"},
      {&a.netWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
      {&a.netWmStateHidden, "_NET_WM_STATE_HIDDEN"},
      {&a.wmState, "WM_STATE"},
      {&a.wmChangeState, "WM_CHANGE_STATE"},
      {&a.utf8String, "UTF8_STRING"},
      {&a.gtkApplicationID, "_GTK_APPLICATION_ID"},
      {&a.kdeDesktopFile, "_KDE_NET_WM_DESKTOP_FILE"},
      {&a.bamfDesktopFileHint, "BAMF_DESKTOP_FILE_HINT"},
      {&a.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
      {&a.netFrameExtents, "_NET_FRAME_EXTENTS"},
      {&a.netWmDesktop, "_NET_WM_DESKTOP"},
      {&a.netWmWindowOpacity, "_NET_WM_WINDOW_OPACITY"},
      {&a.netWmStateAbove, "_NET_WM_STATE_ABOVE"},
      {&a.netWmStateBelow, "_NET_WM_STATE_BELOW"},
      {&a.netWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
      {&a.netWmWindowTypeDock, "_NET_WM_WINDOW_TYPE_DOCK"},
      {&a.netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
      {&a.netWmWindowTypeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
  };
  std::vector<xcb_intern_atom_cookie_t> cookies;
  // The 0 asks the server to create a missing atom, so a name no other client has used yet still
  // gets a valid value.
  for (auto& [slot, name] : names) cookies.push_back(xcb_intern_atom(c, 0, std::strlen(name), name));
  auto resVersion = xcb_res_query_version(c, 1, 2);
  auto randrVersion = xcb_randr_query_version(c, 1, 2);
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    VOSSA_FILE::Freed reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
    if (!reply) return unexpected(std::string("the X server did not answer"));
    *names[i].first = reply->atom;
  }
  {
    VOSSA_FILE::Freed reply(xcb_res_query_version_reply(c, resVersion, nullptr));
    // Asking for client ids needs version 1.2 of the extension: 1.2 and 2.0 pass, 1.1 does not.
    x->hasRes_ = reply && (reply->server_major > 1 || (reply->server_major == 1 && reply->server_minor >= 2));
  }
  {
    VOSSA_FILE::Freed reply(xcb_randr_query_version_reply(c, randrVersion, nullptr));
    if (reply) {
      // This data belongs to xcb and must not be freed, so it gets no guard. RandR event codes
      // count up from first_event.
      const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
      if (ext && ext->present) x->randrEventBase_ = ext->first_event;
    }
  }
  return x;
}

xcb_atom_t X11Connection::intern(const std::string& name) {
  const xcb_atom_t atom = x11::internAtom(connection_, name);
  afterReplies();
  return atom;
}

void X11Connection::startEvents() {
  // A repeated call, or one after the connection is lost, does nothing.
  if (lost_ || watch_.isActive()) return;
  watch_ = executor_.watchReadable(xcb_get_file_descriptor(connection_), [this] { readEvents(); });
  // Events may already wait in xcb's queue (read while waiting for a reply).
  afterReplies();
}

// Posts one read of the queue, however many callers ask before it runs. Posting keeps event
// handlers from running inside the caller, which may be halfway through its own work. Before
// startEvents() only the check for a lost connection takes effect.
void X11Connection::afterReplies() {
  checkLost();
  if (lost_ || readPosted_ || !watch_.isActive()) return;
  readPosted_ = true;
  executor_.post(token_, [this] {
    // Cleared before reading, so a handler that waits for replies can post the next read.
    readPosted_ = false;
    readEvents();
  });
}

bool X11Connection::flush() {
  if (lost_) return false;
  // While writing, xcb also reads what the server sent meanwhile into its queue, which leaves the
  // socket quiet: those events are dispatched from a posted call, as after replies. (Left in the
  // queue, they would wait for the next event, and a change in between would go unseen.)
  xcb_flush(connection_);
  afterReplies();
  return !lost_;
}

void X11Connection::checkLost() {
  if (lost_ || !xcb_connection_has_error(connection_)) return;
  // Set before the signal goes out, so handlers that call back in find the connection lost and the
  // signal is sent once.
  lost_ = true;
  watch_.cancel();
  lost.emit();
}

void X11Connection::readEvents() {
  if (lost_) return;
  while (xcb_generic_event_t* e = xcb_poll_for_event(connection_)) {
    VOSSA_FILE::Freed guard(e);
    // Errors of requests whose replies nobody waited for (a window gone before a change reached
    // it) say nothing the next read would not show; they are dropped.
    if (e->response_type != 0) event.emit(*e);
    // A handler may itself have found the connection lost, through flush() for example.
    if (lost_) return;
  }
  // The poll returns null both for an empty queue and for a broken connection; this tells them
  // apart.
  checkLost();
}

// Only sends the request. The length counts units of four bytes, so 2 reads at most 8 bytes and a
// longer value is cut. Any type is accepted here; the X11Property readers check it.
xcb_get_property_cookie_t requestProperty(X11Connection& x, xcb_window_t window, xcb_atom_t property,
                                          std::uint32_t longLength) {
  return xcb_get_property(x.raw(), 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longLength);
}

// Waits for the reply but does not call afterReplies(); a caller that uses this directly has to do
// so after its last reply.
std::optional<X11Property> propertyReply(X11Connection& x, xcb_get_property_cookie_t cookie) {
  xcb_generic_error_t* error = nullptr;
  VOSSA_FILE::Freed reply(xcb_get_property_reply(x.raw(), cookie, &error));
  std::free(error);
  // A window that is gone gives no reply, and a property that is not set gives type None; both
  // read as no value.
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  X11Property p;
  p.type = reply->type;
  p.format = reply->format;
  auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.p));
  p.bytes.assign(data, data + xcb_get_property_value_length(reply.p));
  return p;
}

// The result has one entry per window in the same order, empty where the read failed.
std::vector<std::optional<X11Property>> readProperties(X11Connection& x, const std::vector<xcb_window_t>& windows,
                                                       xcb_atom_t property, std::uint32_t longLength) {
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(windows.size());
  for (xcb_window_t w : windows) cookies.push_back(requestProperty(x, w, property, longLength));
  std::vector<std::optional<X11Property>> out(windows.size());
  for (std::size_t i = 0; i < cookies.size(); ++i) out[i] = propertyReply(x, cookies[i]);
  x.afterReplies();
  return out;
}

// A missing property and one of the wrong type both give an empty list.
std::vector<xcb_window_t> windowIDs(const std::optional<X11Property>& property) {
  std::vector<xcb_window_t> out;
  if (!property) return out;
  if (auto items = property->cardinals(XCB_ATOM_WINDOW)) out.assign(items->begin(), items->end());
  return out;
}

// Returns one pid per window in the given order, 0 where none is known. The server's own answer
// comes first; the property that clients set themselves fills the gaps.
std::vector<std::int32_t> windowPids(X11Connection& x, const std::vector<xcb_window_t>& windows) {
  std::vector<std::int32_t> pids(windows.size(), 0);
  if (x.hasResourceExtension()) {
    std::vector<xcb_res_query_client_ids_cookie_t> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows) {
      xcb_res_client_id_spec_t wanted{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
      cookies.push_back(xcb_res_query_client_ids(x.raw(), 1, &wanted));
    }
    for (std::size_t i = 0; i < cookies.size(); ++i) {
      xcb_generic_error_t* error = nullptr;
      VOSSA_FILE::Freed reply(xcb_res_query_client_ids_reply(x.raw(), cookies[i], &error));
      std::free(error);
      if (!reply) continue;
      for (auto it = xcb_res_query_client_ids_ids_iterator(reply.p); it.rem; xcb_res_client_id_value_next(&it)) {
        const auto& [clientId, valueBytes] = *it.data;
        if (!(clientId.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID)) continue;
        if (valueBytes != sizeof(std::uint32_t)) continue;  // one pid
        std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
        // A larger number would turn negative in the cast, so the entry stays 0.
        if (pid > 0 && pid <= INT32_MAX) pids[i] = static_cast<std::int32_t>(pid);
      }
    }
    x.afterReplies();
  }
  std::vector<xcb_window_t> unvouched;
  for (std::size_t i = 0; i < windows.size(); ++i)
    if (pids[i] == 0) unvouched.push_back(windows[i]);
  if (unvouched.empty()) return pids;
  auto wmPids = readProperties(x, unvouched, x.atoms().netWmPid);
  std::size_t next = 0;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (pids[i] != 0) continue;
    // The replies cover only the windows still at 0, so they have their own index: with pids 10,
    // 0, 12, 0 the second window takes reply 0 and the fourth reply 1.
    const auto& property = wmPids[next++];
    if (!property) continue;
    auto items = property->cardinals(XCB_ATOM_CARDINAL);
    if (items && items->size() == 1 && (*items)[0] > 0 && (*items)[0] <= INT32_MAX)
      pids[i] = static_cast<std::int32_t>((*items)[0]);
  }
  return pids;
}

// Setting an event mask replaces the one this client had on the window, so the current mask is
// read and merged: 0b001 with 0b100 added becomes 0b101. Windows that are gone are skipped, as are
// those that already have all the bits.
void addEventMask(X11Connection& x, const std::vector<xcb_window_t>& windows, std::uint32_t mask) {
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  cookies.reserve(windows.size());
  for (xcb_window_t w : windows) cookies.push_back(xcb_get_window_attributes(x.raw(), w));
  for (std::size_t i = 0; i < cookies.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    VOSSA_FILE::Freed reply(xcb_get_window_attributes_reply(x.raw(), cookies[i], &error));
    std::free(error);
    if (!reply) continue;
    if ((reply->your_event_mask & mask) == mask) continue;
    const std::uint32_t wanted = reply->your_event_mask | mask;
    xcb_change_window_attributes(x.raw(), windows[i], XCB_CW_EVENT_MASK, &wanted);
  }
  x.afterReplies();
}

}  // namespace vossa::platform
