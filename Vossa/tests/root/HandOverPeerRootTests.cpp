// A hand-over from a process of another user is refused, and the primary keeps serving (label
// "root": the peer acts as the test user 4242, which needs no account).

#include "AppProcesses.h"
#include "RawClient.h"
#include "SingleInstance.h"

#include <gtest/gtest.h>

namespace {
namespace VOSSA_FILE {

using apptest::eventually;
using apptest::Process;
using apptest::Session;

constexpr uid_t peerTestUser = 4242;

TEST(HandOverPeerAsRoot, RefusesAPeerOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user (uid 4242)";
  Session session;
  Process primary(session.root, {VOSSA_RECORDING_APP}, session.environment());
  ASSERT_TRUE(eventually([&] { return !session.recorded().empty(); })) << primary.standardError();

  // Let the other user reach the socket: only the check of the peer stands in its way.
  for (const std::string& folder : {session.root.path(), session.runtime, session.appRuntime()})
    ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
  const std::string socket = session.appRuntime() + "/instance.sock";
  ASSERT_EQ(::chmod(socket.c_str(), 0666), 0);

  const std::string frame = *vossa::app::encodeHandOver({"vossa://today"});
  pid_t peer = ::fork();
  if (peer == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(peerTestUser, peerTestUser, peerTestUser) != 0 ||
        ::setresuid(peerTestUser, peerTestUser, peerTestUser) != 0)
      ::_exit(2);
    apptest::RawClient client(socket);
    if (!client.connected()) ::_exit(3);
    client.send(frame);
    ::_exit(client.answer() ? 1 : 0);  // 0: closed without an answer
  }
  int raw = 0;
  ASSERT_EQ(::waitpid(peer, &raw, 0), peer);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0) << "1: the peer's frame was taken; 2: could not become the user; 3: could not connect";

  // Our own launch still gets through (once the folder is private again), and is the only request.
  ASSERT_EQ(::chmod(session.appRuntime().c_str(), 0700), 0);
  Process launch(session.root, {VOSSA_APP_PROGRAM, "vossa://focus"}, session.environment());
  EXPECT_EQ(launch.wait(), 0) << launch.standardError();
  EXPECT_TRUE(eventually([&] { return session.recorded().size() == 2; }));
  EXPECT_EQ(session.recorded().back(), "window main section=today sheet=focus");
  EXPECT_EQ(session.recorded().size(), 2u);
  if (::access("/run/systemd/journal/socket", W_OK) != 0) {  // else the line went to the journal
    EXPECT_NE(primary.standardError().find("Refused a hand-over from another user (4242)"), std::string::npos)
        << primary.standardError();
  }
  primary.terminate();
}

}  // namespace VOSSA_FILE
}  // namespace
