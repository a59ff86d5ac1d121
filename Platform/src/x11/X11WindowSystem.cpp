/*
 * Describes the windows that the window manager lists on the root window, and watches the windows
 * of single processes for changes. Queries read the client list first, then fetch attributes and
 * properties in batches, from which frames, layers and states are derived. An observation keeps a
 * picture of its process's windows. A relevant X event makes the observations it concerns read
 * their windows again, and the differences become notifications. The list of live observations is
 * shared by them and the event handler, and they refer back to the window system, so they must not
 * outlive it.
 */
#include <Platform/X11WindowSystem.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

// What ICCCM puts first in WM_STATE for a minimised window.
constexpr std::uint32_t kWmIconic = 3;
// The desktop number that EWMH gives a window shown on all desktops.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
// Frame extents beyond this are not a window manager's decoration but a bad value.
constexpr std::uint32_t kMaxExtent = 4096;

template <typename T>
struct Reply {
  T* p = nullptr;
  Reply() = default;
  explicit Reply(T* pointer) : p(pointer) {}
  // The source is left null, so only one of the two frees the reply.
  Reply(Reply&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  ~Reply() { std::free(p); }
  Reply& operator=(Reply&&) = delete;
  T* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

// Owns a reply and frees the error the same call may have given. The error is read through its
// address after the call, whatever order the arguments are evaluated in.
template <typename T>
Reply<T> take(T* reply, xcb_generic_error_t** error) {
  // The variable is also reset, so it can serve the next request without the same error being
  // freed twice.
  std::free(*error);
  *error = nullptr;
  return Reply<T>(reply);
}

// The single 32-bit item of a property of the expected type; none otherwise.
std::optional<std::uint32_t> single(const std::optional<X11Property>& p, xcb_atom_t type) {
  if (!p) return std::nullopt;
  auto items = p->cardinals(type);
  if (!items || items->size() != 1) return std::nullopt;
  return (*items)[0];
}

bool contains(const std::vector<std::uint32_t>& items, xcb_atom_t atom) {
  return std::find(items.begin(), items.end(), atom) != items.end();
}

}  // namespace VOSSA_FILE
}  // namespace

// ---- Reading ----

