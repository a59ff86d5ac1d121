#pragma once
// A fake window system and fake screens for one test, handed to what the test makes.

#include <Platform/FakeWindowSystem.h>
#include <Platform/Screens.h>

#include <memory>

namespace vossa::blocking::testing {

struct FakeDesktop {
  const std::shared_ptr<platform::FakeWindowSystem> windows = std::make_shared<platform::FakeWindowSystem>();
  const std::shared_ptr<platform::FakeScreens> screens = std::make_shared<platform::FakeScreens>();
};

}  // namespace vossa::blocking::testing
