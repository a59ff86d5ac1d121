#pragma once
// Port: opens the committed application as a user. The caller never learns the outcome.

#include <cstdint>
#include <string>

namespace vossa::helper {

class AppOpener {
 public:
  virtual ~AppOpener() = default;
  // Opens the bundle at appPath as the user uid; afterQuit marks the launch as a relaunch after
  // the application was quit.
  virtual void open(const std::string& appPath, std::uint32_t uid, bool afterQuit) = 0;
};

}  // namespace vossa::helper
