// The peer check of a connection from an application whose executable is 200 MB: the first
// check reads and hashes the whole file; later ones (the 500 ms session-end heartbeat among them)
// find its digest in the cache.

#include "src/BundlePeerVerifier.h"

#include <benchmark/benchmark.h>
#include <support/TempFolder.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace VOSSA_FILE {

namespace fs = std::filesystem;
using vossa::helper::BundlePeerVerifier;
using vossa::helper::PeerCredentials;
using vossa::helper::TrustedExecutable;

constexpr std::uint64_t executableSize = 200ull * 1024 * 1024;

// A bundle whose Vossa is the fake application padded with zeros to 200 MB (the loader ignores
// bytes past the program), one running instance of it connected to a socket, and its accepted
// connection.
struct BigApp {
  vossa::testsupport::TempFolder temporary{{.prefix = "vossa-peerbench"}};
  std::string folder = temporary.path();
  TrustedExecutable trusted;
  pid_t pid = -1;
  int input = -1;
  int listener = -1;
  PeerCredentials credentials;

  BigApp() {
    std::string bundle = folder + "/Applications/Vossa.app";
    fs::create_directories(bundle + "/Contents/MacOS");
    std::string executable = bundle + "/Contents/MacOS/Vossa";
    fs::copy_file(VOSSA_FAKE_APP, executable);
    fs::resize_file(executable, executableSize);
    std::ofstream(bundle + "/Contents/Info.json") << R"({"CFBundleIdentifier":"app.vossa.Vossa"})";
    int fd = ::open(executable.c_str(), O_RDONLY | O_CLOEXEC);
    trusted = {executableSize, vossa::helper::sha256OfFile(fd).value()};
    ::close(fd);
    // Only a file whose last change lies more than a second back is remembered.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    std::string socketPath = folder + "/s.sock";
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    ::listen(listener, 4);
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) std::abort();
    pid = ::fork();
    if (pid == 0) {
      ::dup2(in[0], 0);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(executable.c_str(), executable.c_str(), "connect", socketPath.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(in[0]);
    input = in[1];
    pollfd entry{listener, POLLIN, 0};
    if (::poll(&entry, 1, 10000) != 1) std::abort();
    int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ucred peer {};
    socklen_t length = sizeof(peer);
    ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length);
    credentials = PeerCredentials{connection, peer.pid, peer.uid, peer.gid};
  }
  ~BigApp() {
    ::close(input);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(credentials.socket);
    ::close(listener);
  }
};

BigApp& bigApp() {
  static BigApp app;
  return app;
}

void BM_VerifyFirstCall(benchmark::State& state) {
  auto& app = bigApp();
  for (auto _ : state) {
    BundlePeerVerifier verifier("app.vossa.Vossa", {app.trusted});
    if (!verifier.admit(app.credentials)) state.SkipWithError("refused");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * executableSize));
}
BENCHMARK(BM_VerifyFirstCall)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyCached(benchmark::State& state) {
  auto& app = bigApp();
  BundlePeerVerifier verifier("app.vossa.Vossa", {app.trusted});
  if (!verifier.admit(app.credentials)) state.SkipWithError("refused");
  for (auto _ : state) {
    if (!verifier.admit(app.credentials)) state.SkipWithError("refused");
  }
  if (verifier.cache().filesRead() != 1) state.SkipWithError("the digest was read again");
}
BENCHMARK(BM_VerifyCached)->Unit(benchmark::kMicrosecond);

void BM_VerifyCachedWithoutPeerPidfd(benchmark::State& state) {
  auto& app = bigApp();
  BundlePeerVerifier verifier("app.vossa.Vossa", {app.trusted}, {.usePeerPidfd = false});
  if (!verifier.admit(app.credentials)) state.SkipWithError("refused");
  for (auto _ : state) {
    if (!verifier.admit(app.credentials)) state.SkipWithError("refused");
  }
}
BENCHMARK(BM_VerifyCachedWithoutPeerPidfd)->Unit(benchmark::kMicrosecond);

}  // namespace VOSSA_FILE
}  // namespace
