/*
 * Turns packed hex colours and plain numbers into typed constants that drawing code picks from by
 * appearance. Small value types come first, then tables that fill them: `detail::pair` builds most
 * colour tokens, and shadow layers sit in named arrays that `ShadowPair` only points at, so those
 * arrays must be declared before the pairs that view them. Most tables fill their structs by
 * position, which makes the field order of `ShadowLayer`, `TypeSpecValue` and `ColorPair` part of
 * the contract: swapping two fields of the same type would still compile and silently change the
 * values. Nothing here holds mutable state.
 */
#pragma once
// The design tokens: constant spacing, radii, durations, easing curves, opacities, shadows, type
// settings and colour pairs from which the whole interface is drawn. Every token is a
// constexpr constant: reading one is a plain constant load.
//
// `dusk` is always the dark appearance and `dawn` the light one.

#include <Foundation/RGBA.h>

#include <algorithm>
#include <array>
#include <optional>
#include <span>

namespace vossa::design {

// The colour type lives in Foundation so that code without Qt (the veils) shares it.
using vossa::RGBA;

// The two inner control points of a cubic timing curve from (0, 0) to (1, 1), in the order of
// a CSS cubic-bezier.
struct Bezier {
  // The defaults put the control points on the end points, which gives the straight line of
  // `linear`. As in CSS, x is time and must stay within 0 to 1 so that each moment has one
  // progress value; y may leave that range to overshoot.
  double x1 = 0;
  double y1 = 0;
  double x2 = 1;
  double y2 = 1;

  // Declared here and defined below the struct, because a member of the struct's own type cannot
  // be constexpr while the type is still incomplete.
  static const Bezier linear;

  friend constexpr bool operator==(const Bezier&, const Bezier&) = default;
};
inline constexpr Bezier Bezier::linear{0, 0, 1, 1};

// The tables below fill this by position: `{true, 0, 1, 0, 0, colour}` is an inset layer with y 1
// and no x, blur or spread. A negative y moves the layer up.
struct ShadowLayer {
  bool inset = false;  // drawn inside the shape
  double x = 0;        // offset in points
  double y = 0;
  double blur = 0;     // blur radius in points
  double spread = 0;   // spread in points
  RGBA color;

  friend constexpr bool operator==(const ShadowLayer&, const ShadowLayer&) = default;
};

// The layers of a shadow for each appearance, in drawing order. The layers are constant arrays
// shared by every reader.
struct ShadowPair {
  // Spans do not own their layers. A pair must be built over arrays with static storage, as the
  // ones in `Shadow::detail` are; one built over a temporary or local array would dangle.
  std::span<const ShadowLayer> dusk;
  std::span<const ShadowLayer> dawn;

  constexpr std::span<const ShadowLayer> layers(bool dark) const { return dark ? dusk : dawn; }

  // Written by hand because `std::span` has no equality operator, so a defaulted comparison would
  // be deleted. It compares the layers themselves, in order and number, so two pairs over
  // different arrays with the same contents are equal.
  friend constexpr bool operator==(const ShadowPair& a, const ShadowPair& b) {
    return std::ranges::equal(a.dusk, b.dusk) && std::ranges::equal(a.dawn, b.dawn);
  }
};

enum class TypeFamily { rounded, serif };

// Filled by position, so a later field can be reached only by spelling out the ones before it:
// `labelCaps` passes `false` for `italic` just to set its tracking of 0.2.
struct TypeSpecValue {
  TypeFamily family = TypeFamily::rounded;
  double size = 0;        // points
  double lineHeight = 0;  // points
  int weight = 400;       // 300 light, 400 regular, 600 semibold
  bool italic = false;
  double tracking = 0;    // letter spacing, in the unit of `size`

  friend constexpr bool operator==(const TypeSpecValue&, const TypeSpecValue&) = default;
};

namespace Tokens {

// A colour token: the dark and light values and their optional high-contrast and opaque variants.
struct ColorPair {
  // An empty variant means that the token defines no separate value for that case, so a reader
  // needs a fallback. Among the tokens below, `line`, `textSecondary` and `veil` have
  // high-contrast values, and `veil` and `popoverFill` have solid ones.
  RGBA dusk;
  RGBA dawn;
  std::optional<RGBA> duskHighContrast;
  std::optional<RGBA> dawnHighContrast;
  std::optional<RGBA> duskSolid;
  std::optional<RGBA> dawnSolid;