std::vector<X11WindowSystem::Client> X11WindowSystem::readClients(const std::vector<xcb_window_t>& windows) {
  // The result has one entry for each window asked for, in the same order, so callers can index
  // both lists alike. An entry whose window is gone, or that could not be read because the
  // connection is lost, keeps exists false.
  std::vector<Client> out(windows.size());
  X11Connection& x = x_;
  if (x.isLost() || windows.empty()) return out;
  xcb_connection_t* c = x.raw();
  const X11Atoms& a = x.atoms();

  // Every request first, then every reply: one round trip for the lot, however many windows.
  struct Cookies {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t origin;
    xcb_get_property_cookie_t extents, wmState, state, type, opacity, desktop;
  };
  std::vector<Cookies> cookies;
  cookies.reserve(windows.size());
  // The origin is translated to root coordinates because the geometry of a window inside a window
  // manager's frame is relative to that frame.
  for (xcb_window_t w : windows)
    cookies.push_back({xcb_get_window_attributes(c, w), xcb_get_geometry(c, w),
                       xcb_translate_coordinates(c, w, x.root(), 0, 0), requestProperty(x, w, a.netFrameExtents, 4),
                       requestProperty(x, w, a.wmState, 2), requestProperty(x, w, a.netWmState, 64),
                       requestProperty(x, w, a.netWmWindowType, 64), requestProperty(x, w, a.netWmWindowOpacity, 1),
                       requestProperty(x, w, a.netWmDesktop, 1)});
  struct Properties {
    std::optional<X11Property> extents, wmState, state, type, opacity, desktop;
  };
  std::vector<Properties> properties(windows.size());
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const Cookies& k = cookies[i];
    xcb_generic_error_t* error = nullptr;
    auto attrs = VOSSA_FILE::take(xcb_get_window_attributes_reply(c, k.attributes, &error), &error);
    auto geometry = VOSSA_FILE::take(xcb_get_geometry_reply(c, k.geometry, &error), &error);
    auto origin = VOSSA_FILE::take(xcb_translate_coordinates_reply(c, k.origin, &error), &error);
    // Fetched even when the window turns out to be gone, since replies that nobody collects would
    // stay in xcb's memory.
    properties[i] = {propertyReply(x, k.extents), propertyReply(x, k.wmState), propertyReply(x, k.state),
                     propertyReply(x, k.type),    propertyReply(x, k.opacity), propertyReply(x, k.desktop)};
    if (!attrs || !geometry || !origin) continue;
    Client& client = out[i];
    client.exists = true;
    client.viewable = attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    // The translated origin lies inside the border, while the frame includes it. An origin of 100,
    // 50 with border 2 and size 300 by 200 gives 98, 48 and 304 by 204.
    const double border = geometry->border_width;
    client.frame = QuartzRect{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                              geometry->height + 2 * border};
  }
  x.afterReplies();
  auto pids = windowPids(x, windows);

  for (std::size_t i = 0; i < windows.size(); ++i) {
    Client& client = out[i];
    if (!client.exists) continue;
    client.pid = pids[i];
    if (properties[i].extents)
      if (auto e = properties[i].extents->cardinals(XCB_ATOM_CARDINAL); e && e->size() == 4 &&
                                                           std::all_of(e->begin(), e->end(), [](std::uint32_t v) {
                                                             return v <= VOSSA_FILE::kMaxExtent;
                                                           })) {
        // The property lists left, right, top and bottom. Extents of 1, 1, 30 and 1 turn 98, 48
        // and 304 by 204 into 97, 18 and 306 by 235.
        const double left = (*e)[0], right = (*e)[1], top = (*e)[2], bottom = (*e)[3];
        // The frame was set together with exists, so it has a value here.
        QuartzRect& f = *client.frame;
        f = {f.x - left, f.y - top, f.width + left + right, f.height + top + bottom};
      }
    // This property uses its own name as its type, unlike the others, which are cardinals or
    // atoms.
    if (properties[i].wmState)
      if (auto s = properties[i].wmState->cardinals(a.wmState); s && !s->empty()) client.iconic = (*s)[0] == VOSSA_FILE::kWmIconic;
    if (properties[i].state)
      if (auto s = properties[i].state->cardinals(XCB_ATOM_ATOM)) {
        client.hidden = VOSSA_FILE::contains(*s, a.netWmStateHidden);
        client.above = VOSSA_FILE::contains(*s, a.netWmStateAbove);
        client.below = VOSSA_FILE::contains(*s, a.netWmStateBelow);
        client.fullScreen = VOSSA_FILE::contains(*s, a.netWmStateFullscreen);
      }
    // A window lists its types in order of preference, and only the first is kept.
    if (properties[i].type)
      if (auto t = properties[i].type->cardinals(XCB_ATOM_ATOM); t && !t->empty()) client.type = (*t)[0];
    // The full 32-bit range stands for opacity: 0xFFFFFFFF gives 1 and 0x7FFFFFFF about 0.5.
    if (auto opacity = VOSSA_FILE::single(properties[i].opacity, XCB_ATOM_CARDINAL)) client.alpha = double(*opacity) / 0xFFFFFFFFu;
    client.desktop = VOSSA_FILE::single(properties[i].desktop, XCB_ATOM_CARDINAL);
  }
  return out;
}

// Merges the two root lists without repeating a window. A stacking list of 1, 2, 3 and a client
// list of 3, 4, 1 give 3, 2, 1, 4: windows known only from the client list come last, as their
// height is unknown.
std::vector<xcb_window_t> X11WindowSystem::clientsTopFirst(std::optional<std::uint32_t>* currentDesktop) {
  if (x_.isLost()) return {};
  const X11Atoms& a = x_.atoms();
  const xcb_window_t root = x_.root();
  auto stackingCookie = requestProperty(x_, root, a.netClientListStacking, 65536);
  auto clientsCookie = requestProperty(x_, root, a.netClientList, 65536);
  auto desktopCookie = requestProperty(x_, root, a.netCurrentDesktop, 1);
  auto stacking = windowIDs(propertyReply(x_, stackingCookie));
  auto clients = windowIDs(propertyReply(x_, clientsCookie));
  auto desktop = propertyReply(x_, desktopCookie);
  x_.afterReplies();
  if (currentDesktop) *currentDesktop = VOSSA_FILE::single(desktop, XCB_ATOM_CARDINAL);
  // Bottom to top where the window manager gives it; the client list covers the rest.
  std::vector<xcb_window_t> windows(stacking.rbegin(), stacking.rend());
  std::set<xcb_window_t> seen(windows.begin(), windows.end());
  for (xcb_window_t w : clients)
    if (seen.insert(w).second) windows.push_back(w);
  return windows;
}

