#include <Platform/WindowSystem.h>

namespace vossa::platform {

namespace {

std::shared_ptr<WindowSystem>& installed() {
  static std::shared_ptr<WindowSystem> system;
  return system;
}

}  // namespace

std::shared_ptr<WindowSystem> installedWindowSystem() { return installed(); }

std::shared_ptr<WindowSystem> installWindowSystem(std::shared_ptr<WindowSystem> system) {
  std::swap(installed(), system);
  return system;
}

}  // namespace vossa::platform