  friend constexpr bool operator==(const ColorPair&, const ColorPair&) = default;
};

namespace Color {
namespace detail {
// Both overloads leave the four variants empty; a token that needs one is written out as a full
// `ColorPair` instead.
constexpr ColorPair pair(unsigned dusk, unsigned dawn) { return {RGBA::hex(dusk), RGBA::hex(dawn)}; }
// Each alpha follows its own colour, as a fraction: `pair(0xF4ECDF, 0.06, 0x262236, 0.05)` is 6 %
// in the dark appearance and 5 % in the light one.
constexpr ColorPair pair(unsigned dusk, double duskAlpha, unsigned dawn, double dawnAlpha) {
  return {RGBA::hex(dusk, duskAlpha), RGBA::hex(dawn, dawnAlpha)};
}
}  // namespace detail

// From `bgSunken` through `bg` and `surface1` to `surface2` the colours get lighter in both
// appearances, so a raised surface is lighter than what it sits on. Keep that order when changing
// one of them.
inline constexpr ColorPair bg = detail::pair(0x17152A, 0xF4EEE4);
inline constexpr ColorPair bgSunken = detail::pair(0x131124, 0xECE4D7);
inline constexpr ColorPair surface1 = detail::pair(0x221F37, 0xFBF8F2);
inline constexpr ColorPair surface2 = detail::pair(0x2C2843, 0xFFFFFF);
inline constexpr ColorPair surfacePlum = detail::pair(0x3A2C47, 0xEDE3EC);
// High contrast keeps the colour and doubles the alpha, from 0.1 to 0.2.
inline constexpr ColorPair line{RGBA::hex(0xF4ECDF, 0.1), RGBA::hex(0x262236, 0.1),
                                RGBA::hex(0xF4ECDF, 0.2), RGBA::hex(0x262236, 0.2)};
inline constexpr ColorPair textPrimary = detail::pair(0xF4ECDF, 0x262236);
// The high-contrast values move away from the background: lighter than the normal value in the
// dark appearance, darker in the light one.
inline constexpr ColorPair textSecondary{RGBA::hex(0xA9A2B8), RGBA::hex(0x5C556D), RGBA::hex(0xDCD5E2),
                                         RGBA::hex(0x3E3850)};
inline constexpr ColorPair accentFill = detail::pair(0xF3DEC0, 0x2A2438);
inline constexpr ColorPair accentOn = detail::pair(0x1F1B30, 0xFBF8F2);
inline constexpr ColorPair accentText = detail::pair(0xF8C995, 0x8F4E1C);
inline constexpr ColorPair ringTrack = detail::pair(0xF4ECDF, 0.12, 0x262236, 0.12);
// Holds the same values as `accentText` and `focusRing`, but as separate literals: changing one
// leaves the others as they are.
inline constexpr ColorPair ringProgress = detail::pair(0xF8C995, 0x8F4E1C);
inline constexpr ColorPair toggleOn = detail::pair(0xE9A46C, 0xB5672D);
inline constexpr ColorPair noticeFill = detail::pair(0x29264A, 0xE7E3F8);
inline constexpr ColorPair noticeLine = detail::pair(0x3F3A70, 0xCEC6F0);
inline constexpr ColorPair noticeText = detail::pair(0xD3CCF7, 0x3B3474);
inline constexpr ColorPair noticeIcon = detail::pair(0xB3A8F0, 0x5A4FB0);
inline constexpr ColorPair orbCore = detail::pair(0xFFF7EA, 0xFFF3E0);
inline constexpr ColorPair orbBody = detail::pair(0xFEE4BF, 0xF9CF9B);
inline constexpr ColorPair orbGlow = detail::pair(0xF8C995, 0xF0AE72);
inline constexpr ColorPair orbRim = detail::pair(0xF2B07A, 0xE89A5E);
inline constexpr ColorPair orbPool = detail::pair(0xFAC68C, 0.2, 0xF0AE72, 0.22);
inline constexpr ColorPair blockLavender = detail::pair(0xB8AAE6, 0x6E5FB0);
inline constexpr ColorPair blockPeriwinkle = detail::pair(0x9FB2F0, 0x4E66B8);
inline constexpr ColorPair blockSky = detail::pair(0x8CC5E6, 0x2F7BA6);
inline constexpr ColorPair blockTeal = detail::pair(0x86CBC2, 0x2E7F77);
inline constexpr ColorPair blockSage = detail::pair(0xA9CDA3, 0x4C7B47);
inline constexpr ColorPair blockSand = detail::pair(0xE3CFA0, 0x86672A);
inline constexpr ColorPair blockRose = detail::pair(0xE8B1C8, 0xA44E78);
inline constexpr ColorPair blockMauve = detail::pair(0xCDA7DA, 0x87539D);
inline constexpr ColorPair hoverFill = detail::pair(0xF4ECDF, 0.06, 0x262236, 0.05);
inline constexpr ColorPair pressedFill = detail::pair(0xF4ECDF, 0.1, 0x262236, 0.09);
inline constexpr ColorPair selectionFill = detail::pair(0xF8C995, 0.12, 0x8F4E1C, 0.12);
inline constexpr ColorPair focusRing = detail::pair(0xF8C995, 0x8F4E1C);
// Three steps of the `bg` colours, in field order: normal (0.88 and 0.92), high contrast (0.96 for
// both), then the solid pair given without an alpha.
inline constexpr ColorPair veil{RGBA::hex(0x17152A, 0.88), RGBA::hex(0xF4EEE4, 0.92),
                                RGBA::hex(0x17152A, 0.96), RGBA::hex(0xF4EEE4, 0.96),
                                RGBA::hex(0x17152A),       RGBA::hex(0xF4EEE4)};
// The two `nullopt` entries hold the places of the high-contrast fields, so that the last two
// colours land in the solid ones.
inline constexpr ColorPair popoverFill{RGBA::hex(0x1E1B32, 0.9), RGBA::hex(0xFBF8F2, 0.88), std::nullopt,
                                       std::nullopt,         RGBA::hex(0x1E1B32), RGBA::hex(0xFBF8F2)};
}  // namespace Color

namespace Space {
// The number in an `s` name is a multiple of 4 points: `s6` is 24 and `s16` is 64. The steps are
// not continuous; there is no `s7` or `s9`, for example.
inline constexpr double s1 = 4;
inline constexpr double s2 = 8;
inline constexpr double s3 = 12;
inline constexpr double s4 = 16;
inline constexpr double s5 = 20;
inline constexpr double s6 = 24;
inline constexpr double s8 = 32;
inline constexpr double s10 = 40;
inline constexpr double s12 = 48;
inline constexpr double s16 = 64;
inline constexpr double touchMin = 44;
inline constexpr double buttonHeight = 52;
inline constexpr double macControlMini = 16;
inline constexpr double macControlSmall = 20;
inline constexpr double macControlRegular = 24;
inline constexpr double macControlLarge = 32;
inline constexpr double macControlXl = 40;
inline constexpr double macPauseButton = 44;
inline constexpr double macRow = 32;
inline constexpr double macRowIcon = 40;
inline constexpr double macSidebarRow = 28;
inline constexpr double macSidebarWidth = 220;
inline constexpr double macPopoverWidth = 320;
inline constexpr double macContentMargin = 24;
inline constexpr double macWindowMinWidth = 820;
inline constexpr double macWindowMinHeight = 560;
inline constexpr double macVeilMinWidth = 560;
inline constexpr double macVeilMinHeight = 420;
inline constexpr double macMenubarGlyph = 16;
}  // namespace Space

namespace Radius {
inline constexpr double xs = 8;
inline constexpr double sm = 12;
inline constexpr double md = 18;
inline constexpr double lg = 24;
inline constexpr double xl = 32;
// Works by exceeding half the shorter side of what it rounds: for a shape `buttonHeight` tall, 26
// points would already be enough. Code that draws with it has to limit the radius to the shape.
inline constexpr double full = 999;  // fully rounded ends
inline constexpr double macRadiusField = 8;
inline constexpr double macRadiusWindow = 16;
inline constexpr double macRadiusPopover = 20;
}  // namespace Radius

// Seconds.
namespace Duration {
// The calm breath lasts 5.5 + 5.5 = 11 seconds, the same as `macOrbBreathe` below; the reset
// breath lasts 2.5 + 1.0 + 6.5 = 10. These sums are not computed anywhere here, so a change to one
// phase must be carried over by hand.
inline constexpr double breathCalmIn = 5.5;
inline constexpr double breathCalmOut = 5.5;
inline constexpr double breathResetIn = 2.5;
inline constexpr double breathResetTopup = 1.0;
inline constexpr double breathResetOut = 6.5;
inline constexpr double breathGroundPhase = 4.0;
inline constexpr double cueFadeOut = 0.4;
inline constexpr double cueFadeIn = 0.5;
inline constexpr double pauseCrossfade = 0.6;
inline constexpr double orbHandoff = 1.2;
inline constexpr double controlsFade = 0.3;
inline constexpr double bloom = 1.6;
inline constexpr double rmCrossfade = 0.4;
inline constexpr double macHoverIn = 0.12;
inline constexpr double macVeilIn = 0.4;
inline constexpr double macVeilLift = 0.4;
inline constexpr double macVeilReturn = 0.6;
inline constexpr double macOrbBreathe = 11.0;
}  // namespace Duration

namespace Easing {
// The control points mirror each other (0.37 + 0.63 = 1 and 0 + 1 = 1), so the curve speeds up and
// slows down alike and is halfway at half the time.
inline constexpr Bezier easeBreath{0.37, 0, 0.63, 1};
// Equal in value to `Bezier::linear`: constant speed.
inline constexpr Bezier easeHold{0, 0, 1, 1};
// Not symmetric: half the change is done after 35 % of the time, and the rest settles slowly.
inline constexpr Bezier easeFade{0.4, 0, 0.2, 1};
}  // namespace Easing

namespace Opacity {
inline constexpr double grainDusk = 0.3;
inline constexpr double grainDawn = 0.16;
// `SettingsRow::lockedOpacity` is a separate constant with the same value, so changing this one
// does not change locked rows.
inline constexpr double disabled = 0.5;
}  // namespace Opacity

namespace Shadow {
namespace detail {
// The lit edge is a one-point inner highlight along the top edge (y 1) plus a one-point inner
// hairline on all four sides (spread 1); in the light appearance a soft outer drop shadow sits
// between them. The sheet shadow is offset upwards.
inline constexpr std::array<ShadowLayer, 2> litEdgeDusk{{
    {true, 0, 1, 0, 0, RGBA::hex(0xF8C995, 0.22)},
    {true, 0, 0, 0, 1, RGBA::hex(0xFFFFFF, 0.05)},
}};
// `CardLayers::pick` sorts layers by their numbers, not their position in the array: here the
// first is the top light (inset, y 1), the second a drop shadow (not inset) and the third the
// inner ring (inset, y 0, spread 1). Giving the ring a y offset would stop it from matching as a
// ring.
inline constexpr std::array<ShadowLayer, 3> litEdgeDawn{{
    {true, 0, 1, 0, 0, RGBA::hex(0xFFFFFF, 0.9)},
    {false, 0, 1, 2, 0, RGBA::hex(0x262236, 0.06)},
    {true, 0, 0, 0, 1, RGBA::hex(0x262236, 0.06)},
}};
// Like the resting dark edge, this has no outer layer, so a dark card gets no drop shadow in
// either state; the active state shows in stronger, warmer inner lines.
inline constexpr std::array<ShadowLayer, 2> litEdgeActiveDusk{{
    {true, 0, 1, 0, 0, RGBA::hex(0xF8C995, 0.45)},
    {true, 0, 0, 0, 1, RGBA::hex(0xF8C995, 0.18)},
}};
inline constexpr std::array<ShadowLayer, 3> litEdgeActiveDawn{{
    {true, 0, 1, 0, 0, RGBA::hex(0xFFFFFF, 1)},
    {false, 0, 2, 10, 0, RGBA::hex(0xE89A5E, 0.18)},
    {true, 0, 0, 0, 1, RGBA::hex(0xE89A5E, 0.35)},
}};
// Both sheet shadows share one geometry and differ only in colour. By the rule in `DropShadows`, a
// blur of 40 is drawn with a blur radius of 20.
inline constexpr std::array<ShadowLayer, 1> sheetDusk{{{false, 0, -12, 40, 0, RGBA::hex(0x080614, 0.5)}}};
inline constexpr std::array<ShadowLayer, 1> sheetDawn{{{false, 0, -12, 40, 0, RGBA::hex(0x262236, 0.12)}}};
}  // namespace detail

inline constexpr ShadowPair litEdge{detail::litEdgeDusk, detail::litEdgeDawn};
inline constexpr ShadowPair litEdgeActive{detail::litEdgeActiveDusk, detail::litEdgeActiveDawn};
inline constexpr ShadowPair sheet{detail::sheetDusk, detail::sheetDawn};
}  // namespace Shadow

namespace TypeSpec {
// Each entry reads family, size, line height, weight, then optionally italic and tracking. The
// line height is larger than the size in every entry.
inline constexpr TypeSpecValue cue{TypeFamily::serif, 44, 52, 400};
inline constexpr TypeSpecValue hero{TypeFamily::serif, 34, 41, 400};
inline constexpr TypeSpecValue titleSerif{TypeFamily::serif, 28, 34, 400};
inline constexpr TypeSpecValue captionSerif{TypeFamily::serif, 20, 26, 400, true};
inline constexpr TypeSpecValue numeral{TypeFamily::rounded, 34, 41, 300};
inline constexpr TypeSpecValue title2{TypeFamily::rounded, 22, 28, 600};
inline constexpr TypeSpecValue title3{TypeFamily::rounded, 20, 25, 600};
inline constexpr TypeSpecValue headline{TypeFamily::rounded, 17, 22, 600};
inline constexpr TypeSpecValue body{TypeFamily::rounded, 17, 22, 400};
inline constexpr TypeSpecValue callout{TypeFamily::rounded, 16, 21, 400};
inline constexpr TypeSpecValue subheadline{TypeFamily::rounded, 15, 20, 400};
inline constexpr TypeSpecValue footnote{TypeFamily::rounded, 13, 18, 400};
inline constexpr TypeSpecValue labelCaps{TypeFamily::rounded, 12, 16, 600, false, 0.2};
inline constexpr TypeSpecValue macCue{TypeFamily::serif, 40, 48, 400};
inline constexpr TypeSpecValue macHero{TypeFamily::serif, 28, 34, 400};
inline constexpr TypeSpecValue macTitleSerif{TypeFamily::serif, 22, 28, 400};
inline constexpr TypeSpecValue macCaptionSerif{TypeFamily::serif, 16, 22, 400, true};
inline constexpr TypeSpecValue macNumeral{TypeFamily::rounded, 26, 32, 300};
// The title numbers do not line up with the names without `mac`: `macTitle1` has the values of
// `title2`, and `macTitle2` those of `headline`. Compare the sizes, not the names, when replacing
// one with the other.
inline constexpr TypeSpecValue macTitle1{TypeFamily::rounded, 22, 28, 600};
inline constexpr TypeSpecValue macTitle2{TypeFamily::rounded, 17, 22, 600};
inline constexpr TypeSpecValue macTitle3{TypeFamily::rounded, 15, 20, 600};
inline constexpr TypeSpecValue macHeadline{TypeFamily::rounded, 13, 16, 600};
inline constexpr TypeSpecValue macBody{TypeFamily::rounded, 13, 18, 400};
inline constexpr TypeSpecValue macCallout{TypeFamily::rounded, 12, 16, 400};
inline constexpr TypeSpecValue macSubheadline{TypeFamily::rounded, 11, 14, 400};
}  // namespace TypeSpec

}  // namespace Tokens
}  // namespace vossa::design
