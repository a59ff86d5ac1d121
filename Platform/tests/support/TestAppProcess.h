#pragma once
// A vossa-testapp process for the X tests, driven through its standard input (see
// Platform/tools/TestApp.cpp for its commands). It dies with the test process and is killed when
// this object ends.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace vossa::testsupport {

// The test app is a fixture: Qt's X libraries trip the strict checks and the leak report.
inline constexpr const char* kTestAppAsanOptions = "detect_leaks=0";

class TestAppProcess {
 public:
  TestAppProcess(const std::string& program, std::vector<std::string> args) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::setenv("ASAN_OPTIONS", kTestAppAsanOptions, 1);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~TestAppProcess() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    kill();
  }
  TestAppProcess(const TestAppProcess&) = delete;
  TestAppProcess& operator=(const TestAppProcess&) = delete;

  std::int32_t pid() const { return pid_; }
  // Waits for the "ready" line (its windows are shown).
  bool ready() { return readLine() == "ready"; }
  // The next line the program prints, without its end; waits for it (empty at end of output).
  std::string readLine() {
    std::string line;
    char c;
    while (output_ >= 0 && ::read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void send(const std::string& command) {
    std::string line = command + "\n";
    [[maybe_unused]] auto n = ::write(input_, line.data(), line.size());
  }
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

}  // namespace vossa::testsupport
