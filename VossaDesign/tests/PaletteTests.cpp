/*
 * Checks which variant of a palette colour is chosen for an appearance and its accessibility
 * settings, and that the palette's names, order and identity tones stay fixed. The same choice is
 * tested by three routes: with explicit flags, through a dynamic colour that knows the system
 * appearance alone, and through an environment that combines the app's own record with the
 * system's settings. In all three an opaque variant wins over a high-contrast one. Colours compare
 * by value and not by name, so names have checks of their own.
 */
#include <VossaDesign/Palette.h>

#include <DomainModel/Look.h>

#include <gtest/gtest.h>

#include <string>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// One row of the variant table. The three flags are handed to the colour in the order in which
// they stand here.
struct VariantCase {
  const char* label;
  VossaColor color;
  bool dark;
  bool increaseContrast;
  bool reduceTransparency;
  RGBA expected;
};

// The label is added to each message, as the helper's own line does not tell which colour failed.
void expectNear(const RGBA& actual, const RGBA& expected, double tolerance, const std::string& label) {
  EXPECT_NEAR(actual.red, expected.red, tolerance) << label;
  EXPECT_NEAR(actual.green, expected.green, tolerance) << label;
  EXPECT_NEAR(actual.blue, expected.blue, tolerance) << label;
  EXPECT_NEAR(actual.alpha, expected.alpha, tolerance) << label;
}


// Reduced transparency is looked at first, then contrast, then the plain value. A colour without a
// variant for a setting keeps its plain value: the pressed fill stays at 0.1 with both settings
// on, and the popover fill keeps 0.9 under contrast but turns opaque under reduced transparency.
TEST(PaletteTests, VariantChoicePerAppearanceAndSettings) {
  const VariantCase cases[] = {
      {"veil dark plain", Palette::veil, true, false, false, RGBA::hex(0x17152A, 0.88)},
      {"veil dark contrast", Palette::veil, true, true, false, RGBA::hex(0x17152A, 0.96)},
      {"veil dark solid", Palette::veil, true, false, true, RGBA::hex(0x17152A)},
      {"veil dark both: solid wins", Palette::veil, true, true, true, RGBA::hex(0x17152A)},
      {"veil light plain", Palette::veil, false, false, false, RGBA::hex(0xF4EEE4, 0.92)},
      {"veil light contrast", Palette::veil, false, true, false, RGBA::hex(0xF4EEE4, 0.96)},
      {"veil light solid", Palette::veil, false, false, true, RGBA::hex(0xF4EEE4)},
      {"veil light both", Palette::veil, false, true, true, RGBA::hex(0xF4EEE4)},
      {"pressed dark", Palette::pressedFill, true, false, false, RGBA::hex(0xF4ECDF, 0.1)},
      {"pressed dark contrast: no variant", Palette::pressedFill, true, true, true, RGBA::hex(0xF4ECDF, 0.1)},
      {"pressed light", Palette::pressedFill, false, false, false, RGBA::hex(0x262236, 0.09)},
      {"pressed light contrast: no variant", Palette::pressedFill, false, true, true, RGBA::hex(0x262236, 0.09)},
      {"popover dark contrast keeps 0.9", Palette::popoverFill, true, true, false, RGBA::hex(0x1E1B32, 0.9)},
      {"popover light contrast keeps 0.88", Palette::popoverFill, false, true, false, RGBA::hex(0xFBF8F2, 0.88)},
      {"popover dark solid", Palette::popoverFill, true, true, true, RGBA::hex(0x1E1B32)},
      {"secondary dark contrast", Palette::textSecondary, true, true, false, RGBA::hex(0xDCD5E2)},
      {"secondary light contrast", Palette::textSecondary, false, true, false, RGBA::hex(0x3E3850)},
      {"secondary dark solid only", Palette::textSecondary, true, false, true, RGBA::hex(0xA9A2B8)},
      {"secondary light solid only", Palette::textSecondary, false, false, true, RGBA::hex(0x5C556D)},
      {"line dark contrast", Palette::line, true, true, false, RGBA::hex(0xF4ECDF, 0.2)},
      {"line light plain", Palette::line, false, false, false, RGBA::hex(0x262236, 0.1)},
      {"orb pool light", Palette::orbPool, false, false, false, RGBA::hex(0xF0AE72, 0.22)},
  };
  for (const auto& c : cases) {
    // The stored values must match exactly. The QColor made from them keeps 16 bits per channel,
    // so it is compared within 1e-4.
    EXPECT_EQ(c.color.rgba(c.dark, c.increaseContrast, c.reduceTransparency), c.expected) << c.label;
    const QColor q = c.color.color(c.dark, c.increaseContrast, c.reduceTransparency);
    EXPECT_NEAR(q.alphaF(), c.expected.alpha, 1e-4) << c.label;
    EXPECT_NEAR(q.redF(), c.expected.red, 1e-4) << c.label;
  }
}

