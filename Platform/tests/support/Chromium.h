#pragma once
// Debian's Chromium as the tests start it: our extension loaded unpacked, and nothing of its own
// first-run, network, sync or keyring business in the way.

#include <support/RunUntil.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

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

// A browser in a process group of its own, so that its helper processes end with it: asked to
// quit at the end, and killed when it does not.
class ChromiumProcess {
 public:
  explicit ChromiumProcess(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (::posix_spawn(&pid_, args[0], nullptr, &attributes, args.data(), environ) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attributes);
  }
  ~ChromiumProcess() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    int status = 0;
    const bool ended = eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 30);
    ::kill(-pid_, SIGKILL);
    if (!ended) ::waitpid(pid_, &status, 0);
  }
  ChromiumProcess(const ChromiumProcess&) = delete;
  ChromiumProcess& operator=(const ChromiumProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

}  // namespace vossa::testsupport
