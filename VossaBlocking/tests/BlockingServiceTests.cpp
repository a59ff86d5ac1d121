#include <VossaBlocking/BlockingService.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace vossa;
using namespace vossa::blocking;

namespace {
namespace VOSSA_FILE {

// A policy that blocks everything and records what it is asked.
class RecordingPolicy final : public BlockingPolicy {
 public:
  explicit RecordingPolicy(std::vector<std::string>& log) : log_(log) {}
  std::optional<BlockDecision> decision(const AppIdentity& app) override {
    log_.push_back("decision " + app.bundleID);
    return BlockDecision{"Blocked", std::nullopt, std::nullopt, std::nullopt};
  }
  std::optional<BlockDecision> decision(const std::string& host, const KnownBrowser&) override {
    log_.push_back("website " + host);
    return std::nullopt;
  }
  void didReach(const Reach&) override { log_.push_back("reach"); }
  platform::AnyView veilContent(const Reach&) override { return {}; }
  platform::AnyView restingContent(const AppIdentity&, const BlockDecision&, BlockDecision::Resting) override {
    return {};
  }

 private:
  std::vector<std::string>& log_;
};

// A service that asks its policy about one application on every refresh, and whose health the
// test sets.
class AskingService final : public BlockingService {
 public:
  void start() override {}
  void stop() override {}
  void refresh() override {
    if (BlockingPolicy* p = policy()) p->decision(AppIdentity{"com.example.Notes", "Notes", 1, std::nullopt});
  }
  void finish(const Reach&, const PauseOutcome&) override {}
  void recheckHealth() override {}
  using BlockingService::updateHealth;
};


TEST(BlockingServiceTests, APolicyThatIsGoneReadsAsNoneAndIsNeverCalled) {
  std::vector<std::string> log;
  AskingService service;
  EXPECT_EQ(service.policy(), nullptr);
  auto policy = std::make_unique<RecordingPolicy>(log);
  service.setPolicy(policy.get());
  EXPECT_EQ(service.policy(), policy.get());
  service.refresh();
  policy.reset();  // the service does not keep it alive
  EXPECT_EQ(service.policy(), nullptr);
  service.refresh();  // under the sanitizers, a call into the destroyed policy would be reported
  EXPECT_EQ(log, (std::vector<std::string>{"decision com.example.Notes"}));

  RecordingPolicy next(log);
  service.setPolicy(&next);
  service.setPolicy(nullptr);
  EXPECT_EQ(service.policy(), nullptr);
}

TEST(BlockingServiceTests, HealthChangesAreReportedOnlyWhenTheValueDiffers) {
  AskingService service;
  EXPECT_EQ(service.health(), BlockingHealth::unknown());
  std::vector<BlockingHealth> reported;
  service.onHealthChange = [&](const BlockingHealth& h) { reported.push_back(h); };

  const auto& all = KnownBrowser::all();
  BlockingHealth two = BlockingHealth::unknown();
  two.browsers = {{all[0], BrowserCoverage::State::covered}, {all[2], BrowserCoverage::State::covered}};
  BlockingHealth swapped = two;
  std::swap(swapped.browsers[0], swapped.browsers[1]);

  service.updateHealth(BlockingHealth::unknown());  // equal to what it holds: silent
  service.updateHealth(two);
  service.updateHealth(two);
  service.updateHealth(swapped);  // the same browsers in another order are a change
  ASSERT_EQ(reported.size(), 2u);
  EXPECT_EQ(reported[0], two);
  EXPECT_EQ(reported[1], swapped);
  EXPECT_EQ(service.health(), swapped);

  // A callback may replace itself while it runs.
  int replaced = 0;
  service.onHealthChange = [&](const BlockingHealth&) { service.onHealthChange = [&](const BlockingHealth&) { ++replaced; }; };
  service.updateHealth(two);
  service.updateHealth(swapped);
  EXPECT_EQ(replaced, 1);
}

}  // namespace VOSSA_FILE
}  // namespace
