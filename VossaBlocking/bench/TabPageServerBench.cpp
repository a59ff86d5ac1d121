// The request reader fed one byte at a time (its cost must grow linearly with the bytes), and the
// server's loopback throughput with the descriptors it leaves open.

#include <VossaBlocking/HTTPParser.h>
#include <VossaBlocking/TabPageServer.h>

#include <Foundation/ManualExecutor.h>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace vossa;
using namespace vossa::blocking;

namespace {
namespace VOSSA_FILE {

const std::string token = "0123456789abcdef0123456789abcdef";

// Feeds the bytes one by one, as a peer writing one byte per packet would.
void feedBytewise(benchmark::State& state, const std::string& bytes, bool expectResult) {
  for (auto _ : state) {
    HTTPParser::RequestReader reader{token};
    std::optional<HTTPParser::Parsed> result;
    for (char c : bytes) {
      result = reader.append(std::string_view(&c, 1));
      if (result) break;
    }
    if (result.has_value() != expectResult) state.SkipWithError("unexpected parse result");
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

int openDescriptors() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count - 3;  // ".", ".." and the folder's own descriptor
}

bool fetch(std::uint16_t port, const std::string& request, std::size_t expected) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
  std::size_t received = 0;
  char buffer[8192];
  while (ok) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    received += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return ok && received == expected;
}


static void BM_HeaderBlock64KiBBytewise(benchmark::State& state) {
  std::string bytes = "GET /" + token + "/pause?r=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  while (bytes.size() < 64 * 1024 - 40) bytes += "X-Filler: " + std::string(60, 'a') + "\r\n";
  bytes += "\r\n";
  feedBytewise(state, bytes, true);
}
BENCHMARK(BM_HeaderBlock64KiBBytewise)->Unit(benchmark::kMillisecond);

// Bytes that never end a header block, up to the 1,000,000-byte limit; the time per byte must
// stay about the same from one size to the next.
static void BM_BytesWithoutHeaderEndBytewise(benchmark::State& state) {
  std::string bytes = "GET /" + token + " HTTP/1.1\r\nX: ";
  bytes.resize(static_cast<std::size_t>(state.range(0)), 'a');
  feedBytewise(state, bytes, false);
}
BENCHMARK(BM_BytesWithoutHeaderEndBytewise)->Arg(64 * 1024)->Arg(256 * 1024)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// 8 client threads, one request per connection, each answered with 2 KB of text.
static void BM_LoopbackRequests8Clients(benchmark::State& state) {
  constexpr int clients = 8;
  constexpr int perClient = 50;
  const std::string body(2048, 'x');
  ManualExecutor executor;
  int before = openDescriptors();
  std::int64_t failures = 0;
  {
    TabPageServer server(executor, [&body](TabPageServer::Request, TabPageServer::Reply reply) {
      reply(TabPageServer::Response::text(body, "text/html; charset=utf-8"));
    });
    bool ready = false;
    server.start([&](auto result) { ready = result.has_value(); });
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready && std::chrono::steady_clock::now() < giveUp) {
      executor.runUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!ready) {
      state.SkipWithError("the server did not start");
      return;
    }
    std::uint16_t port = *server.port();
    std::string request = "GET /" + server.token() + "/pause?r=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::size_t expected = TabPageServer::Response::text(body, "text/html; charset=utf-8").serialized().size();
    for (auto _ : state) {
      std::vector<std::thread> threads;
      std::vector<int> failed(clients, 0);
      for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
          for (int i = 0; i < perClient; ++i)
            if (!fetch(port, request, expected)) ++failed[c];
        });
      for (auto& t : threads) t.join();
      for (int f : failed) failures += f;
    }
    server.stop();
  }
  state.SetItemsProcessed(state.iterations() * clients * perClient);
  state.counters["failed"] = static_cast<double>(failures);
  state.counters["fd_before"] = before;
  state.counters["fd_growth"] = openDescriptors() - before;
}
BENCHMARK(BM_LoopbackRequests8Clients)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace VOSSA_FILE
}  // namespace
