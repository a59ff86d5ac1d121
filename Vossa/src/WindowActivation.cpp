#include "WindowActivation.h"

#include <Platform/X11Hints.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <initializer_list>
#include <utility>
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

// A request to the window manager about `window`, on the root of the window's screen; flushed.
void sendToRoot(xcb_connection_t* c, xcb_window_t window, xcb_atom_t type, std::initializer_list<std::uint32_t> data) {
  const xcb_window_t root = platform::x11::rootOf(c, window);
  if (root == XCB_WINDOW_NONE || type == XCB_ATOM_NONE) return;
  platform::x11::sendToWindowManager(c, root, window, type, data);
  xcb_flush(c);
}

// A window manager takes requests about a window only once it manages it; a request sent before
// is dropped. Requests about a window that is being shown therefore wait here: they are sent when
// the window is next mapped (enough where no window manager reparents it), and again once the
// window manager marks the window as managed by writing WM_STATE as NormalState. The second send
// matters when the window is shown again right after a hide: the window manager may map it while
// still letting go of the earlier mapping, and only its NormalState says it took the window anew.
// One request of each kind waits per window: a newer one replaces it.
class AfterMap final : public QAbstractNativeEventFilter {
 public:
  enum class Kind { activation, desktops };

  static AfterMap& shared(xcb_connection_t* c) {
    static AfterMap* filter = [c] {
      auto* made = new AfterMap(c);
      QCoreApplication::instance()->installNativeEventFilter(made);
      return made;
    }();
    return *filter;
  }

  void add(xcb_window_t window, Kind kind, std::function<void()> action) {
    waiting_[{window, kind}] = std::move(action);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || waiting_.empty()) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const auto responseType = event->response_type & 0x7F;
    if (responseType == XCB_MAP_NOTIFY) {
      run(reinterpret_cast<const xcb_map_notify_event_t*>(event)->window, false);
    } else if (responseType == XCB_PROPERTY_NOTIFY) {
      const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (change->atom == wmState_ && change->state == XCB_PROPERTY_NEW_VALUE && isNormal(change->window))
        run(change->window, true);
    }
    return false;
  }

 private:
  explicit AfterMap(xcb_connection_t* c) : c_(c), wmState_(platform::x11::internAtom(c, "WM_STATE")) {}

  using Key = std::pair<xcb_window_t, Kind>;

  bool isNormal(xcb_window_t window) const {
    if (waiting_.lower_bound({window, Kind::activation}) == waiting_.upper_bound({window, Kind::desktops}))
      return false;
    constexpr std::uint32_t normalState = 1;
    auto cookie = xcb_get_property(c_, 0, window, wmState_, wmState_, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c_, cookie, nullptr),
                                                                         &std::free);
    return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4 &&
           *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) == normalState;
  }

  // Runs what waits for the window; the last time (managed) it also stops waiting.
  void run(xcb_window_t window, bool managed) {
    auto first = waiting_.lower_bound({window, Kind::activation});
    auto last = waiting_.upper_bound({window, Kind::desktops});
    std::vector<std::function<void()>> due;
    for (auto it = first; it != last; ++it) due.push_back(it->second);
    if (managed) waiting_.erase(first, last);
    for (auto& action : due) action();
  }

  xcb_connection_t* c_;
  xcb_atom_t wmState_;
  std::map<Key, std::function<void()>> waiting_;
};

// The latest activation asked for: one that waited for its window's map gives way to any asked
// for after it, so the last window asked for is the one that ends up active.
std::uint64_t latestActivation = 0;


}  // namespace VOSSA_FILE
}  // namespace

void activateAndRaise(QWidget* window) {
  if (!window) return;
  window = window->window();
  const std::uint64_t activation = ++VOSSA_FILE::latestActivation;
  auto* c = VOSSA_FILE::qtConnection();
  auto activate = [window = QPointer<QWidget>(window), c, activation] {
    if (!window || activation != VOSSA_FILE::latestActivation) return;
    window->activateWindow();
    if (c != nullptr) {
      VOSSA_FILE::sendToRoot(c, static_cast<xcb_window_t>(window->winId()),
                             platform::x11::internAtom(c, "_NET_ACTIVE_WINDOW"),
                             {platform::x11::sourcePager, XCB_CURRENT_TIME});
    }
  };
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  // On X11 a window being shown is activated once it is mapped: Qt would otherwise put its own
  // activation off until then, where it could take the focus from a window activated meanwhile.
  const bool showing = !window->isVisible() && c != nullptr;
  if (showing) {
    VOSSA_FILE::AfterMap::shared(c).add(static_cast<xcb_window_t>(window->winId()),
                                        VOSSA_FILE::AfterMap::Kind::activation, activate);
  }
  if (!window->isVisible()) window->show();
  window->raise();
  if (!showing) activate();
}

void showOnAllDesktops(QWidget* window) {
  auto* c = VOSSA_FILE::qtConnection();
  if (!window || !c) return;
  window = window->window();
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t state = platform::x11::internAtom(c, "_NET_WM_STATE");
  const xcb_atom_t sticky = platform::x11::internAtom(c, "_NET_WM_STATE_STICKY");
  const xcb_atom_t desktop = platform::x11::internAtom(c, "_NET_WM_DESKTOP");
  if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) return;
  // Window managers differ in which of the two they follow: the sticky state, or the desktop
  // number that means every desktop.
  auto ask = [window = QPointer<QWidget>(window), c, id, state, sticky, desktop] {
    if (!window) return;
    VOSSA_FILE::sendToRoot(c, id, state, {platform::x11::stateAdd, sticky});
    VOSSA_FILE::sendToRoot(c, id, desktop, {platform::x11::allDesktops, platform::x11::sourcePager});
  };
  if (!window->isVisible()) {
    // Read by the window manager when it takes the window (Qt merges its own states into what the
    // property holds when it maps it); a window manager letting go of a hidden window may still
    // erase both, so they are asked for again once it mapped the window.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 1, &sticky);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &platform::x11::allDesktops);
    xcb_flush(c);
    VOSSA_FILE::AfterMap::shared(c).add(id, VOSSA_FILE::AfterMap::Kind::desktops, ask);
  } else {
    ask();
  }
}

}  // namespace vossa::app
