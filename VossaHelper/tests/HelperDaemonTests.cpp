// The real helper program, run as root in a mount namespace of its own (DaemonTestSupport.h).

#include "DaemonTestSupport.h"

#include <VossaHelperCore/VossaHelperXPC.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace daemontest;
using vossa::PollExecutor;
using vossa::helper::HelperClient;
using vossa::helper::HelperReply;

namespace {
namespace VOSSA_FILE {

const char* const program = VOSSA_HELPER_PROGRAM;
const char* const nineCharacterTeamProgram = VOSSA_HELPER_NINE_CHARACTER_TEAM;
const char* const helperctl = VOSSA_HELPERCTL;
const char* const fakeApp = VOSSA_FAKE_APP;
const char* const otherApp = VOSSA_OTHER_APP;
const char* const shippedProgram = VOSSA_HELPER_SHIPPED_PROGRAM;

// A client timeout no answer needs, even when the first peer check hashes the application
// under the sanitizers on a loaded machine; replies that must come are waited for this long.
constexpr double patient = 120;

class HelperDaemonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = whyNoDaemon(); !why.empty()) GTEST_SKIP() << why;
    ASSERT_FALSE(folder_.path().empty());
    state_ = folder_.path() + "/state";
    ASSERT_EQ(::mkdir(state_.c_str(), 0700), 0);
  }

  std::unique_ptr<Daemon> startDaemon(const std::string& name, const char* executable = program,
                                      std::vector<std::string> args = {},
                                      std::optional<std::uint32_t> asUser = std::nullopt) {
    return std::make_unique<Daemon>(executable, state_, folder_.path() + "/" + name + ".log", std::move(args), asUser);
  }

  // Runs one asynchronous call of the client until its completion (waiting generously: the
  // clients here time out well before), then `after` seconds more to catch a second completion.
  std::shared_ptr<Outcome> run(PollExecutor& executor, const std::function<void(HelperClient::Completion)>& call,
                               double after = 0) {
    auto outcome = std::make_shared<Outcome>();
    auto start = Clock::now();
    // A marker as long as the clients' own timeout: an answer before it did not come from the timeout.
    auto markerFired = std::make_shared<bool>(false);
    auto marker = executor.oneShot(patient, 0, [markerFired] { *markerFired = true; });
    call([outcome, start, markerFired, &executor](HelperReply reply) {
      if (++outcome->calls == 1) {
        outcome->reply = reply;
        outcome->seconds = secondsSince(start);
        outcome->beforeTimer = !*markerFired;
      }
      executor.stop();
    });
    {
      auto guard = executor.oneShot(2 * patient, 0, [&] { executor.stop(); });
      executor.run();
    }
    if (after > 0) {
      auto more = executor.oneShot(after, 0, [&] { executor.stop(); });
      executor.run();
    }
    return outcome;
  }

  // The application's way to the daemon: the fake application in <folder>/Applications/Vossa.app
  // relaying connections to it; the path the test connects to.
  std::string appSocket(const Daemon& daemon) {
    auto& relay = relays_[daemon.pid()];
    if (!relay) {
      if (!std::filesystem::exists(appExecutable())) placeApp(appPath(), fakeApp);
      std::string folder = folder_.path() + "/relay-" + std::to_string(daemon.pid());
      ::mkdir(folder.c_str(), 0755);
      relay = std::make_unique<AppRelay>(appExecutable(), daemon.socketPath(), folder + "/helper.sock");
      EXPECT_TRUE(relay->isReady());
    }
    return relay->socketPath();
  }

  // Runs vossa-helperctl against the daemon as the application; its printed answer.
  std::string runAsApp(const Daemon& daemon, const std::vector<std::string>& args) {
    return runHelperctl(helperctl, appSocket(daemon), args);
  }

  std::string appPath() const { return folder_.path() + "/Applications/Vossa.app"; }
  std::string appExecutable() const { return appPath() + "/Contents/MacOS/Vossa"; }

  TestFolder folder_;
  std::string state_;
  std::map<pid_t, std::unique_ptr<AppRelay>> relays_;
};

// ---- Start-up refusals ------------------------------------------------------------------------

TEST_F(HelperDaemonTest, RefusesToRunAsAnOrdinaryUserWithExit77) {
  auto daemon = startDaemon("user", program, {}, testUser);
  EXPECT_EQ(daemon->waitForExit(60), 77) << daemon->log();
  EXPECT_NE(daemon->log().find("The helper runs only as root, from launchd"), std::string::npos) << daemon->log();
}

TEST_F(HelperDaemonTest, RefusesATeamIdentifierOfNineCharactersWithExit78) {
  auto daemon = startDaemon("team", nineCharacterTeamProgram);
  EXPECT_EQ(daemon->waitForExit(60), 78) << daemon->log();
  EXPECT_NE(daemon->log().find("The helper has no team or app identifier in its Info.plist"), std::string::npos)
      << daemon->log();
}

