/*
 * Drives a TabPageServer over real loopback sockets, from starting it to stopping it, and checks
 * the exact bytes that come back. The test thread pumps a ManualExecutor to receive the completion
 * of start, while the handler runs off that thread, so the fixture guards what the two share with
 * a mutex. A test sets the limits with make if the defaults don't suit, calls start for the port,
 * then talks to it through the loopback helpers. Held replies let a test decide when, from where
 * and whether a request is answered. The last test runs the demo program as a child process
 * instead.
 */
#include <VossaBlocking/TabPageServer.h>

#include "LoopbackHTTP.h"

#include <Foundation/JSON.h>
#include <Foundation/ManualExecutor.h>

#include <support/RunUntil.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace vossa;
using namespace vossa::blocking;

namespace {
namespace VOSSA_FILE {

using Request = TabPageServer::Request;
using Response = TabPageServer::Response;

using namespace std::chrono_literals;
using namespace loopback_http;

// Runs the executor's posted calls until `done` holds (or patience runs out).
bool pumpUntil(ManualExecutor& executor, const std::function<bool()>& done) {
  // runUntil takes its limit in seconds and count() drops the unit, so patience has to be a
  // duration counted in seconds.
  return testsupport::runUntil(executor, done, static_cast<double>(patience.count()));
}

// The blank line at the end completes the request, so tests that need an unfinished one write
// their text by hand. The host goes in verbatim and may carry a port.
std::string get(const std::string& target, const std::string& host = "127.0.0.1") {
  return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

// A server on a ManualExecutor whose handler records each request and answers it with its
// path, or holds the replies back when `hold` is set.
struct ServerFixture : ::testing::Test {
  ManualExecutor executor;
  // Guards requests, held and hold once the server runs. Tests set hold without it only before
  // start.
  std::mutex mutex;
  std::vector<Request> requests;
  std::vector<TabPageServer::Reply> held;
  bool hold = false;
  // Declared last so that it is destroyed first: its handler captures the fixture and uses the
  // mutex and both vectors, which must still exist then.
  std::unique_ptr<TabPageServer> server;

  // Has to come before start when a test needs other limits, because start makes a server with the
  // defaults if there is none.
  void make(double idleDeadline = 10, std::size_t maxConnections = 64) {
    server = std::make_unique<TabPageServer>(
        executor,
        [this](Request request, TabPageServer::Reply reply) {
          std::lock_guard lock(mutex);
          // Recorded before the answer goes out, so a test that has read the answer can rely on
          // finding the request here. It is copied, not moved, because the path is still needed
          // below.
          requests.push_back(request);
          if (hold)
            held.push_back(std::move(reply));
          else
            reply(Response::text("path " + request.path, "text/plain"));
        },
        idleDeadline, maxConnections);
  }

  // Starts the server and waits for its completion; the port.
  std::uint16_t start() {
    if (!server) make();
    std::optional<Expected<void, TabPageServer::StartError>> result;
    server->start([&](Expected<void, TabPageServer::StartError> r) { result.emplace(std::move(r)); });
    // EXPECT and not ASSERT, since ASSERT returns without a value and this method has to return a
    // port. After a failure the caller gets 0.
    EXPECT_TRUE(pumpUntil(executor, [&] { return result.has_value(); }));
    EXPECT_TRUE(result && *result);
    return server->port().value_or(0);
  }

  std::size_t requestCount() {
    std::lock_guard lock(mutex);
    return requests.size();
  }
  std::size_t heldCount() {
    std::lock_guard lock(mutex);
    return held.size();
  }
  // Moves the reply out but leaves its slot in place, so the indices of the other replies stay
  // valid whatever order they are taken in. An index past the end throws.
  TabPageServer::Reply takeHeld(std::size_t i) {
    std::lock_guard lock(mutex);
    return std::move(held.at(i));
  }
};

// Uses the library's own serializer, so a comparison with it shows which response was sent, not
// that the wire format is right. The 403 spelled out byte by byte below covers the format.
std::string ok(const std::string& body) { return Response::text(body, "text/plain").serialized(); }


TEST_F(ServerFixture, AddressesExistOnlyWhileTheListenerIsReady) {
  make();
  const std::string token = server->token();
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
  EXPECT_NE(TabPageServer(executor, {}).token(), token);  // new for every server

  // The token exists from construction, but without a listener there is no port to build an
  // address from.
  EXPECT_EQ(server->url("/pause?r=X"), std::nullopt);
  std::optional<Expected<void, TabPageServer::StartError>> result;
  server->start([&](auto r) { result.emplace(std::move(r)); });
  ASSERT_TRUE(pumpUntil(executor, [&] { return result.has_value(); }));
  ASSERT_TRUE(*result);
  std::uint16_t port = server->port().value_or(0);
  ASSERT_NE(port, 0);
  EXPECT_EQ(server->url("/pause?r=X"), "http://127.0.0.1:" + std::to_string(port) + "/" + token + "/pause?r=X");

  server->stop();
  EXPECT_EQ(server->url("/pause?r=X"), std::nullopt);
  EXPECT_EQ(server->port(), std::nullopt);
  // The port was saved before stop, as the server no longer reports one. ECONNREFUSED shows that
  // the listening socket is really gone and not merely silent.
  EXPECT_EQ(connectTo(port), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
  server->stop();  // harmless twice
}

TEST_F(ServerFixture, ASecondStartFailsAndADestroyedServerLeavesNoListener) {
  std::uint16_t port = start();
  std::optional<Expected<void, TabPageServer::StartError>> again;
  server->start([&](auto r) { again.emplace(std::move(r)); });
  ASSERT_TRUE(pumpUntil(executor, [&] { return again.has_value(); }));
  // The second start reports its failure through its own completion and leaves the running
  // listener and its port alone.
  EXPECT_FALSE(*again);
  EXPECT_EQ(server->port(), port);  // still serving

  server.reset();
  EXPECT_EQ(connectTo(port), -1);
  EXPECT_EQ(errno, ECONNREFUSED);
}

TEST_F(ServerFixture, RequestsUnderTheTokenReachTheHandlerAndOthersAreForbidden) {
  std::uint16_t port = start();
  const std::string t = "/" + server->token();
  struct Case {
    std::string request;
    std::string answer;
  };
  const Case cases[] = {
      {get(t), ok("path /")},
      {get(t + "/"), ok("path /")},
      {get(t + "/pause?r=1&r=2", "localhost:8080"), ok("path /pause")},
      {get(t + "x"), Response::forbidden().serialized()},
      {get(t, "LOCALHOST"), Response::forbidden().serialized()},
      {get(t, "[::1]"), Response::forbidden().serialized()},
      {get(t, "example.com"), Response::forbidden().serialized()},
      {"GET " + t + " HTTP/1.1\r\n\r\n", Response::forbidden().serialized()},  // no Host
      {"GET\r\nHost: 127.0.0.1\r\n\r\n", Response::forbidden().serialized()},
      {"\r\n" + get(t), Response::forbidden().serialized()},
      {"GET " + t + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX: \xC3\x28\r\n\r\n", Response::forbidden().serialized()},
      {"POST " + t + "/e HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: -1\r\n\r\n", Response::forbidden().serialized()},
      {"POST " + t + "/e HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 18446744073709551617\r\n\r\n",
       Response::badRequest().serialized()},
  };
  for (const auto& c : cases) EXPECT_EQ(exchange(port, {c.request}), c.answer) << c.request;

  // The forbidden answer to the letter.
  EXPECT_EQ(exchange(port, {get(t, "example.com")}),
            "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain\r\nContent-Length: 9\r\nCache-Control: no-store\r\n"
            "Referrer-Policy: no-referrer\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\nForbidden");
  std::lock_guard lock(mutex);
  ASSERT_EQ(requests.size(), 3u);  // only the first three
  // Of a repeated query key the last value counts: r=1&r=2 leaves r as "2".
  EXPECT_EQ(requests[2], (Request{"GET", "/pause", {{"r", "2"}}, ""}));
}

TEST_F(ServerFixture, ARequestIsPutTogetherFromManyReadsAndWaitsForItsBody) {
  std::uint16_t port = start();
  const std::string t = "/" + server->token();
  // The cuts fall inside the method, between \r and \n, inside a header name, inside the blank
  // line and inside the body. Content-Length 11 covers "hello" (5) and " world" (6); the bytes
  // after that are ignored.
  EXPECT_EQ(exchange(port, {"PO", "ST " + t + "/event?r=7&flag HTTP/1.1\r", "\nHost: 127.0.0.1\r\nContent-Le",
                            "ngth: 11\r\n\r", "\nhello", " world and bytes beyond"}),
            ok("path /event"));
  // Without a Content-Length the body is empty, even when bytes follow the header block.
  EXPECT_EQ(exchange(port, {"POST " + t + "/event HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nnot a body"}), ok("path /event"));
  std::lock_guard lock(mutex);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], (Request{"POST", "/event", {{"r", "7"}, {"flag", ""}}, "hello world"}));
  EXPECT_EQ(requests[1].body, "");
}

TEST_F(ServerFixture, ConnectionsWithoutAWholeRequestGetNoAnswer) {
  // Short, because the cases below that wait for the deadline take at least this long each.
  make(/*idleDeadline=*/0.2);
  std::uint16_t port = start();
  const std::string t = "/" + server->token();
  // The peer ends its side early.
  int fd = connectTo(port);
  ASSERT_GE(fd, 0);
  // The blank line is missing, so the header block never ends. Shutting down only the writing side
  // keeps the socket readable, and the empty result means that the server closed without sending a
  // byte.
  sendAll(fd, "GET " + t + " HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  ::shutdown(fd, SHUT_WR);
  EXPECT_EQ(receiveAll(fd), "");
  ::close(fd);
  // A body that never arrives, and a silent peer: closed once the deadline passes.
  EXPECT_EQ(exchange(port, {"POST " + t + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\nab"}), "");
  EXPECT_EQ(exchange(port, {}), "");
  // 1,000,001 bytes without the end of a header block.
  EXPECT_EQ(exchange(port, {"GET " + t + " HTTP/1.1\r\nX: " + std::string(1'000'001, 'a')}), "");
  // An unfinished request must not reach the handler at all, whichever way its connection ended.
  EXPECT_EQ(requestCount(), 0u);
  // The server still serves.
  EXPECT_EQ(exchange(port, {get(t + "/after")}), ok("path /after"));
}

TEST_F(ServerFixture, RepliesComeFromAnyThreadInAnyOrder) {
  hold = true;
  std::uint16_t port = start();
  const std::string t = "/" + server->token();
  std::string first, second, dropped, twice;
  std::thread a([&] { first = exchange(port, {get(t + "/first")}); });
  // Each client starts only after the request before it is held, which fixes the indices: 0 first,
  // 1 second, 2 dropped, 3 twice.
  ASSERT_TRUE(pumpUntil(executor, [&] { return heldCount() == 1; }));
  std::thread b([&] { second = exchange(port, {get(t + "/second")}); });
  ASSERT_TRUE(pumpUntil(executor, [&] { return heldCount() == 2; }));
  std::thread c([&] { dropped = exchange(port, {get(t + "/dropped")}); });
  ASSERT_TRUE(pumpUntil(executor, [&] { return heldCount() == 3; }));
  std::thread d([&] { twice = exchange(port, {get(t + "/twice")}); });
  ASSERT_TRUE(pumpUntil(executor, [&] { return heldCount() == 4; }));

  // Answers the later request first and from a thread of its own, so neither the order of arrival
  // nor the handler's thread matters to a reply.
  std::thread([reply = takeHeld(1)] { reply(Response::text("second", "text/plain")); }).join();
  b.join();
  EXPECT_EQ(second, ok("second"));
  EXPECT_EQ(first, "");  // still waiting
  std::thread([reply = takeHeld(0)] { reply(Response::notFound()); }).join();
  a.join();
  EXPECT_EQ(first, Response::notFound().serialized());
  {
    // The braces destroy the reply before c.join(), and its destruction is what ends the client's
    // exchange with nothing received.
    auto givenUp = takeHeld(2);  // dropped without an answer
  }
  c.join();
  EXPECT_EQ(dropped, "");
  auto reply = takeHeld(3);
  reply(Response::text("once", "text/plain"));
  // The first call settles the request, and this one has no effect on what the client reads.
  reply(Response::text("twice", "text/plain"));
  d.join();
  EXPECT_EQ(twice, ok("once"));
}

TEST_F(ServerFixture, ALateReplyAfterStopIsDropped) {
  hold = true;
  std::uint16_t port = start();
  // A value that no exchange returns here, so the empty string below proves that the client
  // finished and received nothing.
  std::string answer = "unset";
  std::thread client([&] { answer = exchange(port, {get("/" + server->token())}); });
  ASSERT_TRUE(pumpUntil(executor, [&] { return heldCount() == 1; }));
  // Closes the held connection too, which lets the client's join return without any reply being
  // given.
  server->stop();
  client.join();
  EXPECT_EQ(answer, "");
  takeHeld(0)(Response::text("late", "text/plain"));
  server.reset();
  // A reply kept past the server's life does nothing either.
}

TEST_F(ServerFixture, AServerStartedAgainIgnoresRepliesFromItsEarlierRun) {
  hold = true;
  std::uint16_t port = start();
  std::string earlier = "unset";
  std::thread a([&] { earlier = exchange(port, {get("/" + server->token() + "/earlier")}); });
  ASSERT_TRUE(pumpUntil(executor, [&] { return heldCount() == 1; }));
  server->stop();
  a.join();
  EXPECT_EQ(earlier, "");

  // The same server object starts again, since start makes one only if there is none. The port is
  // read anew because it may differ from the earlier run's.
  port = start();
  std::string later;
  std::thread b([&] { later = exchange(port, {get("/" + server->token() + "/later")}); });
  ASSERT_TRUE(pumpUntil(executor, [&] { return heldCount() == 2; }));
  // The stale reply goes first on purpose: if it were matched to the new run's connection, the
  // client would read "stale" instead of "fresh".
  takeHeld(0)(Response::text("stale", "text/plain"));
  takeHeld(1)(Response::text("fresh", "text/plain"));
  b.join();
  EXPECT_EQ(later, ok("fresh"));
}

TEST_F(ServerFixture, WhenFullTheConnectionWhoseRequestBeganFirstMakesRoom) {
  // The held request and the three slow ones fill all four places. With a 60 second deadline, none
  // of them should time out during the test.
  make(/*idleDeadline=*/60, /*maxConnections=*/4);
  hold = true;
  std::uint16_t port = start();
  const std::string t = "/" + server->token();
  // One request held by the handler, then three connections that never finish theirs.
  int held = connectTo(port);
  ASSERT_GE(held, 0);
  sendAll(held, get(t + "/held"));
  ASSERT_TRUE(pumpUntil(executor, [&] { return heldCount() == 1; }));
  {
    // The server is running now and its handler reads hold under this lock.
    std::lock_guard lock(mutex);
    hold = false;
  }
  std::vector<int> slow;
  for (int i = 0; i < 3; ++i) {
    slow.push_back(connectTo(port));
    ASSERT_GE(slow.back(), 0);
    // Stops in the middle of the target, so the text sent later can complete it to
    // "/<token>/later".
    sendAll(slow.back(), "GET " + t);
    std::this_thread::sleep_for(50ms);  // the server reads each before the next comes
  }
  // A new request pushes out the oldest unfinished one; the others and the held one stay.
  EXPECT_EQ(exchange(port, {get(t + "/new")}), ok("path /new"));
  // A close by the peer also reports POLLIN. The wait of 10 seconds is well below the 60 second
  // deadline, so a close seen here comes from making room, not from time running out.
  pollfd closed{slow[0], POLLIN, 0};
  ASSERT_EQ(::poll(&closed, 1, 10'000), 1) << "the oldest unfinished request was not closed";
  EXPECT_EQ(receiveAll(slow[0]), "");
  for (int i : {1, 2}) {
    sendAll(slow[i], "/later HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(receiveAll(slow[i]), ok("path /later")) << i;
  }
  // The held request is the oldest of all but was complete, so it was not the one to make room and
  // can still be answered.
  takeHeld(0)(Response::text("held", "text/plain"));
  EXPECT_EQ(receiveAll(held), ok("held"));
  for (int fd : slow) ::close(fd);
  ::close(held);
}

TEST_F(ServerFixture, ARequestThatTricklesInIsClosedAtTheDeadlineFromItsFirstByte) {
  make(/*idleDeadline=*/0.3);
  std::uint16_t port = start();
  const std::string request = get("/" + server->token() + "/slow");
  int fd = connectTo(port);
  ASSERT_GE(fd, 0);
  // A byte every 50 ms, each far within the deadline, for ten deadlines in all.
  for (std::size_t i = 0; i + 1 < request.size() && i < 60; ++i) {
    sendAll(fd, request.substr(i, 1));
    std::this_thread::sleep_for(50ms);
  }
  // The request is 72 bytes long, so the loop sends 60 and this sends the last 12. The request is
  // then complete, and only the deadline counted from its first byte explains the empty answer.
  sendAll(fd, request.substr(std::min<std::size_t>(60, request.size() - 1)));
  EXPECT_EQ(receiveAll(fd), "");
  ::close(fd);
  EXPECT_EQ(requestCount(), 0u);
}

TEST_F(ServerFixture, APeerThatLeavesWhileItsRequestIsHeldFreesItsPlace) {
  // With a single place, the held request blocks everyone else until its connection ends.
  make(/*idleDeadline=*/60, /*maxConnections=*/1);
  hold = true;
  std::uint16_t port = start();
  int fd = connectTo(port);
  ASSERT_GE(fd, 0);
  sendAll(fd, get("/" + server->token() + "/held"));
  // No pumping is needed here: the handler does not wait for the executor, which only start's
  // completion goes through.
  ASSERT_TRUE(testsupport::eventually([&] { return heldCount() == 1; }));
  {
    std::lock_guard lock(mutex);
    hold = false;
  }
  ::close(fd);
  // The only place is free again once the server sees the hang-up, long before the idle deadline.
  EXPECT_TRUE(testsupport::eventually(
      [&] { return exchange(port, {get("/" + server->token() + "/after")}) == ok("path /after"); }, 10));
}

TEST_F(ServerFixture, AnAnswerThePeerDoesNotTakeIsCutOffAtTheDeadline) {
  // 32 << 20 is 33,554,432 bytes. Being constexpr, it can be used in the handler without a
  // capture.
  constexpr std::size_t size = 32 << 20;  // far beyond what the socket buffers hold
  server = std::make_unique<TabPageServer>(
      executor, [](Request, TabPageServer::Reply reply) { reply(Response::text(std::string(size, 'x'), "text/plain")); },
      /*idleDeadline=*/0.2);
  std::uint16_t port = start();
  // A small receive buffer makes the server's writes stall early, because this side reads nothing
  // for a while.
  int fd = connectTo(port, /*receiveBuffer=*/4096);
  ASSERT_GE(fd, 0);
  sendAll(fd, get("/" + server->token()));
  std::this_thread::sleep_for(3s);  // many deadlines long, without reading
  std::string received = receiveAll(fd);
  ::close(fd);
  EXPECT_GT(received.size(), 0u);
  // A whole answer would be longer than size, as the headers come on top of the body, so anything
  // shorter was cut off.
  EXPECT_LT(received.size(), size);
}

TEST(TabPageDemoTests, PrintsItsAddressAndAnswersWithTheRequestAsJSON) {
  int out[2];
  // Close-on-exec closes both pipe ends in the demo. The copy that dup2 makes on standard output
  // does not inherit the flag and stays open.
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    execl(VOSSA_TABPAGE_DEMO, VOSSA_TABPAGE_DEMO, nullptr);
    // Reached only if execl fails. _exit skips the exit handlers and buffers copied from the test
    // process.
    _exit(127);
  }
  ::close(out[1]);
  // With the parent's writing end closed, a demo that dies without printing ends the read loop at
  // end of file instead of blocking it.
  std::string line;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  // http://127.0.0.1:<port>/<token>/
  const std::string prefix = "http://127.0.0.1:";
  ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
  auto slash = line.find('/', prefix.size());
  ASSERT_NE(slash, std::string::npos) << line;
  // The prefix is 17 characters long, so with port 5000 the slash is at index 21 and the 4
  // characters from index 17 are the port.
  auto port = static_cast<std::uint16_t>(std::stoi(line.substr(prefix.size(), slash - prefix.size())));
  std::string target = line.substr(slash) + "timeline?r=%C3%A9&x";
  std::string answer = exchange(port, {"POST " + target + " HTTP/1.1\r\nHost: localhost\r\nContent-Length: 2\r\n\r\nhi"});
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  // The demo must handle SIGTERM and exit with 0; being killed by the signal would make WIFEXITED
  // false.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  auto bodyStart = answer.find("\r\n\r\n");
  ASSERT_NE(bodyStart, std::string::npos) << answer;
  EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n", 0), 0u) << answer;
  struct Echo {
    std::string method, path, body;
    std::map<std::string, std::string> query;
    std::int64_t bodyLength = 0;
  } echo;
  auto decoded = json::decodeWith(answer.substr(bodyStart + 4), json::DateStrategy::secondsSince1970,
                                  [&](const json::Decoder& d) {
                                    echo.method = d.decode<std::string>("method");
                                    echo.path = d.decode<std::string>("path");
                                    echo.body = d.decode<std::string>("body");
                                    echo.query = d.decode<std::map<std::string, std::string>>("query");
                                    echo.bodyLength = d.decode<std::int64_t>("bodyLength");
                                  });
  ASSERT_TRUE(decoded) << answer;
  EXPECT_EQ(echo.method, "POST");
  EXPECT_EQ(echo.path, "/timeline");
  // %C3%A9 is decoded to the UTF-8 "é", and a key without "=" gets an empty value.
  EXPECT_EQ(echo.query, (std::map<std::string, std::string>{{"r", "é"}, {"x", ""}}));
  EXPECT_EQ(echo.body, "hi");
  EXPECT_EQ(echo.bodyLength, 2);
}

}  // namespace VOSSA_FILE
}  // namespace
