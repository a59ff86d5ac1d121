/*
 * Keeps one process-wide Screens pointer in a function-local static; installing swaps in a new one
 * and hands back the previous one, null at first.
 */
#include <Platform/Screens.h>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

std::shared_ptr<Screens>& installed() {
  static std::shared_ptr<Screens> screens;
  return screens;
}

}  // namespace VOSSA_FILE
}  // namespace

std::shared_ptr<Screens> installedScreens() { return VOSSA_FILE::installed(); }

std::shared_ptr<Screens> installScreens(std::shared_ptr<Screens> screens) {
  std::swap(VOSSA_FILE::installed(), screens);
  return screens;
}

}  // namespace vossa::platform
