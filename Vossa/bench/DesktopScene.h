#pragma once
// What the application's desktop benchmarks share: programs started beside the one measured,
// temporary XDG folders with a private X server and bus, the processor time and memory of a
// process read from /proc, and a few questions to the X server about what the application shows
// (its icon docked in the tray, its veils), through the tests' XTree.
//
// Single-threaded: each benchmark calls these from its own thread, one scene at a time.

#include <support/PrivateBus.h>
#include <support/PrivateDisplay.h>
#include <support/TempFolder.h>

#include "XTree.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace vossa::bench {

// Processor time (user and system) the process used so far, in seconds.
inline double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  // The command name may hold spaces; the fields after it start behind the last ')'.
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stod(field);
    if (index == 15) {
      system = std::stod(field);
      break;
    }
  }
  return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The resident memory of a process by what its pages hold, in kB; `proportional` counts each
// shared page divided among the processes that map it (the kernel's Pss).
struct Resident {
  double fonts = 0, icu = 0, heap = 0, other = 0;
  double proportional = 0;
  double total() const { return fonts + icu + heap + other; }
};

inline Resident resident(pid_t pid) {
  Resident out;
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string line, mapping;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < line.find(' ')) {
      // "start-end perms offset dev inode [path]": the path begins at the sixth field.
      std::istringstream header(line);
      std::string skip;
      for (int i = 0; i < 5; ++i) header >> skip;
      std::getline(header >> std::ws, mapping);
      continue;
    }
    const bool rss = line.starts_with("Rss:"), anonymous = line.starts_with("Anonymous:"),
               pss = line.starts_with("Pss:");
    if (!rss && !anonymous && !pss) continue;
    const double kB = std::stod(line.substr(line.find(':') + 1));
    if (pss) {
      out.proportional += kB;
      continue;
    }
    auto has = [&](const char* part) { return mapping.find(part) != std::string::npos; };
    double& kind = has(".ttf") || has(".otf") || has(".ttc") || has("/fonts/") || has("/Fonts/") || has("fontconfig")
                       ? out.fonts
                   : has("libicu") || has("icudt")                                          ? out.icu
                   : mapping.empty() || mapping == "[heap]" || mapping.starts_with("[anon") ? out.heap
                                                                                            : out.other;
    // A mapping's anonymous pages (written copies of a library's data, malloc's arenas, stacks)
    // are heap, whatever file the mapping names; the rest of it stays with its file.
    if (rss) {
      kind += kB;
    } else {
      kind -= kB;
      out.heap += kB;
    }
  }
  return out;
}

// A program started on this process's environment (found on PATH when the name has no slash),
// its standard input a pipe that stays open while it runs and its output dropped unless `log`
// names a file; killed at the end.
struct Spawned {
  explicit Spawned(std::vector<std::string> arguments, const std::string& log = "/dev/null") {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    input = pipe[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[0]);
  }
  Spawned(const Spawned&) = delete;
  Spawned& operator=(const Spawned&) = delete;
  ~Spawned() {
    if (input >= 0) ::close(input);
    stop(SIGKILL);
  }
  // Sends `signal` and waits for the end.
  void stop(int signal) {
    if (pid <= 0) return;
    ::kill(pid, signal);
    ::waitpid(std::exchange(pid, -1), nullptr, 0);
  }
  // Waits for the end: the exit status, or -1.
  int wait() {
    int status = 0;
    if (::waitpid(std::exchange(pid, -1), &status, 0) <= 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // Empty while the program runs, else how it ended (it is then reaped).
  std::string ended() {
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, WNOHANG) == 0) return {};
    pid = -1;
    return WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                               : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  pid_t pid = -1;
  int input = -1;
};

// Waits up to `limit` for `done`, looking every `step`; whether it came.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit,
                    std::chrono::milliseconds step = std::chrono::milliseconds(100)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

// Temporary XDG folders and HOME, then a private X server with openbox and a private bus. The
// folders come first, so the bus and the services it starts (the keyring, the notification
// server) keep their files there too, and none of the user's. `failure` says what did not start.
struct Desktop {
  Desktop() {
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    for (const auto& [name, folder] : {std::pair{"XDG_RUNTIME_DIR", runtime},
                                       {"XDG_DATA_HOME", home / "data"},
                                       {"XDG_CONFIG_HOME", home / "config"},
                                       {"XDG_STATE_HOME", home / "state"},
                                       {"XDG_CACHE_HOME", home / "cache"},
                                       {"HOME", home.path()}})
      ::setenv(name, folder.c_str(), 1);
    if (auto display = testsupport::startPrivateDisplay(); !display)
      failure = "no private X server: " + display.error();
    else if (auto bus = testsupport::startPrivateBus(); !bus)
      failure = "no private bus: " + bus.error();
  }

  // The socket the primary instance serves once its start-up has run.
  std::string instanceSocket() const { return runtime + "/app.vossa.Vossa/instance.sock"; }

  testsupport::TempFolder home;
  const std::string runtime = home / "run";
  std::string failure;
};

// Whether a system tray (trayer) holds the tray's selection on the display in DISPLAY.
inline bool trayIsOwned(apptest::XTree& x) { return x.selectionOwner("_NET_SYSTEM_TRAY_S0") != XCB_WINDOW_NONE; }

// The first managed window of process `pid`, none while it has none.
inline std::optional<xcb_window_t> windowOf(apptest::XTree& x, pid_t pid) {
  for (xcb_window_t window : x.stacking())
    if (x.pidOf(window) == pid) return window;
  return std::nullopt;
}

}  // namespace vossa::bench
