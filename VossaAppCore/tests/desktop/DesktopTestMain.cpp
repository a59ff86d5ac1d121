// The notifier against the desktop's own notification daemon (Debian's dunst), which the private
// bus starts on demand on the private X server.

#include <support/PrivateBus.h>
#include <support/PrivateDisplay.h>
#include <support/TempFolder.h>

#include <Foundation/Files.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
  // The daemon reads its settings from $XDG_CONFIG_HOME/dunst/dunstrc: notifications stay until
  // closed, so a slow run never sees one expire. Both this and DISPLAY must be in place before the
  // bus starts, as the bus hands its environment to what it starts.
  static vossa::testsupport::TempFolder config;
  std::filesystem::create_directories(config / "dunst");
  const char* rc =
      "[urgency_low]\ntimeout = 0\n[urgency_normal]\ntimeout = 0\n[urgency_critical]\ntimeout = 0\n";
  if (vossa::writeFileAtomically(config / "dunst/dunstrc", rc)) {
    std::fprintf(stderr, "cannot write the notification daemon's settings\n");
    return 1;
  }
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  auto display = vossa::testsupport::startPrivateDisplay();
  if (!display) {
    std::fprintf(stderr, "no private display: %s\n", display.error().c_str());
    return 1;
  }
  return vossa::testsupport::runTestsOnPrivateBus(argc, argv);
}
