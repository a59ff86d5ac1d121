#include <Platform/Screens.h>

namespace vossa::platform {

namespace {

std::shared_ptr<Screens>& installed() {
  static std::shared_ptr<Screens> screens;
  return screens;
}

}  // namespace

std::shared_ptr<Screens> installedScreens() { return installed(); }

std::shared_ptr<Screens> installScreens(std::shared_ptr<Screens> screens) {
  std::swap(installed(), screens);
  return screens;
}

}  // namespace vossa::platform
