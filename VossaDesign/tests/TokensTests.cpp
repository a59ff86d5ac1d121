/*
 * Checks the design tokens as plain values: colours from hex notation, easing curves, shadow
 * layers, type specs and colour pairs. The tests rest on equality by content, so tokens with
 * different names are equal when their values agree.
 */
#include <VossaDesign/Tokens.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace vossa::design;

// Each byte is divided by 255 and rounded: 0x17 is 23, 23 / 255 = 0.09020, kept as 0.0902. Alpha
// is taken as given and is 1 when left out.
TEST(TokensTests, HexNotationRoundsEachChannelToFourDecimals) {
  EXPECT_EQ(RGBA::hex(0x17152A), (RGBA{0.0902, 0.0824, 0.1647, 1}));
  EXPECT_EQ(RGBA::hex(0xFFFFFF, 0.05), (RGBA{1, 1, 1, 0.05}));
  EXPECT_EQ(RGBA::hex(0x000000), (RGBA{0, 0, 0, 1}));

  const RGBA half = RGBA::hex(0xF4ECDF).withAlpha(0.5);
  EXPECT_EQ(half, (RGBA{0.9569, 0.9255, 0.8745, 0.5}));
}

TEST(TokensTests, CurvesAndShadowShapes) {
  EXPECT_EQ(Bezier::linear, Tokens::Easing::easeHold);
  EXPECT_NE(Bezier::linear, Tokens::Easing::easeFade);
  EXPECT_EQ(Tokens::Easing::easeBreath, (Bezier{0.37, 0, 0.63, 1}));

  // true asks for the dark layers and false for the light ones; the two lists may differ in
  // length, as the lit edges do.
  EXPECT_EQ(Tokens::Shadow::litEdge.layers(true).size(), 2u);
  EXPECT_EQ(Tokens::Shadow::litEdge.layers(false).size(), 3u);
  EXPECT_EQ(Tokens::Shadow::litEdgeActive.layers(true).size(), 2u);
  EXPECT_EQ(Tokens::Shadow::litEdgeActive.layers(false).size(), 3u);
  EXPECT_EQ(Tokens::Shadow::sheet.layers(true).size(), 1u);
  EXPECT_EQ(Tokens::Shadow::sheet.layers(false).size(), 1u);

  // The light lit edge: inner highlight, outer drop shadow, inner hairline.
  const auto dawn = Tokens::Shadow::litEdge.layers(false);
  EXPECT_EQ(dawn[0], (ShadowLayer{true, 0, 1, 0, 0, RGBA::hex(0xFFFFFF, 0.9)}));
  EXPECT_EQ(dawn[1], (ShadowLayer{false, 0, 1, 2, 0, RGBA::hex(0x262236, 0.06)}));
  EXPECT_EQ(dawn[2], (ShadowLayer{true, 0, 0, 0, 1, RGBA::hex(0x262236, 0.06)}));
  EXPECT_EQ(Tokens::Shadow::sheet.layers(true)[0].y, -12);

  // Shadows compare by their layers, not by where the layers are kept.
  const auto& lit = Tokens::Shadow::litEdge;
  // The copies hold the same layers at other addresses, so the equality below can come only from
  // their contents.
  std::vector<ShadowLayer> dusk(lit.dusk.begin(), lit.dusk.end()), light(lit.dawn.begin(), lit.dawn.end());
  EXPECT_EQ((ShadowPair{dusk, light}), lit);
  // One number in one light layer is enough to make the pairs differ.
  light[1].blur += 1;
  EXPECT_NE((ShadowPair{dusk, light}), lit);
  EXPECT_NE(Tokens::Shadow::litEdge, Tokens::Shadow::litEdgeActive);
}

TEST(TokensTests, TypeSpecsTrackingAndItalicAreWhereExpected) {
  using namespace Tokens::TypeSpec;
  const std::vector<std::pair<std::string, TypeSpecValue>> all = {
      {"cue", cue},           {"hero", hero},
      {"titleSerif", titleSerif}, {"captionSerif", captionSerif},
      {"numeral", numeral},   {"title2", title2},
      {"title3", title3},     {"headline", headline},
      {"body", body},         {"callout", callout},
      {"subheadline", subheadline}, {"footnote", footnote},
      {"labelCaps", labelCaps}, {"macCue", macCue},
      {"macHero", macHero},   {"macTitleSerif", macTitleSerif},
      {"macCaptionSerif", macCaptionSerif}, {"macNumeral", macNumeral},
      {"macTitle1", macTitle1}, {"macTitle2", macTitle2},
      {"macTitle3", macTitle3}, {"macHeadline", macHeadline},
      {"macBody", macBody},   {"macCallout", macCallout},
      {"macSubheadline", macSubheadline},
  };
  for (const auto& [name, token] : all) {
    // Comparing two booleans checks both directions: labelCaps must have tracking and the other
    // tokens must not.
    EXPECT_EQ(token.tracking != 0, name == "labelCaps") << name;
    EXPECT_EQ(token.italic, name == "captionSerif" || name == "macCaptionSerif") << name;
  }
  EXPECT_EQ(labelCaps.tracking, 0.2);
  // Coinciding values stay separate tokens but compare equal.
  EXPECT_EQ(macHero, titleSerif);
  EXPECT_EQ(footnote, macBody);
  EXPECT_EQ(macNumeral, (TypeSpecValue{TypeFamily::rounded, 26, 32, 300, false, 0}));
}

TEST(TokensTests, ColorPairVariantsCompareByPresenceAndValue) {
  using namespace Tokens::Color;
  EXPECT_EQ(veil.duskSolid, RGBA::hex(0x17152A));
  EXPECT_FALSE(popoverFill.duskHighContrast.has_value());
  // The two main colours are the same as veil's, so the inequality comes from the absent variants
  // alone.
  Tokens::ColorPair withoutVariants{veil.dusk, veil.dawn};
  EXPECT_NE(withoutVariants, veil);
  EXPECT_EQ(accentText, ringProgress);
  EXPECT_EQ(accentText, focusRing);
}