TEST_F(HelperDaemonTest, OnlyTheExactFirstArgumentChoosesTheReopenMode) {
  // As an ordinary user the daemon ends with 77 at once; the reopen mode refuses missing
  // arguments with 64.
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const std::vector<Case> cases = {
      {{"--open-as-user"}, 64},
      {{"--OPEN-AS-USER"}, 77},
      {{"daemon", "--open-as-user"}, 77},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto daemon = startDaemon("mode" + std::to_string(i), program, cases[i].args, testUser);
    EXPECT_EQ(daemon->waitForExit(60), cases[i].code) << cases[i].args.front() << "\n" << daemon->log();
  }
}

// ---- Serving ----------------------------------------------------------------------------------

TEST_F(HelperDaemonTest, BeginThenSigtermExits75WithTheLockRecordedAndTheFlagReleasedAndARestartRelocks) {
  auto daemon = startDaemon("first");
  ASSERT_TRUE(daemon->waitForSocket()) << daemon->log();

  EXPECT_EQ(runAsApp(*daemon, {"begin", appPath(), "600"}), "holding") << daemon->log();
  EXPECT_TRUE(carriesImmutableFlag(appPath()));
  // A process outside any bundle is refused at once: its connection closes unanswered, long
  // before the client would give up waiting.
  PollExecutor executor;
  HelperClient outsider(appIdentity(), patient, executor, daemon->socketPath());
  auto refused = run(executor, [&](auto done) {
    outsider.begin(appPath(), vossa::Date::now() + 600, vossa::Date::now(), done);
  });
  EXPECT_EQ(refused->reply, HelperReply::silent);
  EXPECT_TRUE(refused->beforeTimer);  // not by the client's own timeout
  outsider.close();

  daemon->signal(SIGTERM);
  EXPECT_EQ(daemon->waitForExit(60), 75) << daemon->log();
  EXPECT_FALSE(carriesImmutableFlag(appPath()));
  std::string stored = readFile(state_ + "/commitment.json");
  EXPECT_NE(stored.find("\"locked\": true"), std::string::npos) << stored;

  auto second = startDaemon("second");
  ASSERT_TRUE(second->waitForSocket()) << second->log();
  EXPECT_TRUE(eventually([&] { return carriesImmutableFlag(appPath()); }, daemonPatience)) << second->log();
  EXPECT_EQ(runAsApp(*second, {"status"}).rfind("{\"holding\":true,", 0), 0u);

  // The owner ends it: the flag goes, and the daemon is idle again.
  EXPECT_EQ(runAsApp(*second, {"end"}), "notHolding");
  EXPECT_FALSE(carriesImmutableFlag(appPath()));
  second->signal(SIGTERM);
  EXPECT_EQ(second->waitForExit(60), 0) << second->log();
}

