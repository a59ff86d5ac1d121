#pragma once
// A running program's accessibility tree, read over AT-SPI as a screen reader reads it, so that a
// test finds a widget by its accessible name and role (and clicks the middle of its rectangle on
// the screen) instead of at a fixed point.
//
//   ASSERT_TRUE(e2e::enableAccessibility(session.runtime));  // before the program starts
//   ... start the program ...
//   auto begin = e2e::findWithin(60, pid, "Begin", "push button");
//   ASSERT_TRUE(begin) << e2e::dump(pid);
//   click(begin->centre());                                   // through XTEST, as a person's mouse
//
// enableAccessibility() turns the session's accessibility on the way a desktop's setting or a
// screen reader does: it sets org.a11y.Status.IsEnabled on the session bus, which starts the
// accessibility bus's launcher. Qt reads that switch when the program starts (and when the
// launcher appears), not while it runs, so the switch is set before the program starts.
//
// Each call connects to the accessibility bus afresh (the launcher gives its address), asks the
// registry for the applications, takes the one whose connection belongs to the process `pid` and
// walks its objects: their names, roles, states and rectangles in screen coordinates. Windows
// that Qt shows as pop-ups (the tray's popover, the app chooser) are no children of the
// application: a screen reader meets them through the events they send as they show or take the
// focus, and so does this reader, from enableAccessibility() on (a menu bar's menus hang below
// their items and need none).
//
// Blocking calls on the calling thread, each answered within a few seconds or given up. Main
// thread only: besides the pop-ups heard of, nothing is kept between calls. Uses the process's
// session bus (DBUS_SESSION_BUS_ADDRESS).

#include <support/RunUntil.h>

#include <systemd/sd-bus.h>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2e {

// A rectangle on the screen, in pixels from the screen's top left corner.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  std::pair<int, int> centre() const { return {x + width / 2, y + height / 2}; }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// One object of a program's accessibility tree.
struct Element {
  std::string name;          // what a screen reader reads for it
  std::string role;          // AT-SPI's role name, as the program gives it ("push button", "text", ...)
  std::string window;        // the name of the top-level window it stands in (its title)
  ScreenRect extents;        // where it is on the screen (empty for objects without a place)
  std::uint64_t states = 0;  // AT-SPI's state set, one bit per state
  int depth = 0;             // 0 for the top-level windows
  std::string bus, path;     // where it answers on the accessibility bus

  // AT-SPI's state numbers (AtspiStateType).
  enum State : int {
    active = 1,
    checked = 4,
    editable = 7,
    enabled = 8,
    focusable = 11,
    focused = 12,
    selected = 23,
    sensitive = 24,
    showing = 25,
    visible = 30,
    checkable = 41
  };
  bool has(State state) const { return (states >> state) & 1u; }
  bool isShowing() const { return has(showing) && has(visible); }
  bool isEnabled() const { return has(enabled) && has(sensitive); }
  std::pair<int, int> centre() const { return extents.centre(); }
};

