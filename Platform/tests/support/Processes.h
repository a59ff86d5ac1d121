#pragma once
// Real processes in tests: starting programs with a chosen argument list and environment (also as
// the test users), waiting for them to end, the children of the test process, reading what the
// helper tests' recorder program wrote, and installing a program under a root-owned folder. Wait
// for what a process does with testsupport::eventually (<support/RunUntil.h>).

#include <support/RunUntil.h>

#include <pwd.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vossa::testsupport {

inline constexpr std::uint32_t testUser = 4242;
inline constexpr std::uint32_t otherTestUser = 4243;

// Why tests that run programs as the test users cannot run here; empty when they can.
inline std::string whyNoTestUsers() {
  if (geteuid() != 0) return "needs root to act as the test users 4242 and 4243 (scripts/test provides them)";
  if (getpwuid(testUser) == nullptr || getpwuid(otherTestUser) == nullptr)
    return "the test users 4242 and 4243 are missing: run the tests with scripts/test as root";
  return {};
}

inline std::vector<char*> cStrings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const auto& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// The exit code of a process, or -1 when it did not exit normally.
inline int waitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts a program with exactly this argument list and environment; its pid, or -1.
inline pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  auto a = cStrings(argv);
  auto e = cStrings(env);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv.front().c_str(), nullptr, nullptr, a.data(), e.data()) != 0) return -1;
  return pid;
}

// Starts a program as the user uid (with its primary group and no supplementary groups); needs root.
inline pid_t startAs(std::uint32_t uid, const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const passwd* record = getpwuid(uid);
  if (record == nullptr) return -1;
  gid_t gid = record->pw_gid;
  auto a = cStrings(argv);
  auto e = cStrings(env);
  pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) _exit(120);
    execve(a[0], a.data(), e.data());
    _exit(121);
  }
  return pid;
}

inline void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitForExit(pid);
}

// The executable that /proc reports for a process; empty when unreadable.
inline std::string executableOf(pid_t pid) {
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  return ec ? std::string() : target.string();
}

// The state letter of a process from /proc/<pid>/stat ("R", "S", "T", "Z", ...); '?' when unreadable.
inline char stateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// The children of this process that still exist (running or zombies).
inline std::vector<pid_t> childrenOfThisProcess() {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    long ppid = 0;
    rest >> state >> ppid;
    if (ppid == getpid()) out.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return out;
}

// What the recorder program wrote.
struct Record {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::string uids;    // "real effective saved"
  std::string gids;    // "real effective saved"
  std::string groups;  // supplementary groups, space-separated
};

inline std::string recordPath(const std::string& executable) { return executable + ".record"; }

inline std::optional<Record> readRecord(const std::string& executable) {
  std::ifstream in(recordPath(executable));
  if (!in) return std::nullopt;
  Record record;
  std::string line;
  while (std::getline(in, line)) {
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string key = line.substr(0, tab), value = line.substr(tab + 1);
    if (key == "arg") record.arguments.push_back(value);
    else if (key == "env") record.environment.push_back(value);
    else if (key == "uid") record.uids = value;
    else if (key == "gid") record.gids = value;
    else if (key == "groups") record.groups = value;
  }
  return record;
}

// Copies a program to path (making its folders, mode 755 all the way down from root).
inline void installProgram(const std::string& source, const std::string& path, const std::string& root) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(path).parent_path());
  fs::copy_file(source, path, fs::copy_options::overwrite_existing);
  chmod(path.c_str(), 0755);
  for (fs::path p = fs::path(path).parent_path(); p.string().size() >= root.size(); p = p.parent_path()) {
    chmod(p.c_str(), 0755);
    if (p.string() == root) break;
  }
}

}  // namespace vossa::testsupport