// Lists what is on screen now, topmost first: windows that are gone, unmapped, iconic or on
// another desktop are left out.
std::vector<WindowEntry> X11WindowSystem::windowList() {
  if (x_.isLost()) return {};
  const X11Atoms& a = x_.atoms();
  std::optional<std::uint32_t> current;
  auto windows = clientsTopFirst(&current);
  auto clients = readClients(windows);
  std::vector<WindowEntry> out;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const Client& client = clients[i];
    if (!client.exists || !client.viewable || client.iconic) continue;
    // Filters only when both desktops are known, so a window manager without desktops does not
    // lose its windows here.
    if (client.desktop && current && *client.desktop != VOSSA_FILE::kAllDesktops && *client.desktop != *current) continue;
    WindowEntry entry;
    entry.number = windows[i];
    if (client.pid > 0) entry.ownerPID = client.pid;
    entry.bounds = client.frame;
    // The type is tested before the states, so a dock that is also marked above gets 20 and not 3.
    // Likewise above wins over below.
    if (client.type == a.netWmWindowTypeDock)
      entry.layer = 20;
    else if (client.above)
      entry.layer = 3;
    else if (client.below)
      entry.layer = -1;
    else
      entry.layer = 0;
    entry.alpha = client.alpha;
    out.push_back(entry);
  }
  return out;
}

// Tells whether an EWMH window manager is running: the root must name a check window, and that
// window must name itself in the same property.
bool X11WindowSystem::isTrusted() {
  if (x_.isLost()) return false;
  const xcb_atom_t check = x_.atoms().netSupportingWmCheck;
  auto onRoot = VOSSA_FILE::single(readProperties(x_, {x_.root()}, check)[0], XCB_ATOM_WINDOW);
  if (!onRoot || *onRoot == XCB_WINDOW_NONE) return false;
  // A manager that exited leaves the root's property behind: its window is gone or names another.
  auto onChild = VOSSA_FILE::single(readProperties(x_, {*onRoot}, check)[0], XCB_ATOM_WINDOW);
  return onChild && *onChild == *onRoot;
}

// The process's windows, topmost first. Unlike windowList, this keeps minimised windows and those
// on other desktops, which observations need in order to notice a window being minimised.
std::vector<std::uint32_t> X11WindowSystem::windows(std::int32_t pid) {
  if (pid <= 0) return {};
  auto windows = clientsTopFirst();
  auto pids = windowPids(x_, windows);
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < windows.size(); ++i)
    if (pids[i] == pid) out.push_back(windows[i]);
  return out;
}

// Prefers the window that is active on the screen. If that belongs to another process, the topmost
// of this process's windows that is not minimised is taken, so a process in the background still
// gets an answer.
std::optional<std::uint32_t> X11WindowSystem::focusedWindow(std::int32_t pid) {
  auto own = windows(pid);
  if (own.empty()) return std::nullopt;
  auto active = VOSSA_FILE::single(readProperties(x_, {x_.root()}, x_.atoms().netActiveWindow)[0], XCB_ATOM_WINDOW);
  if (active && std::find(own.begin(), own.end(), *active) != own.end()) return *active;
  auto clients = readClients(own);
  for (std::size_t i = 0; i < own.size(); ++i)
    if (clients[i].exists && !clients[i].minimized()) return own[i];
  return std::nullopt;
}

std::optional<QuartzRect> X11WindowSystem::frame(std::uint32_t window) {
  // There is one entry even when the window is gone or the connection is lost, so index 0 is
  // valid.
  auto clients = readClients({window});
  return clients[0].exists ? clients[0].frame : std::nullopt;
}

// Translates the window type to the subrole names of macOS accessibility. A window that states no
// type counts as a standard one, and types without a counterpart become unknown.
std::optional<std::string> X11WindowSystem::subrole(std::uint32_t window) {
  auto clients = readClients({window});
  if (!clients[0].exists) return std::nullopt;
  const X11Atoms& a = x_.atoms();
  const auto& type = clients[0].type;
  if (!type || *type == a.netWmWindowTypeNormal) return std::string("AXStandardWindow");
  if (*type == a.netWmWindowTypeDialog) return std::string("AXDialog");
  if (*type == a.netWmWindowTypeUtility) return std::string("AXFloatingWindow");
  return std::string("AXUnknown");
}

