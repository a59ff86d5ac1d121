// The real application started by the bus: the session's folders are set first, then the private
// X server, then the private bus, which hands its environment (and with it the service folder in
// $XDG_DATA_HOME) to what it starts.

#include <support/PrivateBus.h>
#include <support/PrivateDisplay.h>
#include <support/TempFolder.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

int main(int argc, char** argv) {
  // Listing the tests (ctest's discovery) needs neither.
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--gtest_list_tests") return vossa::testsupport::runTestsOnPrivateBus(argc, argv);
  static vossa::testsupport::TempFolder session;
  for (const char* folder : {"data", "config", "state", "run"}) std::filesystem::create_directories(session / folder);
  ::chmod((session / "run").c_str(), 0700);
  ::setenv("XDG_DATA_HOME", (session / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (session / "config").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (session / "state").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (session / "run").c_str(), 1);
  auto display = vossa::testsupport::startPrivateDisplay();
  if (!display) {
    std::fprintf(stderr, "no private display: %s\n", display.error().c_str());
    return 1;
  }
  return vossa::testsupport::runTestsOnPrivateBus(argc, argv);
}
