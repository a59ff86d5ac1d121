#pragma once
// A fake window system and fake screens, installed for one test and removed afterwards.

#include <Platform/FakeWindowSystem.h>
#include <Platform/Screens.h>

#include <memory>

namespace vossa::blocking::testing {

class InstalledFakes {
 public:
  InstalledFakes()
      : previousWindows_(platform::installWindowSystem(windows)), previousScreens_(platform::installScreens(screens)) {}
  ~InstalledFakes() {
    platform::installWindowSystem(previousWindows_);
    platform::installScreens(previousScreens_);
  }
  InstalledFakes(const InstalledFakes&) = delete;
  InstalledFakes& operator=(const InstalledFakes&) = delete;

  const std::shared_ptr<platform::FakeWindowSystem> windows = std::make_shared<platform::FakeWindowSystem>();
  const std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();

 private:
  std::shared_ptr<platform::WindowSystem> previousWindows_;
  std::shared_ptr<platform::Screens> previousScreens_;
};

}  // namespace vossa::blocking::testing
