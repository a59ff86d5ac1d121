// VossaHelperInstaller: installs the helper daemon next to which it lies in the application
// bundle, or removes it. Run as root (scripts/install-helper, or the application's registration
// through pkexec).
//
//   VossaHelperInstaller [--root DIR] [--uninstall]
//
// --root places everything below DIR instead of "/" (for tests and packaging). Exits with 0 on
// success, 1 on failure (with a message), 64 for a bad command line and 77 when not run as root.

#include "src/HelperInstaller.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string installerFolder(const char* argv0) {
  char buffer[4096] = {};
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer));
  std::string self = n > 0 && static_cast<std::size_t>(n) < sizeof(buffer)
                         ? std::string(buffer, static_cast<std::size_t>(n))
                         : std::string(argv0 != nullptr ? argv0 : "");
  auto slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  vossa::helper::HelperInstaller::Options options;
  bool uninstall = false;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--uninstall") {
      uninstall = true;
    } else if (args[i] == "--root" && i + 1 < args.size() && !args[i + 1].empty() && args[i + 1].front() == '/') {
      options.root = std::string(args[++i]);
    } else {
      std::fprintf(stderr, "usage: VossaHelperInstaller [--root DIR] [--uninstall]\n");
      return 64;
    }
  }
  if (::getuid() != 0 || ::geteuid() != 0) {
    std::fprintf(stderr, "VossaHelperInstaller: must run as root\n");
    return 77;
  }
  vossa::helper::HelperInstaller installer(options);
  auto outcome = uninstall ? installer.uninstall() : installer.install(installerFolder(argv[0]) + "/VossaHelper");
  if (!outcome.ok) {
    std::fprintf(stderr, "VossaHelperInstaller: %s\n", outcome.error.c_str());
    return 1;
  }
  return 0;
}
