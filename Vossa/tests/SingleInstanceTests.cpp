// The hand-over server on virtual time with real sockets: what it takes, what it refuses, and the
// sender that is too slow; and the lock that makes one process the primary.

#include "RawClient.h"
#include "SingleInstance.h"

#include <Foundation/ManualExecutor.h>
#include <Foundation/PollExecutor.h>
#include <support/RunUntil.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using apptest::RawClient;

// The test thread plays both sides here: clients write to real sockets, and the server gets on
// only while a test runs or advances the executor. What arrives through the callback gathers in
// handed.
class HandOverServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Non-blocking, because client and server share one thread: an accept that waited for a
    // connection would hang the test.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // With a backlog, the kernel completes a client's connect before the server has accepted it,
    // so the blocking connect in RawClient returns without the executor running.
    ASSERT_EQ(::listen(fd, 16), 0);
    server =
        std::make_unique<HandOverServer>(fd, executor, [this](std::vector<std::string> a) { handed.push_back(a); });
  }
  // Runs the executor until the server has no connection left.
  bool settle() {
    return testsupport::runUntil(executor, [&] { return server->pendingConnections() == 0; });
  }

  // The order matters: path is built from folder, and server, declared after executor, is
  // destroyed before it.
  testsupport::TempFolder folder;
  std::string path = folder / "instance.sock";
  ManualExecutor executor;
  std::unique_ptr<HandOverServer> server;
  std::vector<std::vector<std::string>> handed;
};

TEST_F(HandOverServerTest, TakesAFrameAndAnswersIt) {
  RawClient client(path);
  ASSERT_TRUE(client.connected());
  auto frame = encodeHandOver({"vossa://today", "-vossaRelaunchedAfterQuit", "YES", "ünï\"code"});
  ASSERT_TRUE(frame);
  // In two pieces: the server keeps what came until the frame is whole.
  ASSERT_TRUE(client.send(frame->substr(0, 3)));
  // Those three bytes end inside the four-byte length, so the size is not known yet. Running the
  // executor between the sends lets the server read them alone; otherwise both pieces could arrive
  // in one read.
  executor.waitAndRun(0.2);
  ASSERT_TRUE(client.send(frame->substr(3)));
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return !handed.empty(); }));
  // Nothing runs the executor while answer() waits, so the byte has to be sent by the time
  // runUntil returns.
  EXPECT_EQ(client.answer(), handOverAccepted);
  EXPECT_EQ(
      handed,
      (std::vector<std::vector<std::string>>{{"vossa://today", "-vossaRelaunchedAfterQuit", "YES", "ünï\"code"}}));
}

TEST_F(HandOverServerTest, RefusesMalformedAndOversizedFramesAndKeepsServing) {
  struct Case {
    std::string name;
    std::string bytes;
  };
  // One byte more than the cap, and the case below sends them all, so it tests the limit itself
  // and not a frame cut short.
  const std::string huge(maxHandOverFrame + 1, ' ');
  const std::vector<Case> cases = {
      {"empty frame", RawClient::header(0)},
      {"announced 1 MiB", RawClient::header(1024 * 1024) + std::string(64 * 1024, '[')},
      {"just over the cap", RawClient::header(static_cast<std::uint32_t>(huge.size())) + huge},
      {"not JSON", RawClient::header(5) + "hello"},
      {"an object", RawClient::header(2) + "{}"},
      {"a number in the list", RawClient::header(13) + "[\"vossa://\",1]"},
      {"ends before the frame", RawClient::header(10) + "[\""},
      {"nested deeper than any list of texts", RawClient::header(60000) + std::string(60000, '[')},
      {"not UTF-8", RawClient::header(6) + "[\"\xff\"]"},
  };
  // One server takes the cases in turn, so anything a bad frame left behind would show in a later
  // case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      RawClient client(path);
      client.send(c.bytes);  // the server may stop reading half way
      // The case that announces 10 bytes and sends 2 depends on this: without end of file the
      // server could only go on waiting for the other 8.
      client.finish();
      // A count of zero could also mean that the server has not accepted the client yet, so the
      // client must see the close too. closedByPeer only peeks and is false while a byte waits, so
      // an unexpected answer would make this fail.
      ASSERT_TRUE(
          testsupport::runUntil(executor, [&] { return server->pendingConnections() == 0 && client.closedByPeer(); }));
      EXPECT_EQ(client.answer(), std::nullopt);
    }
    ASSERT_TRUE(settle());
    EXPECT_TRUE(handed.empty());
  }
  // Still serving.
  RawClient client(path);
  client.send(*encodeHandOver({"vossa://focus"}));
  // Exactly one entry, so none of the refused frames was handed on late.
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return handed.size() == 1; }));
  EXPECT_EQ(client.answer(), handOverAccepted);
}

