// vossa-helperctl: talks to the helper daemon the way the application does, for manual checks.
//
//   vossa-helperctl [--socket PATH] begin APP_PATH SECONDS   hold the bundle for SECONDS from now
//   vossa-helperctl [--socket PATH] heartbeat [--session-ending]
//   vossa-helperctl [--socket PATH] end
//   vossa-helperctl [--socket PATH] session-ending          the blocking 500 ms heartbeat
//   vossa-helperctl [--socket PATH] status
//   vossa-helperctl [--socket PATH] hold SECONDS            keep a connection open for SECONDS
//
// `--timeout SECONDS` (before the command, with or after `--socket`) replaces the client's default
// wait for an answer: a slow first peer check (a loaded machine, a sanitizer build) needs longer.
//
// Prints the answer (holding, notHolding or silent; the status as JSON) and exits with 0 when
// the daemon answered, 69 when it was silent and 64 for a bad command line.

#include <VossaHelperCore/HelperClient.h>
#include <VossaHelperCore/HelperIdentity.h>

#include <Foundation/JSON.h>
#include <Foundation/PollExecutor.h>

#include <VossaIdentity.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int exitUsage = 64;
constexpr int exitSilent = 69;

int usage() {
  std::fprintf(stderr,
               "usage: vossa-helperctl [--socket PATH] [--timeout SECONDS] begin APP_PATH SECONDS | heartbeat [--session-ending] | "
               "end | session-ending | status | hold SECONDS\n");
  return exitUsage;
}

std::optional<double> seconds(const std::string& text) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value) || value < 0 || value > 1e9)
    return std::nullopt;
  return value;
}

const char* name(vossa::helper::HelperReply reply) {
  switch (reply) {
    case vossa::helper::HelperReply::holding: return "holding";
    case vossa::helper::HelperReply::notHolding: return "notHolding";
    case vossa::helper::HelperReply::silent: return "silent";
  }
  return "silent";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vossa;
  using namespace vossa::helper;

  std::vector<std::string> args(argv + 1, argv + argc);
  std::string socketPath;
  double timeout = HelperClient::defaultTimeout;
  while (args.size() >= 2 && (args[0] == "--socket" || args[0] == "--timeout")) {
    if (args[0] == "--socket") {
      socketPath = args[1];
    } else {
      auto value = seconds(args[1]);
      if (!value || *value <= 0) return usage();
      timeout = *value;
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage();

  auto identity = HelperIdentity::make(identity::appBundleID, identity::teamID);
  if (!identity) return usage();
  PollExecutor executor;
  HelperClient client(*identity, timeout, executor, socketPath);

  std::optional<HelperReply> answer;
  auto wait = [&] {
    executor.run();
    std::printf("%s\n", name(answer.value_or(HelperReply::silent)));
    return answer == HelperReply::silent ? exitSilent : 0;
  };
  auto done = [&](HelperReply reply) {
    answer = reply;
    executor.stop();
  };

  const std::string& command = args[0];
  if (command == "begin" && args.size() == 3) {
    auto duration = seconds(args[2]);
    if (!duration) return usage();
    Date now = Date::now();
    client.begin(args[1], now + *duration, now, done);
    return wait();
  }
  if (command == "heartbeat" && (args.size() == 1 || (args.size() == 2 && args[1] == "--session-ending"))) {
    client.heartbeat(args.size() == 2, done);
    return wait();
  }
  if (command == "end" && args.size() == 1) {
    client.end(done);
    return wait();
  }
  if (command == "session-ending" && args.size() == 1) {
    client.sessionEnding();
    return 0;
  }
  if (command == "status" && args.size() == 1) {
    auto status = client.statusNow(timeout);
    if (!status) {
      std::printf("silent\n");
      return exitSilent;
    }
    auto text = json::encodeWith(json::DateStrategy::secondsSince1970, json::Formatting::compact,
                                 [&](json::Encoder& e) {
                                   e.encode("holding", status->holding);
                                   e.encodeIfPresent("until", status->until);
                                   e.encode("locked", status->locked);
                                 });
    std::printf("%s\n", text ? text->c_str() : "{}");
    return 0;
  }
  if (command == "hold" && args.size() == 2) {
    auto duration = seconds(args[1]);
    if (!duration) return usage();
    if (!client.statusNow(timeout)) {
      std::printf("silent\n");
      return exitSilent;
    }
    std::printf("connected\n");
    std::fflush(stdout);
    // The connection stays open while the loop runs out the duration.
    TimerHandle end = executor.oneShot(*duration, 0, [&] { executor.stop(); });
    executor.run();
    return 0;
  }
  return usage();
}
