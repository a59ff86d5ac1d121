// The idle application: the program started as a user starts it, on a private X server with a
// window manager and a private bus, with the live environment on temporary XDG folders. Once its
// start-up has settled it is left alone and measured: the processor time it takes per 60 s and its
// resident memory, split by what the pages hold: font files, ICU's code and data, anonymous memory
// (the heap, stacks and the libraries' written data) and the other files' pages.
//
// Measured twice: alone, and with vossa-fixture's firm Block over Slack while two windows of
// vossa-testapp as Slack stand veiled.
//
// VOSSA_IDLE_SECONDS sets the measured stretch (300 s unless given).

#include <support/PrivateBus.h>
#include <support/PrivateDisplay.h>
#include <support/TempFolder.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {
namespace VOSSA_FILE {

// Processor time (user and system) the process used so far, in seconds.
double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name may hold spaces; the fields after it start behind the last ')'.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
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

struct Resident {
  double fonts = 0, icu = 0, heap = 0, other = 0;  // kB
  double total() const { return fonts + icu + heap + other; }
};

// The resident memory of each mapping of the process, by what it maps.
Resident resident(pid_t pid) {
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
    const bool rss = line.starts_with("Rss:"), anonymous = line.starts_with("Anonymous:");
    if (!rss && !anonymous) continue;
    const double kB = std::stod(line.substr(line.find(':') + 1));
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

double idleSeconds() {
  const char* given = std::getenv("VOSSA_IDLE_SECONDS");
  return given ? std::atof(given) : 300.0;
}

// A program started on this process's environment, its standard input a pipe that stays open
// while it runs; killed at the end.
struct Spawned {
  explicit Spawned(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return;
    input = pipe[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[0]);
  }
  ~Spawned() {
    if (input >= 0) ::close(input);
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  // Waits for the end: the exit status, or -1.
  int wait() {
    int status = 0;
    if (::waitpid(std::exchange(pid, -1), &status, 0) <= 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  pid_t pid = -1;
  int input = -1;
};

// What runs beside the application while it idles.
enum class Scene {
  // Nothing: no Block, no other application.
  alone,
  // vossa-fixture's firm Block over Slack, and two windows of vossa-testapp as Slack, both veiled.
  blockingTwoWindows,
};

void idleApplication(benchmark::State& state, Scene scene) {
  // The folders come first, so the bus and the services it starts (the keyring, the notification
  // server) keep their files there too, and none of the user's.
  vossa::testsupport::TempFolder home;
  const std::string runtime = home / "run";
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  for (const auto& [name, folder] : {std::pair{"XDG_RUNTIME_DIR", runtime},
                                     {"XDG_DATA_HOME", home / "data"},
                                     {"XDG_CONFIG_HOME", home / "config"},
                                     {"XDG_STATE_HOME", home / "state"},
                                     {"XDG_CACHE_HOME", home / "cache"},
                                     {"HOME", home.path()}})
    ::setenv(name, folder.c_str(), 1);
  if (auto display = vossa::testsupport::startPrivateDisplay(); !display) {
    state.SkipWithError(("no private X server: " + display.error()).c_str());
    return;
  }
  if (auto bus = vossa::testsupport::startPrivateBus(); !bus) {
    state.SkipWithError(("no private bus: " + bus.error()).c_str());
    return;
  }
  std::vector<char*> argv{const_cast<char*>(VOSSA_APP_PROGRAM), nullptr};
  std::unique_ptr<Spawned> slack;
  if (scene == Scene::blockingTwoWindows) {
    std::filesystem::create_directories(home / "data/applications");
    std::ofstream(home / "data/applications/slack.desktop")
        << "[Desktop Entry]\nType=Application\nName=Slack\nExec=vossa-testapp --id slack\n";
    if (Spawned({VOSSA_FIXTURE_PROGRAM, "--app", "com.tinyspeck.slackmacgap"}).wait() != 0) {
      state.SkipWithError("vossa-fixture failed");
      return;
    }
    slack = std::make_unique<Spawned>(std::vector<std::string>{VOSSA_TESTAPP, "--id", "slack", "--window",
                                                               "640x480:Work", "--window", "500x400:Other"});
  }

  for (auto _ : state) {
    pid_t pid = -1;
    if (::posix_spawn(&pid, VOSSA_APP_PROGRAM, nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("the application did not start");
      return;
    }
    // The start-up has run once the primary serves later launches; then it settles.
    const std::string socket = runtime + "/app.vossa.Vossa/instance.sock";
    for (int i = 0; i < 600 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::seconds(15));

    const double seconds = idleSeconds();
    const double before = cpuSeconds(pid);
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double cpu = cpuSeconds(pid) - before;
    const Resident memory = resident(pid);
    int status = 0;
    const bool ran = ::waitpid(pid, &status, WNOHANG) == 0;
    if (!ran) {
      const std::string how = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                                  : "exit status " + std::to_string(WEXITSTATUS(status));
      state.SkipWithError(("the application ended while it was measured (" + how + ")").c_str());
      return;
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);

    state.SetIterationTime(elapsed);
    state.counters["cpu_s_per_60s"] = cpu * 60.0 / elapsed;
    state.counters["rss_MB"] = memory.total() / 1024.0;
    state.counters["fonts_MB"] = memory.fonts / 1024.0;
    state.counters["icu_MB"] = memory.icu / 1024.0;
    state.counters["heap_MB"] = memory.heap / 1024.0;
    state.counters["other_MB"] = memory.other / 1024.0;
  }
}

void idleAlone(benchmark::State& state) { idleApplication(state, Scene::alone); }
void idleBlocking(benchmark::State& state) { idleApplication(state, Scene::blockingTwoWindows); }

}  // namespace VOSSA_FILE
}  // namespace

BENCHMARK(VOSSA_FILE::idleAlone)->Name("IdleApplication")->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(VOSSA_FILE::idleBlocking)
    ->Name("IdleApplicationBlockingTwoVeiledWindows")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
