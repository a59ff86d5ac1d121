// Test driver of the reopen-as-user mode, so tests can run it as a process of its own:
//   open-as-user-driver [--launcher PATH] [--systemd yes|no] --open-as-user <arguments...>
// Exits with the mode's code when the mode returns.
#include <VossaHelperCore/OpenAsUser.h>

#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  vossa::helper::OpenAsUserOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--open-as-user") == 0) break;
    if (std::strcmp(argv[i], "--launcher") == 0 && i + 1 < argc) {
      options.systemdRun = argv[++i];
    } else if (std::strcmp(argv[i], "--systemd") == 0 && i + 1 < argc) {
      bool yes = std::strcmp(argv[++i], "yes") == 0;
      options.systemdIsInit = [yes] { return yes; };
    } else {
      return 2;
    }
  }
  if (i == argc) return 2;
  std::vector<std::string> args(argv + i + 1, argv + argc);
  return vossa::helper::runOpenAsUser(args, options);
}
