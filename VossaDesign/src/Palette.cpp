/*
 * Picks the colour to show for a design token out of its light, dark, high-contrast and solid
 * variants. Callers with a widget or environment go through the resolve methods, which boil the
 * environment down to three flags for VossaColor::rgba. DynamicColor makes the same choice from an
 * optional system appearance, with its solidity fixed when it is built. Identity tones reach their
 * token through one table, and the pressed capsule fill is worked out from the accent fill.
 */
#include <VossaDesign/Palette.h>

#include <VossaDesign/SystemSettings.h>

#include <DomainModel/Look.h>

#include <algorithm>

namespace vossa::design {

QColor toQColor(const RGBA& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                          static_cast<float>(c.alpha));
}

DynamicColor::DynamicColor(const Tokens::ColorPair& pair, std::string_view name, bool solid)
    : pair_(pair), name_("vossa." + std::string(name)), solid_(solid) {}

// The solid variant is tried first, then high contrast, then the plain one, and a variant the pair
// lacks falls through to the next. With dark and highContrast set and no duskHighContrast, the
// result is dusk. Without an appearance it is a light one at normal contrast.
RGBA DynamicColor::rgba(std::optional<SystemAppearance> appearance) const {
  const bool dark = appearance && appearance->dark;
  const bool highContrast = appearance && appearance->highContrast;
  const auto& solidVariant = dark ? pair_.duskSolid : pair_.dawnSolid;
  if (solid_ && solidVariant) return *solidVariant;
  const auto& contrastVariant = dark ? pair_.duskHighContrast : pair_.dawnHighContrast;
  if (highContrast && contrastVariant) return *contrastVariant;
  return dark ? pair_.dusk : pair_.dawn;
}

QColor DynamicColor::color() const {
  const SystemSettings settings = SystemSettings::current();
  return toQColor(rgba(SystemAppearance{settings.dark, settings.increaseContrast}));
}

// Same order as in DynamicColor::rgba, so the two must change together; here the caller decides
// per call whether solid is wanted.
RGBA VossaColor::rgba(bool dark, bool increaseContrast, bool reduceTransparency) const {
  const auto& solidVariant = dark ? pair.duskSolid : pair.dawnSolid;
  if (reduceTransparency && solidVariant) return *solidVariant;
  const auto& contrastVariant = dark ? pair.duskHighContrast : pair.dawnHighContrast;
  if (increaseContrast && contrastVariant) return *contrastVariant;
  return dark ? pair.dusk : pair.dawn;
}

QColor VossaColor::color(bool dark, bool increaseContrast, bool reduceTransparency) const {
  return toQColor(rgba(dark, increaseContrast, reduceTransparency));
}

namespace {
namespace VOSSA_FILE {
// Either source is enough to turn the flag on; neither can switch the other off.
bool increaseContrastIn(const EnvironmentValues& env) {
  return env.vossaAccessibility.increaseContrast || env.colorSchemeContrast == ColorSchemeContrast::increased;
}
bool reduceTransparencyIn(const EnvironmentValues& env) {
  return env.vossaAccessibility.reduceTransparency || env.accessibilityReduceTransparency;
}
}  // namespace VOSSA_FILE
}  // namespace

QColor VossaColor::resolve(const EnvironmentValues& env) const {
  return color(env.isDark(), VOSSA_FILE::increaseContrastIn(env), VOSSA_FILE::reduceTransparencyIn(env));
}

QColor VossaColor::resolve(const QWidget* widget) const { return resolve(environment(widget)); }

DynamicColor VossaColor::nsColor() const { return DynamicColor(pair, name_, false); }

DynamicColor VossaColor::solid() const { return DynamicColor(pair, std::string(name_) + ".solid", true); }

// Has no environment to read, so it follows the current system settings. The solid flag is false
// here, so reduced transparency has no effect.
QColor VossaColor::color() const { return nsColor().color(); }

namespace IdentityTones {
namespace {
namespace VOSSA_FILE {
struct ToneEntry {
  IdentityTone tone;
  std::string_view raw;
  std::string_view paletteName;
  const Tokens::ColorPair* pair;
};
// The raw names must equal the domain's raw values, since tone() matches on them. The first row
// doubles as the fallback of entry().
constexpr std::array<ToneEntry, 8> toneTable{{
    {IdentityTone::lavender, "lavender", "block-lavender", &Tokens::Color::blockLavender},
    {IdentityTone::periwinkle, "periwinkle", "block-periwinkle", &Tokens::Color::blockPeriwinkle},
    {IdentityTone::sky, "sky", "block-sky", &Tokens::Color::blockSky},
    {IdentityTone::teal, "teal", "block-teal", &Tokens::Color::blockTeal},
    {IdentityTone::sage, "sage", "block-sage", &Tokens::Color::blockSage},
    {IdentityTone::sand, "sand", "block-sand", &Tokens::Color::blockSand},
    {IdentityTone::rose, "rose", "block-rose", &Tokens::Color::blockRose},
    {IdentityTone::mauve, "mauve", "block-mauve", &Tokens::Color::blockMauve},
}};
const ToneEntry& entry(IdentityTone tone) {
  for (const auto& e : toneTable)
    if (e.tone == tone) return e;
  return toneTable.front();
}
}  // namespace VOSSA_FILE
}  // namespace

std::string_view rawValue(IdentityTone tone) { return VOSSA_FILE::entry(tone).raw; }

// An exact, case-sensitive match: "sky" gives a tone, "Sky" gives nullopt.
std::optional<IdentityTone> fromRawValue(std::string_view raw) {
  for (const auto& e : VOSSA_FILE::toneTable)
    if (e.raw == raw) return e.tone;
  return std::nullopt;
}

VossaColor color(IdentityTone tone) {
  const auto& e = VOSSA_FILE::entry(tone);
  return VossaColor(*e.pair, e.paletteName);
}
}  // namespace IdentityTones

VossaColor Palette::identity(IdentityTone tone) { return IdentityTones::color(tone); }

IdentityTone tone(domain::IdentityColor color) {
  return IdentityTones::fromRawValue(domain::rawValue(color)).value_or(IdentityTone::lavender);
}

// Dark mode darkens each channel to 92%, so 0.5 becomes 0.46; light mode moves it 12% of the way
// to white, so 0.5 becomes 0.56. Alpha is kept.
RGBA PressedCapsuleFill::rgba(bool dark, bool increaseContrast) {
  RGBA c = Palette::accentFill.rgba(dark, increaseContrast, false);
  auto adjust = [dark](double v) { return dark ? std::min(v * 0.92, 1.0) : v + (1 - v) * 0.12; };
  return RGBA{adjust(c.red), adjust(c.green), adjust(c.blue), c.alpha};
}

QColor PressedCapsuleFill::resolve(const EnvironmentValues& env) {
  return toQColor(rgba(env.isDark(), VOSSA_FILE::increaseContrastIn(env)));
}

QColor PressedCapsuleFill::resolve(const QWidget* widget) { return resolve(environment(widget)); }

}  // namespace vossa::design
