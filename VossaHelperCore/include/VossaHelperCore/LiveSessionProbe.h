#pragma once
// The session probe of the running system: the console user from logind and the application's
// processes from /proc.

#include <VossaHelperCore/SessionProbe.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vossa::helper {

class LiveSessionProbe final : public SessionProbe {
 public:
  // The user of the active session of seat0 when that session is of class "user" and its user
  // is not root; absent otherwise (nobody logged in, a greeter at the console, no logind).
  std::optional<std::uint32_t> consoleUser() override;

  // True when a process whose effective user is uid runs the bundle's executable
  // (expectedExecutable) and is not stopped. Paths are compared as text; a process whose
  // executable was deleted after it started still counts. A stopped one (by a signal or a tracer)
  // does not, and is sent SIGCONT.
  bool isAppRunning(const std::string& appPath, std::uint32_t uid) override;

  // The decision of consoleUser on what logind reports about the active session of seat0.
  static std::optional<std::uint32_t> consoleUserFrom(std::string_view sessionClass, std::uint32_t uid);

  // The executable that a process of the bundle at appPath runs, and that the reopen mode starts:
  // <appPath>/Contents/MacOS/<executableName>.
  static std::string expectedExecutable(const std::string& appPath);
  // The name the bundle's information dictionary (Contents/Info.json) gives as
  // "CFBundleExecutable"; "Vossa" when there is no readable dictionary or it names no plain file
  // name (empty, ".", "..", a slash, not UTF-8).
  static std::string executableName(const std::string& appPath);
  static constexpr const char* fallbackExecutableName = "Vossa";
};

}  // namespace vossa::helper
