#pragma once
// Port: who sits at the console, and whether the committed application runs for a user.

#include <cstdint>
#include <optional>
#include <string>

namespace vossa::helper {

class SessionProbe {
 public:
  virtual ~SessionProbe() = default;
  // The user identifier of the user at the console; absent when nobody is logged in there.
  virtual std::optional<std::uint32_t> consoleUser() = 0;
  // True when the application of the bundle at appPath runs as the user uid.
  virtual bool isAppRunning(const std::string& appPath, std::uint32_t uid) = 0;
};

}  // namespace vossa::helper
