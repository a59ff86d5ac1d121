#pragma once
// An app opener for tests: records every request.

#include <VossaHelperCore/AppOpener.h>

#include <vector>

namespace vossa::helper {

class FakeAppOpener final : public AppOpener {
 public:
  struct Open {
    std::string appPath;
    std::uint32_t uid;
    bool afterQuit;
    bool operator==(const Open&) const = default;
  };

  std::vector<Open> opens;

  void open(const std::string& appPath, std::uint32_t uid, bool afterQuit) override {
    opens.push_back({appPath, uid, afterQuit});
  }
};

}  // namespace vossa::helper