TEST_F(HandOverServerTest, DropsASenderThatIsTooSlow) {
  RawClient slow(path);
  // Announces 20 bytes and sends 7, which leaves the frame open with 13 missing.
  ASSERT_TRUE(slow.send(RawClient::header(20) + "[\"vossa"));
  // The connection must be taken before time is advanced, or the patience would be measured from
  // before the server knew of it.
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return server->pendingConnections() == 1; }));
  // The two steps add up to handOverPatience: still held 0.1 before the limit, dropped on reaching
  // it.
  executor.advance(handOverPatience - 0.1);
  EXPECT_EQ(server->pendingConnections(), 1u);
  executor.advance(0.1);
  EXPECT_EQ(server->pendingConnections(), 0u);
  EXPECT_EQ(slow.answer(), std::nullopt);
  EXPECT_TRUE(handed.empty());
}

TEST_F(HandOverServerTest, WhenFullANewConnectionPushesOutTheOldestIdleOne) {
  // Seven connections that send nothing, then one that has sent half a frame: every place taken.
  std::vector<std::unique_ptr<RawClient>> waiting;
  for (int i = 0; i < 7; ++i) {
    waiting.push_back(std::make_unique<RawClient>(path));
    // Waiting for each connection to be counted before opening the next fixes their order of
    // arrival, so waiting[0] is surely the oldest.
    ASSERT_TRUE(testsupport::runUntil(executor, [&] { return server->pendingConnections() == waiting.size(); }));
  }
  RawClient half(path);
  ASSERT_TRUE(half.send(RawClient::header(20) + "[\"vossa"));
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return server->pendingConnections() == 8; }));

  // The ninth connection, with eight already held.
  RawClient launch(path);
  ASSERT_TRUE(launch.send(*encodeHandOver({"vossa://today"})));
  ASSERT_TRUE(testsupport::runUntil(executor, [&] { return handed.size() == 1; }));
  EXPECT_EQ(launch.answer(), handOverAccepted);
  EXPECT_TRUE(waiting[0]->closedByPeer()) << "the oldest idle one made room";
  EXPECT_FALSE(waiting[1]->closedByPeer());
  EXPECT_FALSE(half.closedByPeer()) << "a connection that sent something outlasts idle ones";
}