TEST(PaletteTests, AllHasEveryPaletteColourInOrderWithItsName) {
  // The size is asserted first because the loop below uses it to index the list of 29 expected
  // names.
  ASSERT_EQ(Palette::all.size(), 29u);
  EXPECT_EQ(Palette::all.front().first, "bg");
  EXPECT_EQ(Palette::all.back().first, "popover-fill");
  const char* expectedOrder[] = {
      "bg",          "bg-sunken",     "surface-1",  "surface-2",      "surface-plum",  "line",
      "text-primary", "text-secondary", "accent-fill", "accent-on",     "accent-text",   "ring-track",
      "ring-progress", "toggle-on",    "notice-fill", "notice-line",   "notice-text",   "notice-icon",
      "orb-core",    "orb-body",      "orb-glow",   "orb-rim",        "orb-pool",      "hover-fill",
      "pressed-fill", "selection-fill", "focus-ring", "veil",          "popover-fill"};
  for (std::size_t i = 0; i < Palette::all.size(); ++i) {
    EXPECT_EQ(Palette::all[i].first, expectedOrder[i]) << i;
    // A name is held twice, as the entry's key and in the colour itself, and the two must agree.
    EXPECT_EQ(Palette::all[i].second.name(), expectedOrder[i]) << i;
  }
  // Since equality ignores names, this shows that the entry at the veil's position also holds the
  // veil's values.
  EXPECT_EQ(Palette::all[27].second, Palette::veil);
  EXPECT_EQ(Palette::all[8].second.pair, Tokens::Color::accentFill);
}

// A name is a label and takes no part in equality, so a colour can be renamed without changing any
// comparison.
TEST(PaletteTests, ColoursCompareByValuesNotNames) {
  EXPECT_EQ(VossaColor(Tokens::Color::bg, "one"), VossaColor(Tokens::Color::bg, "two"));
  // Same values under three names.
  EXPECT_EQ(Palette::accentText, Palette::focusRing);
  EXPECT_NE(Palette::bg, Palette::bgSunken);
}

// The raw strings must survive a round trip through the enum, and the colour's name is the raw
// string behind "block-", as in "block-lavender".
TEST(PaletteTests, IdentityTones) {
  ASSERT_EQ(IdentityTones::allCases.size(), 8u);
  const char* raw[] = {"lavender", "periwinkle", "sky", "teal", "sage", "sand", "rose", "mauve"};
  for (std::size_t i = 0; i < 8; ++i) {
    const IdentityTone tone = IdentityTones::allCases[i];
    EXPECT_EQ(IdentityTones::rawValue(tone), raw[i]);
    EXPECT_EQ(IdentityTones::fromRawValue(raw[i]), tone);
    EXPECT_EQ(Palette::identity(tone).name(), std::string("block-") + raw[i]);
    EXPECT_EQ(IdentityTones::color(tone), Palette::identity(tone));
  }
  EXPECT_EQ(Palette::identity(IdentityTone::lavender).pair, Tokens::Color::blockLavender);
  EXPECT_EQ(Palette::identity(IdentityTone::mauve).rgba(false, false, false), RGBA::hex(0x87539D));
  // The lookup is case-sensitive and returns no value for a string that is not a tone, instead of
  // falling back to one.
  EXPECT_FALSE(IdentityTones::fromRawValue("Lavender"));
  EXPECT_FALSE(IdentityTones::fromRawValue(""));
  EXPECT_EQ(IdentityTones::chipOpacity, 0.18);
}

TEST(PaletteTests, EveryIdentityColourHasTheToneOfItsName) {
  // Joins two separate enums by their raw strings: a domain colour whose tone is missing or
  // swapped shows up here as a mismatch.
  for (const auto color : vossa::domain::allCases<vossa::domain::IdentityColor>())
    EXPECT_EQ(IdentityTones::rawValue(tone(color)), vossa::domain::rawValue(color));
}

