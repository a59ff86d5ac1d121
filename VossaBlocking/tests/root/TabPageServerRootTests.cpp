// The pause page's server while another user holds hundreds of slow connections to it (label
// "root": the slow peer runs as the uid 4242, which needs no account).

#include <VossaBlocking/TabPageServer.h>

#include "../LoopbackHTTP.h"

#include <Foundation/Expected.h>
#include <Foundation/ManualExecutor.h>
#include <support/RunUntil.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

using namespace vossa;
using namespace vossa::blocking;

namespace {
namespace VOSSA_FILE {

using namespace loopback_http;

// Holds `count` connections to the port and sends one byte on each every 0.2 s, never a whole
// request; a connection the server closes is made again. Writes "ready" to the file once all are
// open.
constexpr const char* slowPeer = R"(
import socket, sys, time
port, count, ready = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
def connect():
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.setblocking(False)
    return s
peers = [connect() for _ in range(count)]
open(ready, "w").write("ready")
while True:
    for i, s in enumerate(peers):
        try:
            s.send(b"G")
        except OSError:
            s.close()
            peers[i] = connect()
    time.sleep(0.2)
)";

std::size_t openDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(TabPageServerAsRoot, AnswersItsOwnerWhileAnotherUserHoldsFiveHundredSlowConnections) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user (uid 4242)";
  ManualExecutor executor;
  TabPageServer server(executor, [](TabPageServer::Request request, TabPageServer::Reply reply) {
    reply(TabPageServer::Response::text("path " + request.path, "text/plain"));
  });
  std::optional<Expected<void, TabPageServer::StartError>> started;
  server.start([&](Expected<void, TabPageServer::StartError> result) { started.emplace(std::move(result)); });
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return started.has_value(); }));
  ASSERT_TRUE(*started);
  const std::uint16_t port = *server.port();
  const std::size_t before = openDescriptors();

  testsupport::TempFolder folder;
  ::chmod(folder.path().c_str(), 0777);
  const std::string ready = folder / "ready";
  std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=4242", "--regid=4242", "--clear-groups", "--",
                                "/usr/bin/python3", "-c", slowPeer, std::to_string(port), "500", ready};
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t peer = -1;
  ASSERT_EQ(::posix_spawn(&peer, args[0], nullptr, nullptr, args.data(), environ), 0);
  const bool peerReady = testsupport::eventually([&] { return std::filesystem::exists(ready); }, 60);

  const std::string okay = TabPageServer::Response::text("path /mine", "text/plain").serialized();
  int answered = 0;
  std::size_t most = 0;
  for (int i = 0; i < 20 && peerReady; ++i) {
    answered += exchange(port, {"GET /" + server.token() + "/mine HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}) == okay;
    most = std::max(most, openDescriptors());
  }
  ::kill(peer, SIGKILL);
  ::waitpid(peer, nullptr, 0);
  ASSERT_TRUE(peerReady) << "the slow peer did not open its connections";
  EXPECT_EQ(answered, 20);
  EXPECT_LE(most, before + TabPageServer::defaultMaxConnections + 4) << "the server's descriptors stay bounded";
}

}  // namespace VOSSA_FILE
}  // namespace
