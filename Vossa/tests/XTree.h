#pragma once
// The windows of a private X display as the tests read them: selection owners, the process the
// server says owns a window (X-Resource), the window tree, and whether one process's window sits
// below another's (a tray's embedded icon).

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace apptest {

class XTree {
 public:
  XTree() : c_(xcb_connect(nullptr, nullptr)) { root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
  ~XTree() { xcb_disconnect(c_); }

  xcb_window_t selectionOwner(const char* name) {
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
    if (!atom) return XCB_WINDOW_NONE;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, atom->atom), nullptr);
    const xcb_window_t window = owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
    std::free(owner);
    std::free(atom);
    return window;
  }
  // The process the X server says owns the window (X-Resource), 0 when unknown.
  pid_t pidOf(xcb_window_t window) {
    xcb_res_client_id_spec_t wanted{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* reply =
        xcb_res_query_client_ids_reply(c_, xcb_res_query_client_ids(c_, 1, &wanted), nullptr);
    pid_t pid = 0;
    if (reply) {
      for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem; xcb_res_client_id_value_next(&it)) {
        const auto& [clientId, valueBytes] = *it.data;
        if ((clientId.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && valueBytes == sizeof(std::uint32_t))
          pid = static_cast<pid_t>(*xcb_res_client_id_value_value(it.data));
      }
      std::free(reply);
    }
    return pid;
  }
  std::vector<xcb_window_t> children(xcb_window_t window) {
    std::vector<xcb_window_t> out;
    if (auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr)) {
      const xcb_window_t* kids = xcb_query_tree_children(tree);
      out.assign(kids, kids + xcb_query_tree_children_length(tree));
      std::free(tree);
    }
    return out;
  }
  // A window of process `child` somewhere below a window of process `parent`.
  bool embeds(pid_t parent, pid_t child) { return embedded(parent, child) != XCB_WINDOW_NONE; }
  // That window; none when there is none.
  xcb_window_t embedded(pid_t parent, pid_t child) { return embedded(root_, false, parent, child); }

  xcb_window_t rootWindow() const { return root_; }
  bool isViewable(xcb_window_t window) {
    auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
  }

  // Whether the window manager leaves the window alone (a pop-up, a tooltip): such a window stays
  // straight below the root, where a managed window shows only until its frame takes it.
  bool overridesRedirect(xcb_window_t window) {
    auto* attributes = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr);
    const bool overrides = attributes && attributes->override_redirect;
    std::free(attributes);
    return overrides;
  }

  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
  }
  // A property of 32-bit items (windows, atoms, cardinals); empty when the window has none.
  std::vector<std::uint32_t> items(xcb_window_t window, const char* name) {
    std::vector<std::uint32_t> out;
    auto* reply =
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, atom(name), XCB_ATOM_ANY, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
      const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
      out.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
  }
  bool has(xcb_window_t window, const char* property, const char* value) {
    const auto list = items(window, property);
    return std::find(list.begin(), list.end(), atom(value)) != list.end();
  }
  // The window the window manager says is active, none when there is none.
  xcb_window_t active() {
    const auto list = items(root_, "_NET_ACTIVE_WINDOW");
    return list.empty() ? xcb_window_t{XCB_WINDOW_NONE} : list.front();
  }
  // The managed windows, bottom to top.
  std::vector<xcb_window_t> stacking() {
    const auto list = items(root_, "_NET_CLIENT_LIST_STACKING");
    return {list.begin(), list.end()};
  }
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };
  // Where the window's own area stands on the root window.
  Rect geometry(xcb_window_t window) {
    Rect rect;
    if (auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr)) {
      rect.width = g->width;
      rect.height = g->height;
      std::free(g);
    }
    if (auto* t = xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window, root_, 0, 0), nullptr)) {
      rect.x = t->dst_x;
      rect.y = t->dst_y;
      std::free(t);
    }
    return rect;
  }
  // The window with the window manager's decorations around it (_NET_FRAME_EXTENTS).
  Rect frame(xcb_window_t window) {
    Rect rect = geometry(window);
    const auto extents = items(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    if (extents.size() == 4) {
      rect.x -= static_cast<int>(extents[0]);
      rect.y -= static_cast<int>(extents[2]);
      rect.width += static_cast<int>(extents[0] + extents[1]);
      rect.height += static_cast<int>(extents[2] + extents[3]);
    }
    return rect;
  }

  // The first window of `owner` with the same frame above `window`, with nothing of another
  // application in between (docks such as the tray's panel aside): its veil. The owner's own other
  // windows may stand between: a veil over the front application stays above them.
  std::optional<xcb_window_t> veilOver(xcb_window_t window, pid_t owner) {
    const auto stack = stacking();
    auto it = std::find(stack.begin(), stack.end(), window);
    if (it == stack.end()) return std::nullopt;
    const auto around = frame(window);
    for (++it; it != stack.end(); ++it) {
      if (has(*it, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK")) continue;
      if (pidOf(*it) != owner) return std::nullopt;  // another application's window in between
      if (geometry(*it) == around) return *it;
    }
    return std::nullopt;
  }

 private:
  xcb_window_t embedded(xcb_window_t window, bool underParent, pid_t parent, pid_t child) {
    for (xcb_window_t kid : children(window)) {
      const pid_t owner = pidOf(kid);
      if (underParent && owner == child) return kid;
      if (xcb_window_t found = embedded(kid, underParent || owner == parent, parent, child); found != XCB_WINDOW_NONE)
        return found;
    }
    return XCB_WINDOW_NONE;
  }

  xcb_connection_t* c_;
  xcb_window_t root_;
};

}  // namespace apptest
