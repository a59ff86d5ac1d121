#pragma once
// A session probe for tests: a console user and a running answer that the test sets, with a
// record of every question.

#include <VossaHelperCore/SessionProbe.h>

#include <vector>

namespace vossa::helper {

class FakeSessionProbe final : public SessionProbe {
 public:
  struct Probe {
    std::string appPath;
    std::uint32_t uid;
    bool operator==(const Probe&) const = default;
  };

  std::optional<std::uint32_t> console;
  bool running = false;
  int consoleQueries = 0;
  std::vector<Probe> probes;

  explicit FakeSessionProbe(std::optional<std::uint32_t> console = std::nullopt) : console(console) {}

  std::optional<std::uint32_t> consoleUser() override {
    ++consoleQueries;
    return console;
  }
  bool isAppRunning(const std::string& appPath, std::uint32_t uid) override {
    probes.push_back({appPath, uid});
    return running;
  }

  int calls() const { return consoleQueries + static_cast<int>(probes.size()); }
};

}  // namespace vossa::helper
