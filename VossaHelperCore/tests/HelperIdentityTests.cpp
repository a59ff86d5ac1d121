/*
 * Checks how an identity is built from a bundle ID and a team ID and what is derived from it. The
 * first two tests run each validity check and the matching factory call over the same table, so
 * that a string is refused by both or by neither. The dictionary test then goes through the two
 * sources an identity can come from, and the last test fixes the exact texts derived from a valid
 * pair.
 */
#include <VossaHelperCore/HelperIdentity.h>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace vossa;
using namespace vossa::helper;

TEST(HelperIdentityTests, BundleIdentifierCheck) {
  struct Case {
    std::string id;
    bool accepted;
  };
  // The length limit is inclusive: 200 characters pass and 201 fail. A dot may end the ID but may
  // not start it or follow another dot. The explicit length 5 in the last row keeps the NUL inside
  // the string; without it the text would stop at "nul" and be accepted.
  const Case cases[] = {
      {"app.vossa.Vossa", true},
      {"a-b.C9.d-", true},
      {"ends.with.dot.", true},
      {std::string(200, 'a'), true},
      {std::string(201, 'a'), false},
      {"", false},
      {".leading", false},
      {"two..dots", false},
      {"with space", false},
      {"under_score", false},
      {"quote\"d", false},
      {"caf\xc3\xa9", false},
      {std::string("nul\0x", 5), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HelperIdentity::isValidBundleID(c.id), c.accepted) << c.id;
    // The team ID is held at a valid value, so the outcome depends on the bundle ID alone.
    EXPECT_EQ(HelperIdentity::make(c.id, "Q3R7HX5K8N").has_value(), c.accepted) << c.id;
  }
}

TEST(HelperIdentityTests, TeamIdentifierCheck) {
  struct Case {
    std::string id;
    bool accepted;
  };
  // Exactly ten characters, digits or capital letters. The last row looks ten characters long, but
  // its É takes two bytes.
  const Case cases[] = {
      {"Q3R7HX5K8N", true}, {"0123456789", true}, {"q3r7hx5k8n", false}, {"Q3R7HX5K8", false},
      {"Q3R7HX5K8NX", false}, {"Q3R7-X5K8N", false}, {"", false}, {"Q3R7HX5K8\xc3\x89", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HelperIdentity::isValidTeamID(c.id), c.accepted) << c.id;
    EXPECT_EQ(HelperIdentity::make("app.vossa.Vossa", c.id).has_value(), c.accepted) << c.id;
  }
}

TEST(HelperIdentityTests, FromInformationDictionaries) {
  auto info = [](const char* json) { return InfoDictionary::parse(json); };
  auto expected = HelperIdentity::make("app.vossa.Vossa", "Q3R7HX5K8N");
  ASSERT_TRUE(expected);

  // The app side takes only the team from the dictionary and gets its bundle ID as an argument;
  // the helper side below needs both keys in the dictionary. A missing key or a value of another
  // type gives no identity.
  EXPECT_EQ(HelperIdentity::app(info(R"({"VossaTeamID": "Q3R7HX5K8N"})"), "app.vossa.Vossa"), expected);
  EXPECT_FALSE(HelperIdentity::app(info(R"({"VossaTeamID": "Q3R7HX5K8N"})"), std::nullopt));
  EXPECT_FALSE(HelperIdentity::app(info(R"({"VossaTeamID": 12})"), "app.vossa.Vossa"));
  EXPECT_FALSE(HelperIdentity::app(info("{}"), "app.vossa.Vossa"));
  EXPECT_FALSE(HelperIdentity::app(std::nullopt, "app.vossa.Vossa"));
  EXPECT_FALSE(HelperIdentity::app(info(R"({"VossaTeamID": "Q3R7HX5K8N"})"), "bad id"));

  EXPECT_EQ(HelperIdentity::helper(info(R"({"VossaAppBundleID": "app.vossa.Vossa", "VossaTeamID": "Q3R7HX5K8N"})")),
            expected);
  EXPECT_FALSE(HelperIdentity::helper(info(R"({"VossaAppBundleID": "app.vossa.Vossa"})")));
  EXPECT_FALSE(HelperIdentity::helper(info(R"({"VossaTeamID": "Q3R7HX5K8N"})")));
  EXPECT_FALSE(HelperIdentity::helper(info(R"({"VossaAppBundleID": ["x"], "VossaTeamID": "Q3R7HX5K8N"})")));
  EXPECT_FALSE(HelperIdentity::helper(std::nullopt));
}

TEST(HelperIdentityTests, DerivedNamesAndRequirementTexts) {
  auto identity = HelperIdentity::make("app.vossa.Vossa", "Q3R7HX5K8N");
  ASSERT_TRUE(identity);
  EXPECT_EQ(identity->helperBundleID(), "app.vossa.Vossa.helper");
  EXPECT_EQ(identity->label(), identity->helperBundleID());
  EXPECT_EQ(identity->plistName(), "app.vossa.Vossa.helper.plist");
  EXPECT_EQ(identity->stateFolder(), "/var/lib/app.vossa.Vossa.helper");
  EXPECT_EQ(identity->appRequirement(),
            "anchor apple generic and identifier \"app.vossa.Vossa\" and certificate leaf[subject.OU] = \"Q3R7HX5K8N\"");
  EXPECT_EQ(identity->helperRequirement(),
            "anchor apple generic and identifier \"app.vossa.Vossa.helper\" and certificate leaf[subject.OU] = "
            "\"Q3R7HX5K8N\"");
  EXPECT_EQ(HelperIdentity::teamKey, "VossaTeamID");
  EXPECT_EQ(HelperIdentity::appBundleIDKey, "VossaAppBundleID");

  auto other = HelperIdentity::make("app.vossa.Vossa", "0123456789");
  // Equal identities must hash alike for the lookup to succeed.
  std::unordered_set<HelperIdentity> set{*identity};
  EXPECT_TRUE(set.count(*identity));
  EXPECT_NE(*identity, *other);
}
