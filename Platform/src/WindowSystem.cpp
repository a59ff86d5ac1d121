/*
 * Holds the process-wide window system, which is null until one is installed.
 */
#include <Platform/WindowSystem.h>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

std::shared_ptr<WindowSystem>& installed() {
  static std::shared_ptr<WindowSystem> system;
  return system;
}

}  // namespace VOSSA_FILE
}  // namespace

std::shared_ptr<WindowSystem> installedWindowSystem() { return VOSSA_FILE::installed(); }

std::shared_ptr<WindowSystem> installWindowSystem(std::shared_ptr<WindowSystem> system) {
  // The swap leaves the former system in the parameter, so the caller gets it back and can
  // reinstall it later.
  std::swap(VOSSA_FILE::installed(), system);
  return system;
}

}  // namespace vossa::platform
