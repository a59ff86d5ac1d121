#pragma once
// Where the known browsers of the Chromium family live on Linux: for each row of
// KnownBrowser::all() of that family, the executables its Linux packages (Debian's and the maker's
// own) install, which the browser's process runs (the commands on the path are scripts that start
// them), and its settings folder below the user's configuration folder ($XDG_CONFIG_HOME), the one
// that holds NativeMessagingHosts. A browser without a Linux build (Arc) has neither, so nothing
// on this system is ever taken for it.

#include <VossaBlocking/KnownBrowser.h>

#include <string>
#include <vector>

namespace vossa::blocking {

struct LinuxBrowser {
  std::vector<std::string> executables;
  std::string settingsFolder;  // empty: none
};

// The Linux places of a known browser (matched by bundle identifier, without regard to case);
// empty for a browser outside the Chromium family, one without a Linux build, or an unknown one.
const LinuxBrowser& linuxBrowser(const KnownBrowser& browser);

}  // namespace vossa::blocking
