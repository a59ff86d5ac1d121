#include <VossaBlocking/AXWindow.h>

#include <Platform/WindowSystem.h>

namespace vossa::blocking {

std::optional<platform::QuartzRect> AXWindow::frame() const {
  auto system = platform::installedWindowSystem();
  return system ? system->frame(element) : std::nullopt;
}

std::optional<std::string> AXWindow::subrole() const {
  auto system = platform::installedWindowSystem();
  return system ? system->subrole(element) : std::nullopt;
}

bool AXWindow::isStandard() const { return subrole() == "AXStandardWindow"; }

bool AXWindow::isMinimized() const {
  auto system = platform::installedWindowSystem();
  return system && system->isMinimized(element);
}

bool AXWindow::isFullScreen() const {
  auto system = platform::installedWindowSystem();
  return system && system->isFullScreen(element);
}

bool AXWindow::hasToolbar() const {
  auto system = platform::installedWindowSystem();
  return system && !system->toolbarFrames(element).empty();
}

std::optional<platform::QuartzRect> AXWindow::toolbarFrame() const {
  auto system = platform::installedWindowSystem();
  if (!system) return std::nullopt;
  auto toolbars = system->toolbarFrames(element);
  if (toolbars.empty()) return std::nullopt;
  return toolbars.front();
}

namespace AXApp {

std::vector<AXWindow> windows(std::int32_t pid) {
  std::vector<AXWindow> out;
  if (auto system = platform::installedWindowSystem())
    for (std::uint32_t w : system->windows(pid)) out.push_back({w});
  return out;
}

std::optional<AXWindow> focusedWindow(std::int32_t pid) {
  auto system = platform::installedWindowSystem();
  if (!system) return std::nullopt;
  if (auto w = system->focusedWindow(pid)) return AXWindow{*w};
  return std::nullopt;
}

}  // namespace AXApp

}  // namespace vossa::blocking
