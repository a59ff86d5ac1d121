#pragma once
// What a view with a sidebar implements so that the View menu's Toggle Sidebar reaches it: the
// menu looks for the first widget of the active window, the window itself included, that
// implements it. Main thread only.

namespace vossa::features {

class SidebarToggling {
 public:
  virtual ~SidebarToggling() = default;
  // Shows the sidebar when it is hidden, hides it when it shows.
  virtual void toggleSidebar() = 0;
};

}  // namespace vossa::features
