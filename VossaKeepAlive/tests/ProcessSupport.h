#pragma once
// Real processes for the agent's tests: bundles holding a program, starting and stopping
// processes, and waiting generously for what they do.

#include <support/Processes.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <SharedState/KeepAliveState.h>

#include <Foundation/Date.h>

#include <fcntl.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace keepalivetest {

using vossa::testsupport::eventually;
using vossa::testsupport::ScopedEnv;
using vossa::testsupport::stop;
using vossa::testsupport::TempFolder;

inline constexpr const char* appID = "app.vossa.Vossa";

inline void writeText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// <bundle>/Contents/Info.json naming `bundleID`, and a copy of `program` as its executable
// Contents/MacOS/Vossa; the executable's path.
inline std::string makeBundle(const std::string& bundle, const std::string& bundleID,
                              const std::string& program = "/bin/sleep") {
  writeText(bundle + "/Contents/Info.json", R"({"CFBundleIdentifier":")" + bundleID + "\"}");
  std::string executable = bundle + "/Contents/MacOS/Vossa";
  std::filesystem::create_directories(bundle + "/Contents/MacOS");
  std::filesystem::copy_file(program, executable, std::filesystem::copy_options::overwrite_existing);
  return executable;
}

// Starts a program with this process's environment; its pid, or -1.
inline pid_t start(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  for (const auto& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0) return -1;
  return pid;
}

// The fields of /proc/<pid>/stat after the command name: state, parent, group, session, ...
inline std::vector<std::string> statFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> out;
  auto close = line.rfind(')');
  if (close == std::string::npos) return out;
  std::string field;
  for (char c : line.substr(close + 2)) {
    if (c == ' ') {
      out.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  out.push_back(field);
  return out;
}

// What the stub application recorded: one entry per start, by pid.
struct StubStart {
  pid_t pid = 0;
  std::vector<std::string> arguments;
};

inline std::vector<StubStart> stubStarts(const std::string& folder) {
  std::vector<StubStart> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("start-", 0) != 0 || name.ends_with(".tmp")) continue;
    StubStart start;
    start.pid = static_cast<pid_t>(std::stol(name.substr(6)));
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) start.arguments.push_back(line);
    out.push_back(start);
  }
  return out;
}

}  // namespace keepalivetest

namespace keepalivetest {

// The bundle, shared container and record folder of a run of the real agent, with the agent
// started in them: temporary XDG_DATA_HOME and XDG_RUNTIME_DIR (no user manager, so the agent
// starts the application directly) and the stub application in <root>/Applications/Vossa.app.
struct AgentRun {
  TempFolder root;
  std::string bundle = root / "Applications/Vossa.app";
  std::string executable = makeBundle(bundle, appID, VOSSA_KEEPALIVE_STUB_APP);
  std::string data = root / "data";
  std::string container = data + "/Q3R7HX5K8N.app.vossa.Vossa";
  std::string records = root / "records";
  std::string runtime = root / "run";
  ScopedEnv dataHome{"XDG_DATA_HOME", data};
  ScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime};
  ScopedEnv recordFolder{"VOSSA_STUB_RECORDS", records};
  pid_t agent = -1;

  AgentRun() {
    std::filesystem::create_directories(container);
    std::filesystem::create_directories(records);
    std::filesystem::create_directories(runtime);
  }
  ~AgentRun() { stopAll(); }

  // The state the application writes while a commitment holds for another hour.
  bool writeHoldingState(pid_t pid) const {
    vossa::shared::KeepAliveState s;
    s.pid = pid;
    s.appPath = bundle;
    s.clean = false;
    s.commitmentUntil = vossa::Date::now() + 3600;
    s.updatedAt = vossa::Date::now();
    return vossa::shared::SharedFile<vossa::shared::KeepAliveState>("keepalive.json", container).write(s).has_value();
  }

  // Starts the agent with its standard output and error going to <root>/agent.out.
  bool startAgent() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = root / "agent.out";
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char* argv[] = {const_cast<char*>(VOSSA_KEEPALIVE_PROGRAM), nullptr};
    int rc = posix_spawn(&agent, VOSSA_KEEPALIVE_PROGRAM, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0;
  }

  // Whether the agent holds a pidfd on `pid`: it watches that process for exit.
  bool agentWatches(pid_t pid) const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(agent) + "/fdinfo", ec)) {
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);)
        if (line == "Pid:\t" + std::to_string(pid)) return true;
    }
    return false;
  }

  // Every stub process still running and the agent: killed and reaped. When this process is a
  // subreaper, the stubs the agent started come back to it once the agent is gone.
  void stopAll() {
    stop(agent);
    agent = -1;
    for (const auto& s : stubStarts(records)) ::kill(s.pid, SIGKILL);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }
};

}  // namespace keepalivetest