// A window that is gone counts as not minimised.
bool X11WindowSystem::isMinimized(std::uint32_t window) {
  auto clients = readClients({window});
  return clients[0].exists && clients[0].minimized();
}

bool X11WindowSystem::isFullScreen(std::uint32_t window) {
  auto clients = readClients({window});
  return clients[0].exists && clients[0].fullScreen;
}

// The size of the root window, which spans the whole X screen: several monitors on it give one
// rectangle, not one each.
std::optional<QuartzRect> X11WindowSystem::displayBounds() {
  if (x_.isLost()) return std::nullopt;
  xcb_generic_error_t* error = nullptr;
  auto geometry = VOSSA_FILE::take(xcb_get_geometry_reply(x_.raw(), xcb_get_geometry(x_.raw(), x_.root()), &error), &error);
  x_.afterReplies();
  if (!geometry) return std::nullopt;
  return QuartzRect{0, 0, double(geometry->width), double(geometry->height)};
}

// ---- Observing ----

class X11WindowSystem::Observation final : public WindowObservation {
 public:
  Observation(X11WindowSystem& owner, std::int32_t pid, NotificationHandler handler)
      : owner_(owner), pid_(pid), handler_(std::move(handler)) {
    // The owner keeps a bare pointer, which the destructor takes out again. Presence in this list
    // is how onEvent knows that an observation is still alive.
    owner_.observations_.push_back(this);
  }
  ~Observation() override {
    auto& list = owner_.observations_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }

  // Registration only filters what refresh gives back. Changes nobody registered for still enter
  // the picture, so adding a notification later does not report past ones.
  void add(std::uint32_t element, const std::string& notification) override {
    registered_.insert({element, notification});
  }
  void remove(std::uint32_t element, const std::string& notification) override {
    registered_.erase({element, notification});
  }

  // Whether an event about `window` may change what this observation reports.
  bool concerns(xcb_window_t window) const {
    // The root's properties hold the client lists and the active window, which can matter to any
    // process.
    if (window == owner_.x_.root()) return true;
    // The frame counts as well: where a window manager puts windows into frames, moving or mapping
    // one may show only as an event on the frame.
    for (const auto& [w, seen] : windows_)
      if (w == window || seen.frameWindow == window) return true;
    return false;
  }