namespace accessibility_detail {

struct BusUnref {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Bus = std::unique_ptr<sd_bus, BusUnref>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

// A busy program under the sanitizers may take its time to answer.
inline constexpr std::uint64_t callTimeoutMicroseconds = 10'000'000;

// The reply to a method call with arguments appended by `append`; none on an error or no answer.
inline Message call(sd_bus* bus, const std::string& destination, const std::string& path, const char* interface,
                    const char* member, const std::function<int(sd_bus_message*)>& append = {}) {
  sd_bus_message* raw = nullptr;
  if (sd_bus_message_new_method_call(bus, &raw, destination.c_str(), path.c_str(), interface, member) < 0) return {};
  Message request(raw);
  if (append && append(raw) < 0) return {};
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int r = sd_bus_call(bus, raw, callTimeoutMicroseconds, &error, &reply);
  sd_bus_error_free(&error);
  if (r < 0) return {};
  return Message(reply);
}

inline Bus sessionBus() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return {};
  return Bus(bus);
}

// The accessibility bus's address, as its launcher gives it on the session bus; "" when there is
// no launcher (asking does not start one).
inline std::string accessibilityBusAddress(sd_bus* session) {
  sd_bus_message* raw = nullptr;
  if (sd_bus_message_new_method_call(session, &raw, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress") < 0)
    return "";
  Message request(raw);
  sd_bus_message_set_auto_start(raw, 0);
  sd_bus_message* reply = nullptr;
  if (sd_bus_call(session, raw, callTimeoutMicroseconds, nullptr, &reply) < 0) return "";
  Message answer(reply);
  const char* address = nullptr;
  if (sd_bus_message_read(reply, "s", &address) < 0 || !address) return "";
  return address;
}

inline Bus accessibilityBus() {
  Bus session = sessionBus();
  if (!session) return {};
  const std::string address = accessibilityBusAddress(session.get());
  if (address.empty()) return {};
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return {};
  Bus owned(bus);
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0)
    return {};
  return owned;
}

struct Reference {
  std::string bus, path;
  friend auto operator<=>(const Reference&, const Reference&) = default;
};

// The (bus name, object path) pairs of an a(so) already entered or at the reply's start.
inline std::vector<Reference> readReferences(sd_bus_message* reply) {
  std::vector<Reference> out;
  if (sd_bus_message_enter_container(reply, 'a', "(so)") < 0) return out;
  const char* bus = nullptr;
  const char* path = nullptr;
  while (sd_bus_message_read(reply, "(so)", &bus, &path) > 0) out.push_back({bus, path});
  sd_bus_message_exit_container(reply);
  return out;
}

inline std::vector<Reference> children(sd_bus* a11y, const Reference& of) {
  Message reply = call(a11y, of.bus, of.path, "org.a11y.atspi.Accessible", "GetChildren");
  return reply ? readReferences(reply.get()) : std::vector<Reference>{};
}

inline std::string text(sd_bus* a11y, const Reference& of, const char* interface, const char* member) {
  Message reply = call(a11y, of.bus, of.path, interface, member);
  const char* value = nullptr;
  if (!reply || sd_bus_message_read(reply.get(), "s", &value) < 0 || !value) return "";
  return value;
}

inline std::string name(sd_bus* a11y, const Reference& of) {
  Message reply = call(a11y, of.bus, of.path, "org.freedesktop.DBus.Properties", "Get", [](sd_bus_message* m) {
    return sd_bus_message_append(m, "ss", "org.a11y.atspi.Accessible", "Name");
  });
  const char* value = nullptr;
  if (!reply || sd_bus_message_read(reply.get(), "v", "s", &value) < 0 || !value) return "";
  return value;
}

inline std::uint64_t states(sd_bus* a11y, const Reference& of) {
  Message reply = call(a11y, of.bus, of.path, "org.a11y.atspi.Accessible", "GetState");
  if (!reply || sd_bus_message_enter_container(reply.get(), 'a', "u") < 0) return 0;
  std::uint64_t out = 0;
  std::uint32_t word = 0;
  for (int shift = 0; shift < 64 && sd_bus_message_read(reply.get(), "u", &word) > 0; shift += 32)
    out |= std::uint64_t{word} << shift;
  return out;
}

// Where the object is on the screen (AT-SPI's coordinate type 0: the screen's).
inline ScreenRect extents(sd_bus* a11y, const Reference& of) {
  Message reply = call(a11y, of.bus, of.path, "org.a11y.atspi.Component", "GetExtents",
                       [](sd_bus_message* m) { return sd_bus_message_append(m, "u", 0u); });
  ScreenRect out;
  if (!reply || sd_bus_message_read(reply.get(), "(iiii)", &out.x, &out.y, &out.width, &out.height) < 0) return {};
  return out;
}

// The root object of the application whose accessibility connection belongs to `pid`.
inline std::optional<Reference> applicationOf(sd_bus* a11y, pid_t pid) {
  for (const Reference& app : children(a11y, {"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"})) {
    Message reply = call(a11y, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "GetConnectionUnixProcessID",
                         [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", app.bus.c_str()); });
    std::uint32_t owner = 0;
    if (reply && sd_bus_message_read(reply.get(), "u", &owner) >= 0 && owner == static_cast<std::uint32_t>(pid))
      return app;
  }
  return std::nullopt;
}

inline std::optional<Reference> parentOf(sd_bus* a11y, const Reference& of) {
  Message reply = call(a11y, of.bus, of.path, "org.freedesktop.DBus.Properties", "Get", [](sd_bus_message* m) {
    return sd_bus_message_append(m, "ss", "org.a11y.atspi.Accessible", "Parent");
  });
  const char* bus = nullptr;
  const char* path = nullptr;
  if (!reply || sd_bus_message_read(reply.get(), "v", "(so)", &bus, &path) < 0 || !bus || !path) return std::nullopt;
  return Reference{bus, path};
}

// The object `of` and everything below it in depth-first order, each followed by its children;
// with `showingOnly`, an object that does not show (a stacked page behind another, a closed
// window) is left out with everything below it.
inline void visit(sd_bus* a11y, const Reference& of, const std::string& window, int depth, bool showingOnly,
                  std::vector<Element>& out) {
  Element element;
  element.bus = of.bus;
  element.path = of.path;
  element.depth = depth;
  element.states = states(a11y, of);
  if (showingOnly && !element.isShowing()) return;
  element.name = name(a11y, of);
  element.role = text(a11y, of, "org.a11y.atspi.Accessible", "GetRoleName");
  element.extents = extents(a11y, of);
  element.window = depth == 0 ? element.name : window;
  out.push_back(element);
  const std::string within = element.window;
  for (const Reference& child : children(a11y, of)) visit(a11y, child, within, depth + 1, showingOnly, out);
}

// What this process hears on the accessibility bus once enableAccessibility() ran: the objects
// that took the focus or came to show. A pop-up window (the tray's popover, the app chooser) is no
// child of its application, so a screen reader meets it only through such events; the pop-ups
// they lead to are walked with the application's windows. Main thread only; lives as long as the
// process.
class PopUps {
 public:
  static PopUps& heard() {
    static PopUps popUps;
    return popUps;
  }

  // Registers with the registry for the events (so that programs send them) and listens; whether
  // it does. Programs started later learn of it when they join; running ones at once.
  bool listen() {
    if (bus_) return true;
    bus_ = accessibilityBus();
    if (!bus_) return false;
    for (const char* event : {"object:state-changed:focused", "object:state-changed:showing"})
      if (!call(bus_.get(), "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
                "RegisterEvent", [&](sd_bus_message* m) { return sd_bus_message_append(m, "s", event); })) {
        bus_.reset();
        return false;
      }
    const auto heard = [](sd_bus_message* m, void* self, sd_bus_error*) -> int {
      if (const char* sender = sd_bus_message_get_sender(m))
        static_cast<PopUps*>(self)->pending_.insert({sender, sd_bus_message_get_path(m)});
      return 0;
    };
    if (sd_bus_add_match(bus_.get(), nullptr,
                         "type='signal',interface='org.a11y.atspi.Event.Object',member='StateChanged'", heard,
                         this) < 0) {
      bus_.reset();
      return false;
    }
    return true;
  }

  // The pop-ups of the application `app`, whose windows are `windows`, that still exist.
  std::vector<Reference> of(sd_bus* a11y, const Reference& app, const std::vector<Reference>& windows) {
    if (!bus_) return {};
    while (sd_bus_process(bus_.get(), nullptr) > 0) {
    }
    const std::set<Reference> known(windows.begin(), windows.end());
    for (const Reference& object : std::exchange(pending_, {})) {
      if (object.bus != app.bus) {
        pending_.insert(object);  // another application's, for when it is asked about
        continue;
      }
      if (auto top = topOf(a11y, object, app); top && !known.contains(*top)) popUps_.insert(*top);
    }
    std::vector<Reference> out;
    for (auto it = popUps_.begin(); it != popUps_.end();) {
      if (it->bus != app.bus) {
        ++it;
      } else if (call(a11y, it->bus, it->path, "org.a11y.atspi.Accessible", "GetState")) {
        out.push_back(*it++);
      } else {
        it = popUps_.erase(it);  // gone with its window
      }
    }
    return out;
  }

 private:
  // The object just below the application's root that `object` stands in.
  std::optional<Reference> topOf(sd_bus* a11y, Reference object, const Reference& app) {
    std::vector<Reference> chain;
    std::optional<Reference> top;
    for (int depth = 0; depth < 64 && !top; ++depth) {
      if (auto cached = tops_.find(object); cached != tops_.end()) {
        top = cached->second;
        break;
      }
      chain.push_back(object);
      const auto parent = parentOf(a11y, object);
      if (!parent || parent->bus != app.bus) return std::nullopt;
      if (parent->path == app.path) top = object;
      object = *parent;
    }
    if (top)
      for (const Reference& link : chain) tops_[link] = *top;
    return top;
  }

  Bus bus_;
  std::set<Reference> pending_;
  std::set<Reference> popUps_;
  std::map<Reference, Reference> tops_;
};

}  // namespace accessibility_detail

// Turns the session's accessibility on as a desktop does (org.a11y.Status.IsEnabled = true on
// org.a11y.Bus, which starts the launcher), then waits until the accessibility bus and its
// registry answer. Whether they do. As a desktop session does, the session bus first gives the
// programs it starts the session's runtime folder `runtime` (where the launcher keeps its bus's
// socket) and settings kept in memory (the launcher records the switch in the desktop's settings,
// which a test leaves alone).
inline bool enableAccessibility(const std::string& runtime, double seconds = vossa::testsupport::patientSeconds) {
  namespace d = accessibility_detail;
  d::Bus session = d::sessionBus();
  if (!session) return false;
  const bool environment = d::call(session.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "UpdateActivationEnvironment", [&](sd_bus_message* m) {
                                     return sd_bus_message_append(m, "a{ss}", 2, "GSETTINGS_BACKEND", "memory",
                                                                  "XDG_RUNTIME_DIR", runtime.c_str());
                                   }) != nullptr;
  if (!environment) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const int set = sd_bus_set_property(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", "IsEnabled",
                                      &error, "b", 1);
  sd_bus_error_free(&error);
  if (set < 0) return false;
  return vossa::testsupport::eventually(
      [] {
        d::Bus a11y = d::accessibilityBus();
        return a11y &&
               d::call(a11y.get(), "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                       "org.a11y.atspi.Accessible", "GetChildren") != nullptr &&
               d::PopUps::heard().listen();
      },
      seconds, [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
}

// Every object of the program `pid`'s windows, each top-level window followed by what it holds
// (depth first), then its pop-ups heard of; with `showingOnly`, only what shows. None while the
// program has not joined the accessibility bus.
inline std::vector<Element> elements(pid_t pid, bool showingOnly = true) {
  namespace d = accessibility_detail;
  std::vector<Element> out;
  d::Bus a11y = d::accessibilityBus();
  if (!a11y) return out;
  const auto app = d::applicationOf(a11y.get(), pid);
  if (!app) return out;
  const std::vector<d::Reference> windows = d::children(a11y.get(), *app);
  for (const d::Reference& window : windows) d::visit(a11y.get(), window, "", 0, showingOnly, out);
  for (const d::Reference& popUp : d::PopUps::heard().of(a11y.get(), *app, windows))
    d::visit(a11y.get(), popUp, "", 0, showingOnly, out);
  return out;
}

// The first showing object of the program `pid` for which `matches` holds, in tree order.
inline std::optional<Element> findIf(pid_t pid, const std::function<bool(const Element&)>& matches) {
  for (Element& element : elements(pid))
    if (matches(element)) return std::move(element);
  return std::nullopt;
}

// Whether an object is named `name` (exactly), has the role `role` (any when empty) and stands in
// the window titled `window` (any when empty).
inline std::function<bool(const Element&)> named(std::string window, std::string name, std::string role = "") {
  return [window = std::move(window), name = std::move(name), role = std::move(role)](const Element& e) {
    return e.name == name && (role.empty() || e.role == role) && (window.empty() || e.window == window);
  };
}

// The first showing object of the program `pid` named `name` with the role `role` in the window
// titled `window` (see named()).
inline std::optional<Element> findIn(pid_t pid, const std::string& window, const std::string& name,
                                     const std::string& role = "") {
  return findIf(pid, named(window, name, role));
}

inline std::optional<Element> find(pid_t pid, const std::string& name, const std::string& role = "") {
  return findIn(pid, "", name, role);
}

// findIf(), findIn() and find() asked again until they find it or `seconds` have passed.
inline std::optional<Element> findIfWithin(double seconds, pid_t pid,
                                           const std::function<bool(const Element&)>& matches) {
  std::optional<Element> found;
  vossa::testsupport::eventually([&] { return (found = findIf(pid, matches)).has_value(); }, seconds,
                                 [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
  return found;
}

inline std::optional<Element> findInWithin(double seconds, pid_t pid, const std::string& window,
                                           const std::string& name, const std::string& role = "") {
  return findIfWithin(seconds, pid, named(window, name, role));
}

inline std::optional<Element> findWithin(double seconds, pid_t pid, const std::string& name,
                                         const std::string& role = "") {
  return findInWithin(seconds, pid, "", name, role);
}

// The program's tree as text, one object a line, indented by depth: role, "name", rectangle and
// the states a test looks at; for a failure's message.
inline std::string dump(pid_t pid, bool showingOnly = true) {
  const std::vector<Element> all = elements(pid, showingOnly);
  if (all.empty()) return "(no accessible objects of process " + std::to_string(pid) + ")\n";
  std::string out;
  for (const Element& e : all) {
    out += std::string(2 * e.depth, ' ') + e.role + " \"" + e.name + "\" " + std::to_string(e.extents.x) + "," +
           std::to_string(e.extents.y) + " " + std::to_string(e.extents.width) + "x" + std::to_string(e.extents.height);
    if (!e.isShowing()) out += " hidden";
    if (!e.isEnabled()) out += " disabled";
    if (e.has(Element::focused)) out += " focused";
    if (e.has(Element::checked)) out += " checked";
    if (e.has(Element::selected)) out += " selected";
    out += "\n";
  }
  return out;
}

}  // namespace e2e
