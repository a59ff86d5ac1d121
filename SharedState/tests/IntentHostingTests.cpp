/*
 * Drives the lookup of the registered intent host on a ManualExecutor whose clock starts at 1000,
 * so waits of several seconds take no real time and answer times can be checked closely. A test
 * registers a host at once, later or never, calls ask(), and then runs or advances the executor.
 * The completion stores the host, the time and a count in the fixture for the assertions. The last
 * test needs no executor and covers how an executable's path decides whether the process is an
 * application.
 */
#include <SharedState/IntentHosting.h>

#include <Foundation/ManualExecutor.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace vossa;
using namespace vossa::shared;

namespace {
namespace VOSSA_FILE {

// Only its identity matters: the tests compare the pointer they get back with the one they
// registered.
struct QuietHost : VossaIntentHost {
  void openBreathe(std::optional<std::string>, std::optional<std::int64_t>) override {}
  void showFocus() override {}
  std::optional<std::string> endFocus() override { return std::nullopt; }
  void showToday() override {}
};


// A fresh registry on virtual time, and what current() gave back and when.
class IntentHostingTest : public ::testing::Test {
 protected:
  // The registry is static, so a host left by an earlier test would be found by the next ask().
  void SetUp() override { IntentHosting::setHost(nullptr); }
  void TearDown() override { IntentHosting::setHost(nullptr); }

  // The result is not cleared between calls, so a repeated ask() that never completed would leave
  // the old host in place; only the completions count reveals that.
  void ask(double seconds, bool inApp) {
    IntentHosting::current(executor, seconds, inApp, [this](std::shared_ptr<VossaIntentHost> h) {
      ++completions;
      result = std::move(h);
      answeredAt = executor.now();
    });
  }

  ManualExecutor executor{1000};
  std::shared_ptr<VossaIntentHost> host = std::make_shared<QuietHost>();
  int completions = 0;
  std::shared_ptr<VossaIntentHost> result;
  std::optional<double> answeredAt;
};

TEST_F(IntentHostingTest, OutsideTheApplicationItAnswersAbsentAtOnce) {
  // A host is registered on purpose: the null answer can then only come from inApp being false,
  // not from an empty registry.
  IntentHosting::registerHost(host);
  ask(5, false);
  EXPECT_EQ(completions, 0);  // it continues on the main thread
  executor.runUntilIdle();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(answeredAt, 1000);
  EXPECT_TRUE(executor.armedTimers().empty());
}

TEST_F(IntentHostingTest, ARegisteredHostOrANonPositiveWaitAnswersWithoutWaiting) {
  // NaN compares false with everything, so a plain test for seconds <= 0 would let it through to
  // the waiting branch.
  for (double seconds : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()}) {
    ask(seconds, true);
    executor.runUntilIdle();
    EXPECT_EQ(result, nullptr) << seconds;
    EXPECT_TRUE(executor.armedTimers().empty()) << seconds;
  }
  // With a host present, waits of 0 and -3 still return it, so a wait that is not positive rules
  // out waiting but not the first look.
  IntentHosting::registerHost(host);
  for (double seconds : {5.0, 0.0, -3.0}) {
    ask(seconds, true);
    executor.runUntilIdle();
    EXPECT_EQ(result, host) << seconds;
  }
  EXPECT_EQ(completions, 6);
  EXPECT_EQ(executor.now(), 1000);
}

TEST_F(IntentHostingTest, AHostRegisteredOneSecondLaterIsGivenAtTheNextLook) {
  // This timer fires at 1001.0, between two looks or on one, so the answer may come up to one
  // lookInterval later. The extra 1e-9 below absorbs rounding from adding up the intervals.
  TimerHandle registration = executor.oneShot(1.0, 0, [this] { IntentHosting::registerHost(host); });
  ask(5, true);
  executor.advance(0.99);
  EXPECT_EQ(completions, 0);
  executor.advance(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(result, host);
  ASSERT_TRUE(answeredAt);
  EXPECT_GE(*answeredAt, 1001.0);
  EXPECT_LE(*answeredAt, 1001.0 + IntentHosting::lookInterval + 1e-9);
}

TEST_F(IntentHostingTest, WithoutAHostItGivesUpOnceTheDeadlinePassed) {
  ask(5, true);
  executor.advance(4.9);
  EXPECT_EQ(completions, 0);
  // The clock goes from 1004.9 to far beyond the deadline of 1005. The count staying at 1 and the
  // empty timer list show that the looks stop after the answer.
  executor.advance(60);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(result, nullptr);
  ASSERT_TRUE(answeredAt);
  EXPECT_GE(*answeredAt, 1005.0);
  EXPECT_LE(*answeredAt, 1005.0 + IntentHosting::lookInterval + 1e-9);
  EXPECT_TRUE(executor.armedTimers().empty());
  // Every wait between looks is 50 ms with no tolerance.
}

TEST(IntentHostingProcessTests, OnlyAnApplicationBundleIsAnAppProcess) {
  // An executable in Contents/MacOS belongs to the bundle above it; any other executable gets the
  // folder it lies in, which is why the last row ends at Contents.
  const std::pair<const char*, const char*> bundles[] = {
      {"/opt/Applications/Vossa.app/Contents/MacOS/Vossa", "/opt/Applications/Vossa.app"},
      {"/b/Vossa.app/Contents/PlugIns/VossaWidgets.appex/Contents/MacOS/VossaWidgets",
       "/b/Vossa.app/Contents/PlugIns/VossaWidgets.appex"},
      {"/usr/bin/tool", "/usr/bin"},
      {"/x/Tool.app/Contents/Tool", "/x/Tool.app/Contents"},
  };
  for (const auto& [exe, bundle] : bundles) EXPECT_EQ(IntentHosting::mainBundlePath(exe), bundle) << exe;
  EXPECT_TRUE(IntentHosting::isAppProcess("/opt/Applications/Vossa.app"));
  // The ending must be a lower-case ".app" with a name before it, which rules out ".appex", ".APP"
  // and the bare "/x/.app".
  for (const char* other : {"/b/Vossa.app/Contents/PlugIns/VossaWidgets.appex", "/x/Vossa.APP", "/x/.app", "/usr/bin", "/x/app"})
    EXPECT_FALSE(IntentHosting::isAppProcess(other)) << other;
  // The tests themselves are no application.
  EXPECT_FALSE(IntentHosting::isAppProcess());
}

}  // namespace VOSSA_FILE
}  // namespace
