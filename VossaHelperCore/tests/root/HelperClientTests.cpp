// The application's client against small servers in this process (or a child that gives up
// root), on a real event loop. Needs root for the root-owned socket folder.

#include <VossaHelperCore/HelperClient.h>
#include <VossaHelperCore/VossaHelperXPC.h>

#include <Foundation/PollExecutor.h>

#include <gtest/gtest.h>

#include <support/TempFolder.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

using vossa::Date;
using vossa::PollExecutor;
using vossa::helper::HelperClient;
using vossa::helper::HelperIdentity;
using vossa::helper::HelperReply;
using vossa::helper::HelperRequest;
using vossa::helper::HelperResponse;
namespace frames = vossa::helper::frames;

namespace {
namespace VOSSA_FILE {

using Clock = std::chrono::steady_clock;
// A client timeout no call here reaches unless the test means it to; calls that must be answered
// (or refused) are waited for this long, and "at once" means well before it.
constexpr double patient = 60;
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

int listenOn(const std::string& path) {
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) return -1;
  return fd;
}

// Serves one connection at a time; `answer` gives the bytes to send for each request (empty:
// stay silent; absent: close the connection).
class FakeServer {
 public:
  using Answer = std::function<std::optional<std::string>(const HelperRequest&)>;

  FakeServer(const std::string& path, Answer answer) : answer_(std::move(answer)) {
    fd_ = listenOn(path);
    if (fd_ >= 0 && ::listen(fd_, 8) == 0) thread_ = std::thread([this] { serve(); });
  }
  ~FakeServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  int accepted() const { return accepted_; }

 private:
  void serve() {
    while (!stopping_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      ++accepted_;
      frames::FrameReader reader;
      char buffer[1024];
      bool open = true;
      while (open) {
        ssize_t n = ::recv(c, buffer, sizeof(buffer), 0);
        if (n <= 0 || !reader.append(std::string_view(buffer, static_cast<std::size_t>(n)))) break;
        while (auto body = reader.next()) {
          auto request = HelperRequest::parse(*body);
          auto bytes = request ? answer_(*request) : std::nullopt;
          if (!bytes) {
            open = false;
            break;
          }
          ::send(c, bytes->data(), bytes->size(), MSG_NOSIGNAL);
        }
      }
      ::close(c);
    }
  }

  Answer answer_;
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> accepted_{0};
};

std::string reply(std::uint64_t id, bool value) { return *frames::frame(*HelperResponse{id, value}.body()); }

class HelperClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a root-owned socket folder (CI runs the tests as root)";
    temp_.emplace(vossa::testsupport::TempFolderOptions{.prefix = "vossa-helperclienttest"});
    folder_ = temp_->path();
    ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);
    socket_ = folder_ + "/helper.sock";
  }

  std::unique_ptr<HelperClient> client(double timeout = 2.0, std::string path = {}) {
    auto identity = HelperIdentity::make("app.vossa.Vossa", "Q3R7HX5K8N");
    return std::make_unique<HelperClient>(*identity, timeout, executor_, path.empty() ? socket_ : path);
  }

  struct Outcome {
    HelperReply reply = HelperReply::silent;
    double seconds = -1;
    int calls = 0;
    bool beforePatientTimeout = false;  // answered before a timer as long as `patient` fired
  };
  // Starts a call, runs the loop until it is answered, then `after` seconds more.
  std::shared_ptr<Outcome> run(const std::function<void(HelperClient::Completion)>& call, double after = 0) {
    auto outcome = std::make_shared<Outcome>();
    auto start = Clock::now();
    auto patientTimerFired = std::make_shared<bool>(false);
    auto patientTimer = executor_.oneShot(patient, 0, [patientTimerFired] { *patientTimerFired = true; });
    call([outcome, start, patientTimerFired, this](HelperReply r) {
      if (++outcome->calls == 1) {
        outcome->reply = r;
        outcome->seconds = secondsSince(start);
        outcome->beforePatientTimeout = !*patientTimerFired;
      }
      executor_.stop();
    });
    {
      auto guard = executor_.oneShot(2 * patient, 0, [this] { executor_.stop(); });
      executor_.run();
    }
    if (after > 0) {
      auto more = executor_.oneShot(after, 0, [this] { executor_.stop(); });
      executor_.run();
    }
    return outcome;
  }

  PollExecutor executor_;
  std::optional<vossa::testsupport::TempFolder> temp_;
  std::string folder_;
  std::string socket_;
};

TEST_F(HelperClientTest, MapsEachCallsReplyAndClosesAfterAnEnd) {
  FakeServer server(socket_, [](const HelperRequest& r) {
    bool answer = std::holds_alternative<HelperRequest::Begin>(r.call);  // begin YES, the rest NO
    return reply(r.id, answer);
  });
  auto c = client();
  Date now = Date::now();
  EXPECT_EQ(run([&](auto done) { c->begin("/Applications/Vossa.app", now + 60, now, done); })->reply,
            HelperReply::holding);
  EXPECT_EQ(run([&](auto done) { c->heartbeat(false, done); })->reply, HelperReply::notHolding);
  EXPECT_TRUE(c->hasConnection());
  EXPECT_EQ(run([&](auto done) { c->end(done); })->reply, HelperReply::notHolding);
  EXPECT_FALSE(c->hasConnection());
  // The next call opens a new connection.
  EXPECT_EQ(run([&](auto done) { c->begin("/Applications/Vossa.app", now + 60, now, done); })->reply,
            HelperReply::holding);
  EXPECT_EQ(server.accepted(), 2);
}

