#pragma once
// Debian's Chromium as the tests start it: our extension loaded unpacked, and nothing of its own
// first-run, network, sync or keyring business in the way.

#include <unistd.h>

#include <string>
#include <vector>

namespace vossa::testsupport {

inline const char* const chromiumProgram = "/usr/bin/chromium";

// The program and the arguments every browser test gives, without any extension: nothing of
// Chromium's own first-run, network, sync or keyring business in the way.
inline std::vector<std::string> chromiumPlainArguments() {
  std::vector<std::string> argv = {chromiumProgram,
                                   "--no-first-run",
                                   "--no-default-browser-check",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--password-store=basic",
                                   "--disable-gpu"};
  // Chromium's sandbox refuses to run as root.
  if (::geteuid() == 0) argv.push_back("--no-sandbox");
  return argv;
}

// The same with our extension loaded unpacked; the test adds its profile and pages.
inline std::vector<std::string> chromiumArguments(const std::string& extensionDir) {
  std::vector<std::string> argv = chromiumPlainArguments();
  argv.insert(argv.begin() + 1, {"--load-extension=" + extensionDir,
                                 "--disable-features=DisableLoadExtensionCommandLineSwitch"});
  return argv;
}

}  // namespace vossa::testsupport
