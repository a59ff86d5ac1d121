#pragma once
// Runs the real helper program as root in a mount namespace of its own, where /run and /var/lib
// are fresh tmpfs mounts and the state folder /var/lib/app.vossa.Vossa.helper is a bind mount of
// a test folder (so a second run sees what the first one stored). The test reaches the daemon's
// socket through /proc/<pid>/root, which resolves paths in the daemon's namespace.

#include <VossaHelperCore/HelperClient.h>
#include <VossaHelperCore/HelperIdentity.h>

#include <Foundation/PollExecutor.h>

#include <VossaIdentity.h>

#include <support/RunUntil.h>
#include <support/TempFolder.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace daemontest {

using Clock = std::chrono::steady_clock;
inline constexpr std::uint32_t testUser = 4242;

inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Why the daemon cannot run here; empty when it can.
inline std::string whyNoDaemon() {
  if (geteuid() != 0) return "the helper daemon runs only as root (CI runs the tests as root)";
  return {};
}

// A folder /tmp/vossa-helpertest-XXXXXX (root, mode 700); its immutable flags are cleared and it
// is removed at the end.
struct TestFolder : vossa::testsupport::TempFolder {
  TestFolder() : vossa::testsupport::TempFolder({.prefix = "vossa-helpertest", .clearImmutable = true}) {}
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using vossa::testsupport::eventually;
// How long the daemon's tests wait for what it does: it starts as root in a namespace of its own.
inline constexpr double daemonPatience = 60;

// A run of the helper program (argument list after the program) in its own mount namespace;
// standard output and error go to a log file. `asUser` drops to that user (and its group) just
// before the program starts.
class Daemon {
 public:
  Daemon(std::string program, const std::string& stateFolder, const std::string& logFile,
         std::vector<std::string> args = {}, std::optional<std::uint32_t> asUser = std::nullopt)
      : logFile_(logFile) {
    std::string script =
        "mount -t tmpfs -o mode=755 tmpfs /run && mount -t tmpfs -o mode=755 tmpfs /var/lib && "
        "mkdir -m 700 /var/lib/app.vossa.Vossa.helper && mount --bind \"$0\" /var/lib/app.vossa.Vossa.helper && "
        "exec \"$@\"";
    std::vector<std::string> argv = {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script,
                                     stateFolder};
    if (asUser) {
      std::string id = std::to_string(*asUser);
      for (std::string a : {"/usr/bin/setpriv", "--reuid", id.c_str(), "--regid", id.c_str(), "--clear-groups"})
        argv.push_back(a);
    }
    argv.push_back(std::move(program));
    for (auto& a : args) argv.push_back(std::move(a));

    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
      int fd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      int null = ::open("/dev/null", O_RDONLY);
      if (null >= 0) ::dup2(null, 0);
      std::vector<char*> cargs;
      for (auto& a : argv) cargs.push_back(a.data());
      cargs.push_back(nullptr);
      ::execv(cargs[0], cargs.data());
      ::_exit(127);
    }
  }
  ~Daemon() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGCONT);
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  std::string socketPath() const {
    return "/proc/" + std::to_string(pid_) + "/root/run/app.vossa.Vossa.helper/helper.sock";
  }
  // Whether the daemon made its socket. Waits until it did or ended; the limit is only there so
  // that a daemon that hangs cannot hold the test for ever (a sanitized daemon on a loaded machine
  // may take many seconds to start).
  bool waitForSocket(double seconds = 180) {
    auto hasSocket = [&] {
      struct stat st {};
      return ::stat(socketPath().c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
    };
    eventually([&] { return hasSocket() || !isRunning(); }, seconds);
    return hasSocket();
  }
  std::string log() const { return readFile(logFile_); }

  // The exit code once the process ended within `seconds`; -1 for a signal, absent while it runs.
  std::optional<int> waitForExit(double seconds) {
    if (exited_) return code_;
    auto start = Clock::now();
    for (;;) {
      int status = 0;
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        exited_ = true;
        exitedAt_ = Clock::now();
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return code_;
      }
      if (secondsSince(start) > seconds) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool isRunning() { return !waitForExit(0).has_value(); }
  Clock::time_point exitedAt() const { return exitedAt_; }
  void signal(int signo) const { ::kill(pid_, signo); }

 private:
  std::string logFile_;
  pid_t pid_ = -1;
  Clock::time_point started_;
  Clock::time_point exitedAt_;
  bool exited_ = false;
  int code_ = 0;
};

// A raw connection to a socket path; -1 when it cannot connect.
inline int connectRaw(const std::string& path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return -1;
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  timeval limit{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  return fd;
}

inline bool sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Everything the peer sends until it closes (or 5 s pass); `closed` tells which.
inline std::string readUntilClosed(int fd, bool& closed) {
  std::string out;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    closed = n == 0 || errno == ECONNRESET;
    return out;
  }
}

// The tests' fake application running as a relay: it listens on `listenPath` and passes every
// connection through one of its own to the daemon, so the test process talks to the daemon as
// the application does. Runs as root, so the application's client accepts it as the server.
class AppRelay {
 public:
  AppRelay(const std::string& appExecutable, const std::string& daemonSocket, std::string listenPath)
      : listenPath_(std::move(listenPath)) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::execl(appExecutable.c_str(), appExecutable.c_str(), "relay", daemonSocket.c_str(), listenPath_.c_str(),
              nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    char buffer[16] = {};
    ready_ = ::read(out[0], buffer, sizeof(buffer) - 1) > 0 && std::string(buffer) == "ready\n";
    ::close(out[0]);
  }
  ~AppRelay() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  AppRelay(const AppRelay&) = delete;
  AppRelay& operator=(const AppRelay&) = delete;

  bool isReady() const { return ready_; }
  const std::string& socketPath() const { return listenPath_; }

 private:
  std::string listenPath_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

// A bundle <folder>/Applications/<name>.app with `program` as Contents/MacOS/<executable> and an
// Info.json naming `bundleID`; the executable's path.
inline std::string placeApp(const std::string& bundle, const std::string& program,
                            const std::string& bundleID = std::string(vossa::identity::appBundleID),
                            const std::string& executable = "Vossa") {
  std::filesystem::create_directories(bundle + "/Contents/MacOS");
  std::string path = bundle + "/Contents/MacOS/" + executable;
  std::filesystem::copy_file(program, path, std::filesystem::copy_options::overwrite_existing);
  std::ofstream(bundle + "/Contents/Info.json") << R"({"CFBundleIdentifier":")" << bundleID << R"("})";
  return path;
}

// What a shell command prints, without its last line ends.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) out += buffer;
    ::pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// What the fake application at `executable` learns when it asks the daemon for its status:
// "admitted", "refused" (closed without an answer) or "silent".
inline std::string probe(const std::string& executable, const std::string& daemonSocket) {
  return commandOutput("'" + executable + "' probe '" + daemonSocket + "'");
}

// Runs vossa-helperctl (`program`) against `socket`; its printed answer.
// The tool waits up to two minutes for an answer: every answer these tests expect does come, but the
// daemon's first peer check hashes the application, which is slow under the sanitizers on a loaded
// machine.
inline std::string runHelperctl(const std::string& program, const std::string& socket,
                                const std::vector<std::string>& args) {
  std::string command = "'" + program + "' --socket '" + socket + "' --timeout 120";
  for (const auto& a : args) command += " '" + a + "'";
  return commandOutput(command);
}

// True when the file system's immutable flag is set on `path` (as lsattr shows it).
// Read straight from the inode (what lsattr shows), without a child process that a loaded machine
// may fail to start.
inline bool carriesImmutableFlag(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  const bool read = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  ::close(fd);
  return read && (flags & FS_IMMUTABLE_FL) != 0;
}

inline vossa::helper::HelperIdentity appIdentity() {
  return *vossa::helper::HelperIdentity::make(vossa::identity::appBundleID, vossa::identity::teamID);
}

// One asynchronous call on a fresh executor, run until its completion; the reply, how long it
// took, and how many times the completion ran (run on for `after` seconds more to catch a second).
struct Outcome {
  vossa::helper::HelperReply reply = vossa::helper::HelperReply::silent;
  double seconds = 0;
  int calls = 0;
  bool beforeTimer = false;  // answered before the run's marker timer (if any) fired
};

}  // namespace daemontest
