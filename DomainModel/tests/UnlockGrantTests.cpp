#include <DomainModel/UnlockGrant.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

using namespace vossa;
using namespace vossa::domain;
using json::DateStrategy;

namespace {
namespace VOSSA_FILE {

const Date grantStart(789264000);
const UUID grantID = *UUID::parse("A1B2C3D4-0000-4000-8000-000000000001");

UnlockGrant fiveMinuteGrant() {
  return UnlockGrant(grantID, UnlockTarget::website("example.com"), std::nullopt, std::nullopt, grantStart,
                     UnlockWindow::five);
}

Expected<UnlockGrant, json::Error> readGrant(const std::string& text) {
  return json::decode<UnlockGrant>(text, DateStrategy::secondsSince2001);
}


TEST(UnlockGrant, TimeQueries) {
  using namespace VOSSA_FILE;
  UnlockGrant g = fiveMinuteGrant();
  EXPECT_EQ(g.end(), grantStart + 300);
  struct Case {
    double offset;
    bool active;
    double remaining;
    bool lastMinute;
  } cases[] = {
      {-10, false, 310, false},     {-0.001, false, 300.001, false}, {0, true, 300, false},
      {239.9, true, 60.1, false},   {240, true, 60, true},           {299, true, 1, true},
      {299.999, true, 0.001, true}, {300, false, 0, false},          {400, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    Date t = grantStart + c.offset;
    EXPECT_EQ(g.isActive(t), c.active);
    EXPECT_NEAR(g.remaining(t), c.remaining, 1e-6);
    EXPECT_EQ(g.isInLastMinute(t), c.lastMinute);
  }
  UnlockGrant fifteen = g;
  fifteen.window = UnlockWindow::fifteen;
  EXPECT_EQ(fifteen.oneMinuteWarning(), grantStart + 840);
  EXPECT_EQ(fifteen.end(), grantStart + 900);
}

TEST(UnlockTarget, OpensOnlyItsOwnKind) {
  UnlockTarget site = UnlockTarget::website("example.com");
  struct Case {
    const char* host;
    bool opens;
  } cases[] = {
      {"example.com", true},     {"www.example.com", true}, {"a.b.example.com", true},
      {"notexample.com", false}, {"Example.com", false},    {"example.com.evil.org", false},
      {"com", false},            {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(site.opens(std::string_view(c.host)), c.opens) << c.host;
  EXPECT_FALSE(site.opens(AppID("example.com")));

  UnlockTarget app = UnlockTarget::app(AppID("com.example.Chat"));
  EXPECT_TRUE(app.opens(AppID("COM.EXAMPLE.CHAT")));
  EXPECT_FALSE(app.opens(AppID("com.example.other")));
  EXPECT_FALSE(app.opens(std::string_view("com.example.Chat")));
}

TEST(UnlockTarget, OrderPutsAppsFirstAndHashAgreesWithEquality) {
  std::vector<UnlockTarget> targets{UnlockTarget::website("a.com"), UnlockTarget::app(AppID("z.app")),
                                    UnlockTarget::website("B.com"), UnlockTarget::app(AppID("A.app"))};
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<UnlockTarget>{UnlockTarget::app(AppID("a.app")), UnlockTarget::app(AppID("z.app")),
                                                UnlockTarget::website("B.com"), UnlockTarget::website("a.com")}));
  UnlockTarget x = UnlockTarget::website("a.com");
  EXPECT_FALSE(x < x);
  EXPECT_EQ(UnlockTarget::app(AppID("A.app")), UnlockTarget::app(AppID("a.APP")));
  EXPECT_EQ(std::hash<UnlockTarget>{}(UnlockTarget::app(AppID("A.app"))),
            std::hash<UnlockTarget>{}(UnlockTarget::app(AppID("a.APP"))));
  EXPECT_NE(UnlockTarget::app(AppID("a.com")), UnlockTarget::website("a.com"));
}

TEST(UnlockGrantJSON, FormAndRoundTrip) {
  using namespace VOSSA_FILE;
  UnlockGrant plain = fiveMinuteGrant();
  auto text = json::encode(plain, DateStrategy::secondsSince2001);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(nlohmann::json::parse(*text), nlohmann::json::parse(R"({
      "id": "A1B2C3D4-0000-4000-8000-000000000001",
      "target": {"website": {"_0": "example.com"}},
      "start": 789264000,
      "window": 5})"));
  EXPECT_EQ(readGrant(*text).value(), plain);

  UnlockGrant fromBlock(grantID, UnlockTarget::app(AppID("com.example.Chat")), grantID, std::nullopt,
                        grantStart + 0.25, UnlockWindow::ten);
  auto blockText = json::encode(fromBlock, DateStrategy::secondsSince2001).value();
  auto parsed = nlohmann::json::parse(blockText);
  EXPECT_EQ(parsed["target"], nlohmann::json::parse(R"({"app": {"_0": "com.example.Chat"}})"));
  EXPECT_EQ(parsed["blockID"], "A1B2C3D4-0000-4000-8000-000000000001");
  EXPECT_FALSE(parsed.contains("focusID"));
  EXPECT_EQ(readGrant(blockText).value(), fromBlock);
  EXPECT_NE(fromBlock, (UnlockGrant(grantID, fromBlock.target, std::nullopt, grantID, fromBlock.start,
                                    UnlockWindow::ten)));
}

TEST(UnlockGrantJSON, RejectsMissingKeysAndBadTargets) {
  using namespace VOSSA_FILE;
  nlohmann::json good = nlohmann::json::parse(json::encode(fiveMinuteGrant(), DateStrategy::secondsSince2001).value());
  for (const char* key : {"id", "target", "start", "window"}) {
    nlohmann::json missing = good;
    missing.erase(key);
    EXPECT_FALSE(readGrant(missing.dump()).has_value()) << key;
  }
  nlohmann::json sevenMinutes = good;
  sevenMinutes["window"] = 7;
  EXPECT_FALSE(readGrant(sevenMinutes.dump()).has_value());

  for (const char* target : {R"({})", R"({"app": {"_0": "a"}, "website": {"_0": "b.com"}})", R"({"other": 1})"}) {
    auto r = json::decode<UnlockTarget>(target, DateStrategy::secondsSince2001);
    ASSERT_FALSE(r.has_value()) << target;
    EXPECT_EQ(r.error().message, "Invalid number of keys found, expected one.") << target;
  }
  EXPECT_FALSE(json::decode<UnlockTarget>(R"({"app": {}})", DateStrategy::secondsSince2001).has_value());
  EXPECT_FALSE(json::decode<UnlockTarget>(R"({"website": {"_0": 3}})", DateStrategy::secondsSince2001).has_value());
  auto extra = json::decode<UnlockTarget>(R"({"website": {"_0": "b.com"}, "note": 1})", DateStrategy::secondsSince2001);
  ASSERT_TRUE(extra.has_value());
  EXPECT_EQ(*extra, UnlockTarget::website("b.com"));
}

}  // namespace VOSSA_FILE
}  // namespace