// These colours are given a dark flag and a contrast flag and nothing about transparency, so the
// opaque form has to be asked for separately and carries its own name.
TEST(PaletteTests, DynamicColoursFollowOnlyTheSystemAppearance) {
  const DynamicColor veil = Palette::veil.nsColor();
  const DynamicColor veilSolid = Palette::veil.solid();
  EXPECT_EQ(veil.name(), "vossa.veil");
  EXPECT_EQ(veilSolid.name(), "vossa.veil.solid");
  // An appearance matching none resolves as light without high contrast.
  EXPECT_EQ(veil.rgba(std::nullopt), RGBA::hex(0xF4EEE4, 0.92));
  EXPECT_EQ(veil.rgba(SystemAppearance{true, true}), RGBA::hex(0x17152A, 0.96));
  // In the opaque form contrast makes no difference to the veil: alpha stays 1 where the ordinary
  // form gives 0.96.
  EXPECT_EQ(veilSolid.rgba(SystemAppearance{true, true}), RGBA::hex(0x17152A));
  EXPECT_EQ(veilSolid.rgba(SystemAppearance{false, false}), RGBA::hex(0xF4EEE4));

  const DynamicColor bgSolid = Palette::bg.solid();
  EXPECT_EQ(bgSolid.name(), "vossa.bg.solid");
  EXPECT_EQ(Palette::bg.nsColor().name(), "vossa.bg");
  for (bool dark : {false, true})
    for (bool contrast : {false, true}) {
      const SystemAppearance appearance{dark, contrast};
      // The background gives the same values in both forms under all four appearances; just the
      // names differ.
      EXPECT_EQ(bgSolid.rgba(appearance), Palette::bg.nsColor().rgba(appearance));
    }
}

// The steps build on one another in a single environment, so a setting stays on until a line turns
// it off.
TEST(PaletteTests, ResolutionAgainstAnEnvironment) {
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  EXPECT_EQ(Palette::veil.resolve(env), toQColor(RGBA::hex(0x17152A, 0.88)));

  // Increase contrast from the record or, else, from the colour-scheme contrast.
  env.vossaAccessibility.increaseContrast = true;
  // The record alone is enough to raise the contrast. Next it is switched off and the colour
  // scheme's contrast takes over, with the same result.
  EXPECT_EQ(Palette::veil.resolve(env), toQColor(RGBA::hex(0x17152A, 0.96)));
  env.vossaAccessibility.increaseContrast = false;
  env.colorSchemeContrast = ColorSchemeContrast::increased;
  EXPECT_EQ(Palette::veil.resolve(env), toQColor(RGBA::hex(0x17152A, 0.96)));

  // Reduce transparency from the record or, else, from the system setting; it wins.
  env.accessibilityReduceTransparency = true;
  // Increased contrast is still on from the step above, so this shows that reduced transparency
  // overrides it.
  EXPECT_EQ(Palette::veil.resolve(env), toQColor(RGBA::hex(0x17152A)));
  env.accessibilityReduceTransparency = false;
  env.vossaAccessibility.reduceTransparency = true;
  env.colorScheme = ColorScheme::light;
  // The transparency setting now comes from the record while the system's is off, and contrast is
  // still increased, yet the light veil is opaque.
  EXPECT_EQ(Palette::veil.resolve(env), toQColor(RGBA::hex(0xF4EEE4)));
}

TEST(PaletteTests, PressedCapsuleFill) {
  // The expected channels are written to four decimals, hence the tolerance of 1e-4. The alpha is
  // 1 in both appearances, so a pressed capsule lets nothing show through.
  expectNear(PressedCapsuleFill::rgba(true, false), RGBA{0.8767, 0.8010, 0.6927, 1}, 1e-4, "dark");
  expectNear(PressedCapsuleFill::rgba(false, false), RGBA{0.2649, 0.2443, 0.3132, 1}, 1e-4, "light");
  // The accent fill has no high-contrast variant, so contrast changes nothing.
  EXPECT_EQ(PressedCapsuleFill::rgba(true, true), PressedCapsuleFill::rgba(true, false));

  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  env.vossaAccessibility.reduceTransparency = true;  // not consulted
  // Reduced transparency is on, and the result still equals the one computed from the dark flag
  // alone.
  EXPECT_EQ(PressedCapsuleFill::resolve(env), toQColor(PressedCapsuleFill::rgba(true, false)));
}

}  // namespace VOSSA_FILE
}  // namespace