TEST_F(HelperClientTest, IsSilentAtOnceWithoutATrustworthyServer) {
  // No socket at all.
  auto c0 = client(patient);
  auto none = run([&](auto done) { c0->heartbeat(false, done); });

  // A socket whose folder someone else may write to.
  ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0);
  FakeServer open(socket_, [](const HelperRequest& r) { return reply(r.id, true); });
  auto c1 = client(patient);
  auto writable = run([&](auto done) { c1->heartbeat(false, done); });
  ASSERT_EQ(::chmod(folder_.c_str(), 0755), 0);

  // A server that does not run as root (it binds as root, then gives up root before listening:
  // the credentials a client sees are those of the listen call).
  std::string other = folder_ + "/user.sock";
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    int fd = listenOn(other);
    if (fd < 0 || ::setresgid(4242, 4242, 4242) != 0 || ::setresuid(4242, 4242, 4242) != 0 || ::listen(fd, 8) != 0)
      ::_exit(1);
    [[maybe_unused]] auto w = ::write(ready[1], "x", 1);
    for (;;) {
      int c = ::accept(fd, nullptr, nullptr);
      char buffer[256];
      if (c >= 0 && ::recv(c, buffer, sizeof(buffer), 0) > 0) {
        std::string r = reply(1, true);
        ::send(c, r.data(), r.size(), MSG_NOSIGNAL);
      }
    }
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  auto c2 = client(patient, other);
  auto notRoot = run([&](auto done) { c2->heartbeat(false, done); });
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);

  for (const auto* outcome : {none.get(), writable.get(), notRoot.get()}) {
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_EQ(outcome->reply, HelperReply::silent);
    EXPECT_GE(outcome->seconds, 0);
    EXPECT_TRUE(outcome->beforePatientTimeout);  // not by the client's own timeout
  }
  EXPECT_EQ(open.accepted(), 0);
  EXPECT_FALSE(c2->hasConnection());
}

TEST_F(HelperClientTest, ASilentServerTimesOutOnceAndALateReplyIsDropped) {
  std::atomic<int> seen{0};
  std::string held;
  std::mutex mutex;
  FakeServer server(socket_, [&](const HelperRequest& r) -> std::optional<std::string> {
    // The first request goes unanswered until the second arrives; both are then answered.
    if (++seen == 1) {
      std::lock_guard lock(mutex);
      held = reply(r.id, true);
      return std::string();
    }
    std::lock_guard lock(mutex);
    return held + reply(r.id, false);
  });
  constexpr double timeout = 3;
  auto c = client(timeout);
  auto first = run([&](auto done) { c->heartbeat(false, done); });
  EXPECT_EQ(first->reply, HelperReply::silent);
  EXPECT_GE(first->seconds, 0.95 * timeout);

  auto second = run([&](auto done) { c->heartbeat(false, done); }, 0.2);
  EXPECT_EQ(second->reply, HelperReply::notHolding);  // its own reply, not the late YES
  EXPECT_EQ(second->calls, 1);
  EXPECT_EQ(first->calls, 1);
}

TEST_F(HelperClientTest, AClosedConnectionIsSilentAtOnceAndTheBlockingCallsKeepTheirLimits) {
  std::atomic<int> endingHeartbeats{0};
  FakeServer server(socket_, [&](const HelperRequest& r) -> std::optional<std::string> {
    if (std::holds_alternative<HelperRequest::Begin>(r.call)) return std::nullopt;  // hang up
    if (std::holds_alternative<HelperRequest::End>(r.call)) return std::string();   // never answer
    if (const auto* h = std::get_if<HelperRequest::Heartbeat>(&r.call); h && h->sessionEnding) ++endingHeartbeats;
    return reply(r.id, true);
  });
  auto c = client(patient);
  Date now = Date::now();
  auto hungUp = run([&](auto done) { c->begin("/Applications/Vossa.app", now + 60, now, done); });
  EXPECT_EQ(hungUp->reply, HelperReply::silent);
  EXPECT_TRUE(hungUp->beforePatientTimeout);  // not by the client's own timeout
  EXPECT_FALSE(c->hasConnection());

  c->sessionEnding();  // a heartbeat saying the session ends, on a new connection that stays
  EXPECT_EQ(endingHeartbeats.load(), 1);
  EXPECT_TRUE(c->hasConnection());

  auto start = Clock::now();
  EXPECT_EQ(c->endNow(0.3), HelperReply::silent);
  EXPECT_GE(secondsSince(start), 0.28);
  EXPECT_FALSE(c->hasConnection());
}

}  // namespace VOSSA_FILE
}  // namespace
