#pragma once
// The opener of the running system: starts a second run of the helper program in its
// reopen-as-user mode ("--open-as-user"), which takes the user's identity and starts the
// application (OpenAsUser.h).
//
// The child gets an argument list (no shell), an empty environment, no file descriptor above 2,
// an empty signal mask and default signal actions. A detached thread waits for it, so it never
// stays behind as a zombie.

#include <VossaHelperCore/AppOpener.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vossa::helper {

class LiveOpener final : public AppOpener {
 public:
  // The absolute path of the helper program itself.
  std::string helperExecutable;

  explicit LiveOpener(std::string helperExecutable) : helperExecutable(std::move(helperExecutable)) {}

  // Does nothing when no file exists at appPath (symbolic links followed). A failed start is
  // logged as "Couldn't open Vossa: <reason>" and not retried here.
  void open(const std::string& appPath, std::uint32_t uid, bool afterQuit) override;

  // The child's argument list: helperExecutable, "--open-as-user", uid, appPath and, when
  // afterQuit is true, "--after-quit".
  std::vector<std::string> arguments(const std::string& appPath, std::uint32_t uid, bool afterQuit) const;
};

}  // namespace vossa::helper