TEST_F(HelperDaemonTest, TakesTheSocketFromSocketActivationWithoutBindingItsOwn) {
  if (::access("/usr/bin/systemd-socket-activate", X_OK) != 0) GTEST_SKIP() << "systemd-socket-activate is missing";
  // The folder is made 700 here; a daemon that bound its own socket would make it 755.
  auto daemon = startDaemon(
      "activated", "/bin/sh",
      {"-c",
       "mkdir -m 700 /run/app.vossa.Vossa.helper && exec /usr/bin/systemd-socket-activate -l "
       "/run/app.vossa.Vossa.helper/helper.sock \"$0\"",
       program});
  ASSERT_TRUE(daemon->waitForSocket()) << daemon->log();
  PollExecutor executor;
  HelperClient client(appIdentity(), patient, executor, appSocket(*daemon));
  EXPECT_EQ(run(executor, [&](auto done) { client.heartbeat(false, done); })->reply, HelperReply::notHolding)
      << daemon->log();
  struct stat st {};
  ASSERT_EQ(::stat(("/proc/" + std::to_string(daemon->pid()) + "/root/run/app.vossa.Vossa.helper").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  client.close();
  daemon->signal(SIGTERM);
  EXPECT_EQ(daemon->waitForExit(60), 0) << daemon->log();
}

TEST_F(HelperDaemonTest, BadFramesCloseOnlyTheirOwnConnection) {
  auto daemon = startDaemon("frames");
  ASSERT_TRUE(daemon->waitForSocket()) << daemon->log();
  const std::string path = appSocket(*daemon);

  // A client that stays connected throughout and is still served at the end.
  int steady = connectRaw(path);
  ASSERT_GE(steady, 0);

  auto framed = [](const std::string& body) { return *vossa::helper::frames::frame(body); };
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::string tooLong = std::string("\x00\x01\x00\x01", 4);  // 65537 announced
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"oversized", tooLong + std::string(100, 'x')},
      {"empty frame", std::string(4, '\0')},
      {"not JSON", framed("hello")},
      {"not an object", framed("[1,2]")},
      {"unknown call", framed(R"({"id":1,"call":"unlock"})")},
      {"number for a Boolean", framed(R"({"id":1,"call":"heartbeat","sessionEnding":1})")},
      {"string for a date", framed(R"({"id":1,"call":"begin","appPath":"/A.app","until":"soon","started":0})")},
      {"negative id", framed(R"({"id":-1,"call":"status"})")},
      {"invalid UTF-8", framed("{\"id\":1,\"call\":\"begin\",\"appPath\":\"\xff\",\"until\":0,\"started\":0}")},
      {"Boolean nested 10 deep", framed(R"({"id":1,"call":"heartbeat","sessionEnding":)" + nested(10) + "}")},
      {"Boolean nested 1000 deep", framed(R"({"id":1,"call":"heartbeat","sessionEnding":)" + nested(1000) + "}")},
      {"a whole frame of [", framed(std::string(65536, '['))},
  };
  for (const auto& [name, bytes] : cases) {
    int fd = connectRaw(path);
    ASSERT_GE(fd, 0) << name;
    ASSERT_TRUE(sendAll(fd, bytes)) << name;
    bool closed = false;
    std::string answer = readUntilClosed(fd, closed);
    EXPECT_TRUE(closed) << name;
    EXPECT_TRUE(answer.empty()) << name;
    ::close(fd);
  }

  // A client that dies halfway through a frame.
  pid_t child = ::fork();
  if (child == 0) {
    int fd = connectRaw(path);
    if (fd >= 0) sendAll(fd, std::string("\x00\x00\x00\x40{\"id\"", 9));
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);

  // An absurd date is answered NO, and the connection stays usable.
  ASSERT_TRUE(sendAll(steady, framed(R"({"id":7,"call":"begin","appPath":"/Applications/Vossa.app","until":1e300,"started":0})")));
  ASSERT_TRUE(sendAll(steady, framed(R"({"id":8,"call":"status"})")));
  vossa::helper::frames::FrameReader reader;
  std::vector<vossa::helper::HelperResponse> replies;
  char buffer[1024];
  while (replies.size() < 2) {
    ssize_t n = ::recv(steady, buffer, sizeof(buffer), 0);
    ASSERT_GT(n, 0) << daemon->log();
    ASSERT_TRUE(reader.append(std::string_view(buffer, static_cast<std::size_t>(n))));
    while (auto body = reader.next()) replies.push_back(*vossa::helper::HelperResponse::parse(*body));
  }
  EXPECT_EQ(replies[0], (vossa::helper::HelperResponse{7, false}));
  EXPECT_EQ(replies[1], (vossa::helper::HelperResponse{8, vossa::helper::HelperStatus::idle}));
  ::close(steady);

  EXPECT_TRUE(daemon->isRunning());
  daemon->signal(SIGTERM);
  EXPECT_EQ(daemon->waitForExit(60), 0) << daemon->log();
}

TEST_F(HelperDaemonTest, AStoppedDaemonIsSilentAfterTheTimeoutAndItsLateReplyIsDropped) {
  auto daemon = startDaemon("stopped");
  ASSERT_TRUE(daemon->waitForSocket()) << daemon->log();
  PollExecutor executor;
  // A first connection with all the time it needs has the daemon check and remember the
  // application, so the client under test is answered well within its own timeout.
  HelperClient first(appIdentity(), patient, executor, appSocket(*daemon));
  ASSERT_EQ(run(executor, [&](auto done) { first.heartbeat(false, done); })->reply, HelperReply::notHolding)
      << daemon->log();
  first.close();
  constexpr double timeout = 5;
  HelperClient client(appIdentity(), timeout, executor, appSocket(*daemon));

  auto answered = run(executor, [&](auto done) { client.heartbeat(false, done); });
  EXPECT_EQ(answered->reply, HelperReply::notHolding);  // nothing held

  daemon->signal(SIGSTOP);
  auto silent = run(executor, [&](auto done) { client.heartbeat(false, done); });
  EXPECT_EQ(silent->reply, HelperReply::silent);
  EXPECT_GE(silent->seconds, 0.95 * timeout);  // the client's timeout, not a closed connection

  // Blocking, with its own limit of half a second: given up after that, while still stopped.
  auto start = Clock::now();
  client.sessionEnding();
  EXPECT_GE(secondsSince(start), 0.9 * HelperClient::sessionEndingWait);

  // The daemon wakes and answers the old heartbeat late: nothing more reaches the caller, and the
  // connection serves the next call normally.
  int lateCalls = 0;
  client.heartbeat(false, [&](HelperReply) { ++lateCalls; });
  daemon->signal(SIGCONT);
  auto next = run(executor, [&](auto done) { client.end(done); }, 0.3);
  EXPECT_EQ(next->reply, HelperReply::notHolding);
  EXPECT_EQ(next->calls, 1);
  EXPECT_EQ(lateCalls, 1);  // the heartbeat sent after the stop still got its own answer
  EXPECT_FALSE(client.hasConnection());  // closed after the end
  EXPECT_EQ(silent->calls, 1);           // its late reply was dropped

  daemon->signal(SIGTERM);
  EXPECT_EQ(daemon->waitForExit(60), 0) << daemon->log();
}

