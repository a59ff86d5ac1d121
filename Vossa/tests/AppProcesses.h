#pragma once
// Real application processes for the tests: each runs on folders of its own (XDG_RUNTIME_DIR,
// XDG_DATA_HOME, XDG_CONFIG_HOME), offscreen unless the test has a display, with its standard
// output and error in files; the recording build appends its router's requests to a file. Waits
// are generous and never bound how long anything takes.

#include <support/Processes.h>
#include <support/TempFolder.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace apptest {

using vossa::testsupport::eventually;

inline std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The folders of one user session.
struct Session {
  vossa::testsupport::TempFolder root;
  std::string runtime = root / "run";
  std::string data = root / "data";
  std::string config = root / "config";
  std::string record = root / "record.txt";

  Session() {
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
  }
  // The application's own runtime folder, once a process made it.
  std::string appRuntime() const { return runtime + "/app.vossa.Vossa"; }

  // This process's environment with the session's folders (and the recording file).
  std::vector<std::string> environment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      std::string entry(*e);
      for (const char* name : {"XDG_RUNTIME_DIR=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "VOSSA_RECORD="})
        if (entry.starts_with(name)) entry.clear();
      if (!entry.empty()) env.push_back(entry);
    }
    if (std::getenv("DISPLAY") == nullptr) env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.push_back("XDG_DATA_HOME=" + data);
    env.push_back("XDG_CONFIG_HOME=" + config);
    env.push_back("VOSSA_RECORD=" + record);
    return env;
  }

  std::vector<std::string> recorded() const { return lines(readText(record)); }
};

// One process; killed at the end unless it ended.
class Process {
 public:
  Process(const vossa::testsupport::TempFolder& folder, const std::vector<std::string>& argv,
          const std::vector<std::string>& env, std::optional<uid_t> user = std::nullopt) {
    static int serial = 0;
    const std::string base = folder / ("process" + std::to_string(++serial));
    out_ = base + ".out";
    err_ = base + ".err";
    std::vector<char*> a, e;
    for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (user && (::setgroups(0, nullptr) != 0 || ::setresgid(*user, *user, *user) != 0 ||
                   ::setresuid(*user, *user, *user) != 0))
        ::_exit(120);
      ::execve(a[0], a.data(), e.data());
      ::_exit(127);
    }
  }
  ~Process() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code once it ended (-signal when a signal ended it); none while it runs.
  std::optional<int> status() {
    if (!status_ && pid_ > 0) {
      int raw = 0;
      if (::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    }
    return status_;
  }
  // Waits for the end; none when it still runs after a minute (a launch may wait up to
  // launchPatience for a primary that is still starting).
  std::optional<int> wait() {
    for (int round = 0; round < 3 && !status(); ++round) eventually([&] { return status().has_value(); });
    return status();
  }
  void terminate() {
    if (pid_ > 0 && !status()) ::kill(pid_, SIGTERM);
    wait();
  }
  std::string standardError() const { return readText(err_); }
  std::string standardOutput() const { return readText(out_); }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string out_, err_;
};

}  // namespace apptest
