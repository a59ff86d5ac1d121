/*
 * Decides which colour each part of a widget has in each look. make() derives the look from the
 * rendering mode and colour scheme, the style functions return a palette token or none together
 * with an opacity, and resolve() turns that into a QColor. Without a token, as in mono and clear,
 * the caller's primary colour is used and the parts differ by opacity alone.
 */
#include <VossaWidgetsUI/WidgetLook.h>

namespace vossa::widgets {

QColor WidgetShapeStyle::resolve(WidgetLook look, const QColor& primary) const {
  QColor color = primary;
  if (token) color = design::toQColor(look == WidgetLook::dusk ? token->pair.dusk : token->pair.dawn);
  // Multiplied, not set, so a colour that is already translucent stays so: alpha 0.5 at opacity
  // 0.24 gives 0.12.
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

namespace WidgetLooks {

WidgetLook make(WidgetRenderingMode renderingMode, design::ColorScheme colorScheme) {
  // The colour scheme counts only in full colour; the other two modes fix the look by themselves.
  switch (renderingMode) {
    case WidgetRenderingMode::vibrant: return WidgetLook::mono;
    case WidgetRenderingMode::accented: return WidgetLook::clear;
    case WidgetRenderingMode::fullColor: break;
  }
  return colorScheme == design::ColorScheme::dark ? WidgetLook::dusk : WidgetLook::dawn;
}

bool isSystemTinted(WidgetLook look) { return look == WidgetLook::mono || look == WidgetLook::clear; }

// Does not go through either(), which would put the token at full strength in dusk and dawn.
WidgetShapeStyle weekBarStyle(WidgetLook look) {
  switch (look) {
    case WidgetLook::dusk: return {design::Palette::textPrimary, 0.24};
    case WidgetLook::dawn: return {design::Palette::textPrimary, 0.18};
    case WidgetLook::mono:
    case WidgetLook::clear: break;
  }
  return {std::nullopt, 0.32};
}

namespace {
namespace VOSSA_FILE {

// Primary at `tinted` in mono and clear, the token at full strength in dusk and dawn.
WidgetShapeStyle either(WidgetLook look, double tinted, const design::VossaColor& token) {
  if (isSystemTinted(look)) return {std::nullopt, tinted};
  return {token, 1};
}

}  // namespace VOSSA_FILE
}  // namespace

WidgetShapeStyle primaryText(WidgetLook look) { return VOSSA_FILE::either(look, 1, design::Palette::textPrimary); }
WidgetShapeStyle secondaryText(WidgetLook look) {
  return VOSSA_FILE::either(look, 0.55, design::Palette::textSecondary);
}
WidgetShapeStyle kickerColor(WidgetLook look) { return VOSSA_FILE::either(look, 0.82, design::Palette::accentText); }
WidgetShapeStyle hairline(WidgetLook look) { return VOSSA_FILE::either(look, 0.2, design::Palette::line); }
WidgetShapeStyle track(WidgetLook look) { return VOSSA_FILE::either(look, 0.24, design::Palette::ringTrack); }
WidgetShapeStyle fill(WidgetLook look) { return VOSSA_FILE::either(look, 0.92, design::Palette::ringProgress); }
WidgetShapeStyle todayBar(WidgetLook look) { return VOSSA_FILE::either(look, 0.92, design::Palette::accentText); }
WidgetShapeStyle breatheFill(WidgetLook look) {
  // either() ignores this number in dusk and dawn, so 0.28 takes effect in clear alone.
  return VOSSA_FILE::either(look, look == WidgetLook::mono ? 0.24 : 0.28, design::Palette::accentFill);
}
WidgetShapeStyle breatheText(WidgetLook look) { return VOSSA_FILE::either(look, 1, design::Palette::accentOn); }

// An unknown name falls back to lavender, so there is a tone for whatever string the content
// carries.
design::IdentityTone tone(std::string_view name) {
  return design::IdentityTones::fromRawValue(name).value_or(design::IdentityTone::lavender);
}

// Unlike in either(), the opacity applies in every look; the tone's name has no effect in mono and
// clear.
WidgetShapeStyle toneStyle(WidgetLook look, std::string_view toneName, double opacity) {
  if (isSystemTinted(look)) return {std::nullopt, opacity};
  return {design::IdentityTones::color(tone(toneName)), opacity};
}

}  // namespace WidgetLooks

}  // namespace vossa::widgets