TEST_F(HelperDaemonTest, IdleDaemonExitsAfterThirtySecondsWhileAHeldConnectionKeepsAnotherAlive) {
  auto idle = startDaemon("idle");
  auto held = startDaemon("held");
  ASSERT_TRUE(idle->waitForSocket()) << idle->log();
  ASSERT_TRUE(held->waitForSocket()) << held->log();
  int connection = connectRaw(appSocket(*held));
  ASSERT_GE(connection, 0);
  // A connection the idle daemon refuses is not counted: it does not keep that daemon alive.
  int refused = connectRaw(idle->socketPath());
  ASSERT_GE(refused, 0);

  // It ends after one idle period, never before it (its life counts from the start). That it ends
  // at all is waited for generously: a loaded machine may run its ticks late, so no upper bound on
  // elapsed time is asserted.
  constexpr double idlePeriod = 30;
  auto code = idle->waitForExit(4 * idlePeriod);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << idle->log();
  auto seconds = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  };
  EXPECT_GE(seconds(idle->started(), idle->exitedAt()), idlePeriod - 0.5);

  ::close(refused);
  EXPECT_TRUE(held->isRunning()) << held->log();
  // After the close the count starts again: no exit at the next ticks.
  ::close(connection);
  EXPECT_FALSE(held->waitForExit(4.5).has_value());
  held->signal(SIGTERM);
  EXPECT_EQ(held->waitForExit(60), 0) << held->log();
}

// ---- Who may connect --------------------------------------------------------------------------

TEST_F(HelperDaemonTest, OnlyTheTrustedApplicationInItsBundleIsServedAndRefusalsLeaveNoTrace) {
  auto daemon = startDaemon("peers");
  ASSERT_TRUE(daemon->waitForSocket()) << daemon->log();
  placeApp(appPath(), fakeApp);
  std::filesystem::create_directories(folder_.path() + "/bin");
  std::filesystem::create_symlink(appExecutable(), folder_.path() + "/bin/Renamed");

  struct Case {
    std::string name;
    std::string executable;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"the application", appExecutable(), "admitted"},
      {"a link to it under another name", folder_.path() + "/bin/Renamed", "admitted"},
      {"the same program outside a bundle", fakeApp, "refused"},
      {"a copy at another path with another bundle identifier",
       placeApp(folder_.path() + "/Applications/Other.app", fakeApp, "com.example.Other"), "refused"},
      {"a different binary at the genuine path",
       placeApp(folder_.path() + "/Elsewhere/Applications/Vossa.app", otherApp), "refused"},
  };
  for (const auto& c : cases) EXPECT_EQ(probe(c.executable, daemon->socketPath()), c.answer) << c.name;

  // A raw connection of the test process: closed without an answer. The daemon may close it
  // before the frame is sent, so the send itself may fail.
  int fd = connectRaw(daemon->socketPath());
  ASSERT_GE(fd, 0);
  (void)sendAll(fd, *vossa::helper::frames::frame(R"({"id":1,"call":"status"})"));
  bool closed = false;
  EXPECT_EQ(readUntilClosed(fd, closed), "");
  EXPECT_TRUE(closed);
  ::close(fd);

  daemon->signal(SIGTERM);
  EXPECT_EQ(daemon->waitForExit(60), 0);
  EXPECT_EQ(daemon->log(), "");  // refusals are not logged
}

TEST_F(HelperDaemonTest, TheShippedHelperTrustsOnlyTheApplicationBuiltWithIt) {
  // The tests' application is not the one the shipped helper was built with.
  auto daemon = startDaemon("shipped", shippedProgram);
  ASSERT_TRUE(daemon->waitForSocket()) << daemon->log();
  EXPECT_EQ(probe(placeApp(appPath(), fakeApp), daemon->socketPath()), "refused");
  daemon->signal(SIGTERM);
  EXPECT_EQ(daemon->waitForExit(60), 0) << daemon->log();
}

}  // namespace VOSSA_FILE
}  // namespace
