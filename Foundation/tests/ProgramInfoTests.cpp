/*
 * Parses the JSON embedded in this test program and compares its entries, and the constants in
 * identity, with fixed strings.
 */
#include <Foundation/Files.h>
#include <Foundation/InfoDictionary.h>

#include <VossaIdentity.h>
#include <gtest/gtest.h>

namespace vossa {
// Declared by hand, so the signature must match the definition that the program links with.
std::string_view embeddedInfoJSON();
}

using namespace vossa;

TEST(ProgramInfoTests, EachProgramEmbedsItsOwnDictionaryBuiltFromTheIdentity) {
  auto info = InfoDictionary::parse(embeddedInfoJSON());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->string("CFBundleIdentifier"), "app.vossa.Vossa.helper");
  EXPECT_EQ(info->string("VossaAppBundleID"), std::string(identity::appBundleID));
  EXPECT_EQ(info->string("VossaTeamID"), "Q3R7HX5K8N");
  // The dictionary has no group entry, although the identity constant checked next is set.
  EXPECT_FALSE(info->contains("VossaAppGroup"));
  EXPECT_EQ(identity::appGroup, "Q3R7HX5K8N.app.vossa.Vossa");
  EXPECT_EQ(identity::helperBundleID, "app.vossa.Vossa.helper");
  EXPECT_EQ(identity::keepAliveBundleID, "app.vossa.Vossa.keepalive");
  EXPECT_EQ(identity::widgetsBundleID, "app.vossa.Vossa.Widgets");
}
