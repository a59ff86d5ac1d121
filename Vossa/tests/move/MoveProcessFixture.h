#pragma once
// The move's real processes: a session of their own, a home with a bundle of the move entry in
// its Downloads folder, and a root whose Applications folder cannot be made.

#include "AppProcesses.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace moveprocesstest {

namespace fs = std::filesystem;
using apptest::eventually;
using apptest::Process;
using apptest::Session;

// A process the test did not start itself (the moved copy): ended with the test.
struct Stray {
  pid_t pid = -1;
  ~Stray() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (!eventually([this] { return ::kill(pid, 0) != 0; })) ::kill(pid, SIGKILL);
  }
};

class MoveProcessTest : public ::testing::Test {
 protected:
  Session session;
  std::string home = session.root / "home";
  std::string root = session.root / "root";
  std::string answer = session.root / "answer";
  std::string bundle = home + "/Downloads/Vossa.app";
  std::string executable = bundle + "/Contents/MacOS/Vossa";
  std::string target = home + "/Applications/Vossa.app";

  MoveProcessTest() {
    fs::create_directories(root);
    // A file where the system's Applications folder must go: the first target cannot be made.
    std::ofstream(root + "/Applications") << "not a folder";
    fs::create_directories(bundle + "/Contents/MacOS");
    fs::copy_file(VOSSA_MOVE_APP, executable);
    ::chmod(executable.c_str(), 0755);
    std::ofstream(bundle + "/Contents/Info.json") << "{}";
  }

  std::vector<std::string> environment() const {
    auto env = session.environment();
    std::erase_if(env, [](const std::string& entry) { return entry.starts_with("HOME="); });
    env.push_back("HOME=" + home);
    env.push_back("VOSSA_MOVE_ROOT=" + root);
    env.push_back("VOSSA_MOVE_ANSWER=" + answer);
    return env;
  }

  bool recorded(const std::string& line) const {
    auto lines = session.recorded();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The pid of the process that recorded "started <path> arguments=0 ...".
  std::optional<pid_t> startedFrom(const std::string& path) const {
    const std::string prefix = "started " + path + " arguments=0 pid=";
    for (const auto& line : session.recorded())
      if (line.starts_with(prefix)) return static_cast<pid_t>(std::stoi(line.substr(prefix.size())));
    return std::nullopt;
  }
  // Waits for the moved copy's start in the home's Applications folder; the copy ends with the test.
  bool waitForMovedCopy() {
    const std::string copy = target + "/Contents/MacOS/Vossa";
    if (!eventually([&] { return startedFrom(copy).has_value(); })) return false;
    moved.pid = *startedFrom(copy);
    return true;
  }
  Stray moved;

  std::size_t count(const std::string& line) const {
    auto lines = session.recorded();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
};

}  // namespace moveprocesstest
