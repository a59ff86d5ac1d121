/*
 * Wraps one accessibility element of the window system and answers questions about it, and lists
 * or finds the windows of a process as such wrappers. Nothing is kept between calls, so each one
 * asks the system again. Without a window system, optionals and the list are empty and the
 * yes-or-no questions answer false.
 */
#include <VossaBlocking/AXWindow.h>

namespace vossa::blocking {

std::optional<platform::QuartzRect> AXWindow::frame() const { return system ? system->frame(element) : std::nullopt; }

std::optional<std::string> AXWindow::subrole() const { return system ? system->subrole(element) : std::nullopt; }

// An empty optional never equals the string, so a window whose subrole cannot be read is not
// standard.
bool AXWindow::isStandard() const { return subrole() == "AXStandardWindow"; }

bool AXWindow::isMinimized() const { return system && system->isMinimized(element); }

bool AXWindow::isFullScreen() const { return system && system->isFullScreen(element); }

bool AXWindow::hasToolbar() const { return system && !system->toolbarFrames(element).empty(); }

std::optional<platform::QuartzRect> AXWindow::toolbarFrame() const {
  if (!system) return std::nullopt;
  auto toolbars = system->toolbarFrames(element);
  if (toolbars.empty()) return std::nullopt;
  return toolbars.front();
}

namespace AXApp {

std::vector<AXWindow> windows(platform::WindowSystem* system, std::int32_t pid) {
  std::vector<AXWindow> out;
  if (system)
    for (std::uint32_t w : system->windows(pid)) out.push_back({w, system});
  return out;
}

std::optional<AXWindow> focusedWindow(platform::WindowSystem* system, std::int32_t pid) {
  if (!system) return std::nullopt;
  if (auto w = system->focusedWindow(pid)) return AXWindow{*w, system};
  return std::nullopt;
}

}  // namespace AXApp

}  // namespace vossa::blocking