  // Reads the process's windows again and compares with what was seen before. Gives the
  // notifications that follow, in order; the first call only takes the picture. A window is
  // announced as created once it is on screen (mapped and not minimised): a window manager lists
  // a new window before it maps it, and one mapped late or mapped again is announced then.
  std::vector<std::pair<std::uint32_t, std::string>> refresh() {
    std::vector<std::pair<std::uint32_t, std::string>> out;
    auto windows = owner_.windows(pid_);
    // New windows are told to report their changes before they are read, so that a map between
    // the read and the request cannot go unheard.
    std::vector<xcb_window_t> fresh;
    std::map<xcb_window_t, xcb_window_t> freshFrames;
    for (xcb_window_t w : windows)
      if (!windows_.count(w)) fresh.push_back(w);
    if (!fresh.empty()) {
      std::vector<xcb_window_t> frames;
      for (xcb_window_t w : fresh) {
        // The search costs at least one round trip, so it is done only for windows not seen
        // before.
        const xcb_window_t frame = topLevelOf(w);
        freshFrames[w] = frame;
        // Without a frame there is no second window to listen to.
        if (frame != XCB_WINDOW_NONE && frame != w) frames.push_back(frame);
      }
      addEventMask(owner_.x_, fresh, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
      addEventMask(owner_.x_, frames, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
      owner_.x_.flush();
    }
    auto clients = owner_.readClients(windows);
    std::map<xcb_window_t, Seen> now;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      const Client& client = clients[i];
      if (!client.exists) continue;
      Seen seen{client.frame, client.minimized(), client.viewable, false, XCB_WINDOW_NONE};
      const auto old = windows_.find(windows[i]);
      // The fallback finds an entry, because a window missing from the old picture was put into
      // freshFrames above.
      seen.frameWindow = old != windows_.end() ? old->second.frameWindow : freshFrames[windows[i]];
      // The first picture's windows on screen are the caller's to place.
      if (!started_) seen.announced = seen.viewable && !seen.minimized;
      now.emplace(windows[i], seen);
    }
    if (started_) {
      for (const auto& [w, seen] : windows_)
        if (!now.count(w)) out.emplace_back(w, ax::destroyed);
      // Collected apart so that created windows are reported before moves and other changes,
      // whatever the stacking order. The full order is destroyed, created, changes, then those of
      // the application.
      std::vector<std::pair<std::uint32_t, std::string>> changes;
      for (xcb_window_t w : windows) {
        auto found = now.find(w);
        if (found == now.end()) continue;
        Seen& seen = found->second;
        auto old = windows_.find(w);
        if (old == windows_.end()) {
          seen.announced = seen.viewable && !seen.minimized;
          if (seen.announced) out.emplace_back(w, ax::created);
          continue;
        }
        const Seen& before = old->second;
        seen.announced = before.announced;
        // Position and size are compared apart, so going from 0, 0 and 100 by 100 to 10, 0 and 120
        // by 100 reports moved and then resized.
        if (before.frame && seen.frame) {
          if (before.frame->x != seen.frame->x || before.frame->y != seen.frame->y) changes.emplace_back(w, ax::moved);
          if (before.frame->width != seen.frame->width || before.frame->height != seen.frame->height)
            changes.emplace_back(w, ax::resized);
        }
        if (!before.minimized && seen.minimized) changes.emplace_back(w, ax::miniaturized);
        if (before.minimized && !seen.minimized) {
          if (seen.viewable) {
            // Restored and back on screen.
            changes.emplace_back(w, ax::deminiaturized);
            // Keeps the check below from reporting the same window as created too.
            seen.announced = true;
          } else {
            // With the old value kept, the next refresh sees the same transition again, and the
            // notification goes out when the window is mapped.
            seen.minimized = true;  // restored but not mapped yet: reported once it is
          }
        }
        if (!seen.announced && seen.viewable && !seen.minimized) {
          out.emplace_back(w, ax::created);
          seen.announced = true;
        }
        // Unmapped without being minimised: announced again when it comes back on screen.
        if (before.viewable && !seen.viewable && !seen.minimized) seen.announced = false;
      }
      out.insert(out.end(), changes.begin(), changes.end());
    }
    // The application counts as hidden when it has windows and they are all minimised. The test
    // for empty is needed because all_of is true for an empty range.
    const bool hidden = !now.empty() && std::all_of(now.begin(), now.end(), [](const auto& e) {
      return e.second.minimized;
    });
    auto focused = owner_.focusedWindow(pid_);
    if (started_) {
      if (!hidden_ && hidden) out.emplace_back(applicationElement, ax::applicationHidden);
      // When the last minimised window is destroyed, hidden turns false too, but nothing has been
      // shown.
      if (hidden_ && !hidden && !now.empty()) out.emplace_back(applicationElement, ax::applicationShown);
      if (focused && focused != focused_) out.emplace_back(*focused, ax::focusedWindowChanged);
    }
    // The new picture is stored before anything is returned, so a handler that causes another
    // refresh does not get the same changes twice.
    windows_ = std::move(now);
    hidden_ = hidden;
    focused_ = focused;
    started_ = true;
    // Only what is registered reaches the handler.
    std::erase_if(out, [this](const auto& n) {
      const std::uint32_t element = isApplicationNotification(n.second) ? applicationElement : n.first;
      return !registered_.count({element, n.second});
    });
    return out;
  }

  X11WindowSystem& owner_;
  std::int32_t pid_;
  NotificationHandler handler_;

 private:
  // What is remembered of one window between two refreshes. Two of the flags hold what has been
  // reported, which can differ from the server's state.
  struct Seen {
    std::optional<QuartzRect> frame;
    bool minimized = false;  // as reported: a restored window counts as minimised until it is mapped
    bool viewable = false;
    bool announced = false;  // reported as created, or on screen in the first picture
    xcb_window_t frameWindow = XCB_WINDOW_NONE;
  };

  static bool isApplicationNotification(const std::string& name) {
    return name == ax::created || name == ax::focusedWindowChanged || name == ax::applicationHidden ||
           name == ax::applicationShown;
  }

  // The root's child that holds `window`: the window manager's frame, or the window itself.
  xcb_window_t topLevelOf(xcb_window_t window) {
    xcb_connection_t* c = owner_.x_.raw();
    xcb_window_t current = window;
    // Climbs one parent per round trip, and the limit bounds that cost. Reaching it gives none, as
    // does a window that disappears during the climb.
    for (int depth = 0; depth < 16; ++depth) {
      xcb_generic_error_t* error = nullptr;
      auto tree = VOSSA_FILE::take(xcb_query_tree_reply(c, xcb_query_tree(c, current), &error), &error);
      if (!tree) break;
      if (tree->parent == owner_.x_.root() || tree->parent == XCB_WINDOW_NONE) {
        owner_.x_.afterReplies();
        return current;
      }
      current = tree->parent;
    }
    owner_.x_.afterReplies();
    return XCB_WINDOW_NONE;
  }

  std::set<std::pair<std::uint32_t, std::string>> registered_;
  std::map<xcb_window_t, Seen> windows_;
  bool hidden_ = false;
  std::optional<std::uint32_t> focused_;
  bool started_ = false;
};

X11WindowSystem::X11WindowSystem(X11Connection& x) : x_(x) {
  // Client lists and the active window are properties of the root, so this mask is enough to hear
  // of windows coming, going and gaining focus.
  addEventMask(x_, {x_.root()}, XCB_EVENT_MASK_PROPERTY_CHANGE);
  x_.flush();
  eventConnection_ = x_.event.connect([this](const xcb_generic_event_t& e) { onEvent(e); });
  x_.startEvents();
}

X11WindowSystem::~X11WindowSystem() = default;

std::unique_ptr<WindowObservation> X11WindowSystem::observe(std::int32_t pid, NotificationHandler handler) {
  // A process that has no listed windows at this moment gets no observation, even if it opens one
  // later.
  if (x_.isLost() || windows(pid).empty()) return nullptr;
  auto observation = std::make_unique<Observation>(*this, pid, std::move(handler));
  // Besides taking the picture, this asks the windows already there to report their changes.
  // Without it, only events on the root would concern the observation.
  observation->refresh();
  return observation;
}

// Uses an event only as a trigger: it finds the window concerned, and the observations learn what
// changed by reading again. Several events for one change thus do not repeat a notification, since
// a later refresh finds no difference.
void X11WindowSystem::onEvent(const xcb_generic_event_t& event) {
  if (observations_.empty()) return;
  // Window managers send clients configure events of their own when only the frame moves. They
  // carry the top bit, which is cleared so that they count like the server's.
  const std::uint8_t type = event.response_type & 0x7F;
  xcb_window_t window = XCB_WINDOW_NONE;
  switch (type) {
    case XCB_CONFIGURE_NOTIFY:
      window = reinterpret_cast<const xcb_configure_notify_event_t&>(event).window;
      break;
    case XCB_DESTROY_NOTIFY:
      window = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
      break;
    // A client or its frame mapped or unmapped: a window coming on screen, or going.
    case XCB_MAP_NOTIFY:
      window = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
      break;
    case XCB_UNMAP_NOTIFY:
      window = reinterpret_cast<const xcb_unmap_notify_event_t&>(event).window;
      break;
    case XCB_PROPERTY_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      const X11Atoms& a = x_.atoms();
      // Other properties are passed over, since a changed title, for example, would otherwise cost
      // a full read of the process's windows.
      const bool relevant = e.window == x_.root()
                                ? (e.atom == a.netClientList || e.atom == a.netClientListStacking ||
                                   e.atom == a.netActiveWindow)
                                : (e.atom == a.wmState || e.atom == a.netWmState || e.atom == a.netFrameExtents);
      if (!relevant) return;
      window = e.window;
      break;
    }
    default:
      return;
  }
  // A handler may end observations (its own or others): go over a copy and skip the ones gone.
  const auto targets = observations_;
  for (Observation* o : targets) {
    if (std::find(observations_.begin(), observations_.end(), o) == observations_.end()) continue;
    if (!o->concerns(window)) continue;
    for (const auto& [element, name] : o->refresh()) {
      // The handler called last may have destroyed this observation. The list being walked is the
      // loop's own and survives that.
      if (std::find(observations_.begin(), observations_.end(), o) == observations_.end()) break;
      // Called through a copy, because a handler that ends its observation would otherwise destroy
      // itself while running.
      auto handler = o->handler_;
      handler(element, name);
    }
  }
}

}  // namespace vossa::platform