// Runs on real time and threads: one serves, one floods, and a hundred each settle on the same
// folder with a link of their own. The senders' count and the set of links received are checked
// separately, so a launch that believes it was served but whose link got lost still fails the
// test.
TEST(SingleInstanceTests, EveryOneOfAHundredLaunchesReachesThePrimaryWhileIdleConnectionsFloodIt) {
  testsupport::TempFolder folder;
  auto settled = SingleInstance::settle(folder.path(), {});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(settled));
  auto primary = std::move(std::get<std::unique_ptr<SingleInstance>>(settled));
  const std::string socket = primary->socketPath();
  std::mutex mutex;
  std::set<std::string> links;
  // The primary serves on a loop of its own thread, as the application's main thread does.
  std::atomic<PollExecutor*> running{nullptr};
  std::thread serving([&] {
    auto loop = PollExecutor::make();
    if (!loop) return;
    primary->serve(*loop, [&](std::vector<std::string> arguments) {
      std::lock_guard lock(mutex);
      links.insert(arguments.begin(), arguments.end());
    });
    // Set only after serve(), so whoever sees a non-null pointer knows the server is in place. If
    // no loop could be made it stays null and the wait below fails.
    running = loop.get();
    loop->run();
    // Destroyed on the thread that served, while the loop it was given still exists.
    primary.reset();
  });
  ASSERT_TRUE(testsupport::eventually([&] { return running.load() != nullptr; }));

  // Another process of the user keeps 50 connections open that never send a byte, making a new
  // one whenever one is closed.
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    std::vector<std::unique_ptr<RawClient>> idle;
    while (flooding) {
      for (auto& client : idle)
        if (client->closedByPeer()) client = std::make_unique<RawClient>(socket);
      while (idle.size() < 50) idle.push_back(std::make_unique<RawClient>(socket));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // Gives the flood time to take its places before the first launch.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  std::vector<std::thread> launches;
  std::atomic<int> handedOver{0};
  // Each thread writes only its own slot and the slots are read after the joins, so no lock is
  // needed.
  std::vector<std::string> failures(100);
  for (int i = 0; i < 100; ++i)
    launches.emplace_back([&, i] {
      // An outcome that is neither HandedOver nor Failed means this launch became a primary
      // itself; it leaves no reason, but the count falls short of 100.
      auto outcome = SingleInstance::settle(folder.path(), {"vossa://link/" + std::to_string(i)});
      if (std::holds_alternative<SingleInstance::HandedOver>(outcome))
        ++handedOver;
      else if (auto* failed = std::get_if<SingleInstance::Failed>(&outcome))
        failures[static_cast<std::size_t>(i)] = failed->reason;
    });
  // The launches finish while flood and server are both still running. The loop is stopped last,
  // since it lives on the serving thread's stack and is gone once that thread ends.
  for (auto& launch : launches) launch.join();
  flooding = false;
  flood.join();
  running.load()->stop();
  serving.join();

  EXPECT_EQ(handedOver, 100);
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  std::lock_guard lock(mutex);
  EXPECT_EQ(links.size(), 100u);
}

TEST(HandOverFrameTests, ArgumentsAboveTheCapAreRefusedBeforeSending) {
  // A list of one plain text costs four bytes around it, two brackets and two quotes, so this one
  // fills the cap exactly and the next is four bytes over.
  EXPECT_TRUE(encodeHandOver(std::vector<std::string>(1, std::string(maxHandOverFrame - 4, 'a'))));
  auto tooLong = encodeHandOver(std::vector<std::string>(1, std::string(maxHandOverFrame, 'a')));
  ASSERT_FALSE(tooLong);
  EXPECT_NE(tooLong.error().find("64 KiB"), std::string::npos);
  // The byte 0xff occurs nowhere in UTF-8, so the sender refuses it as well.
  EXPECT_FALSE(encodeHandOver({"\xff"}));
}

TEST(SingleInstanceTests, OneHolderAtATimeAndTheLockCanBeGivenUpAndTakenBack) {
  testsupport::TempFolder folder;
  ::chmod(folder.path().c_str(), 0700);
  auto first = SingleInstance::settle(folder.path(), {});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(first));
  // A reference into first, which keeps the object alive: giving up the lock does not destroy it,
  // so the same object can take it back later.
  auto& primary = *std::get<std::unique_ptr<SingleInstance>>(first);
  EXPECT_TRUE(primary.isPrimary());

  // A stale socket file from an earlier primary is replaced by the new holder.
  primary.giveUp();
  EXPECT_FALSE(primary.isPrimary());
  // The file must be gone, so that the next line creates an ordinary file in its place.
  ASSERT_FALSE(std::filesystem::exists(primary.socketPath()));
  { std::ofstream stale(primary.socketPath()); }
  auto second = SingleInstance::settle(folder.path(), {});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<SingleInstance>>(second));
  // The type tells the two apart: the stale file was a regular one, so a socket here was made by
  // the new holder.
  EXPECT_EQ(std::filesystem::status(primary.socketPath()).type(), std::filesystem::file_type::socket);

  // While another holds it, taking it back fails; once it is given up, it works.
  EXPECT_FALSE(primary.takeBack());
  std::get<std::unique_ptr<SingleInstance>>(second)->giveUp();
  EXPECT_TRUE(primary.takeBack());
  EXPECT_TRUE(primary.isPrimary());
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
