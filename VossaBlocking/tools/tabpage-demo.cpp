// vossa-tabpage-demo: runs a tab-page server, prints its address and answers every request under
// its token with the request as JSON (the body as text when it is UTF-8, and its length), until
// SIGINT or SIGTERM.

#include <VossaBlocking/TabPageServer.h>

#include <Foundation/JSON.h>
#include <Foundation/PollExecutor.h>
#include <Foundation/Text.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace vossa;
using vossa::blocking::TabPageServer;

namespace {
namespace VOSSA_FILE {

std::string requestJSON(const TabPageServer::Request& request) {
  auto json = json::encodeWith(json::DateStrategy::secondsSince1970, json::Formatting::pretty, [&](json::Encoder& e) {
    e.encode("method", request.method);
    e.encode("path", request.path);
    e.encode("query", request.query);
    if (text::isValidUTF8(request.body)) e.encode("body", request.body);
    e.encode("bodyLength", static_cast<std::uint64_t>(request.body.size()));
  });
  return json ? *json + "\n" : "{}\n";
}

}  // namespace VOSSA_FILE
}  // namespace

using VOSSA_FILE::requestJSON;

int main() {
  PollExecutor executor;
  // Before the server's thread starts, so that it inherits the blocked signals.
  auto interrupt = executor.watchSignal(SIGINT, [&] { executor.stop(); });
  auto terminate = executor.watchSignal(SIGTERM, [&] { executor.stop(); });
  TabPageServer server(executor, [](TabPageServer::Request request, TabPageServer::Reply reply) {
    reply(TabPageServer::Response::text(requestJSON(request), "application/json"));
  });
  int status = 0;
  server.start([&](Expected<void, TabPageServer::StartError> result) {
    if (!result) {
      std::fprintf(stderr, "vossa-tabpage-demo: the server didn't start: %s\n", result.error().description.c_str());
      status = 1;
      executor.stop();
      return;
    }
    std::printf("%s\n", server.url("/")->c_str());
    std::fflush(stdout);
  });
  executor.run();
  server.stop();
  return status;
}
