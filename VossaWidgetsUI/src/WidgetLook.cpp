#include <VossaWidgetsUI/WidgetLook.h>

namespace vossa::widgets {

QColor WidgetShapeStyle::resolve(WidgetLook look, const QColor& primary) const {
  QColor color = primary;
  if (token) color = design::toQColor(look == WidgetLook::dusk ? token->pair.dusk : token->pair.dawn);
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

namespace WidgetLooks {

WidgetLook make(WidgetRenderingMode renderingMode, design::ColorScheme colorScheme) {
  switch (renderingMode) {
    case WidgetRenderingMode::vibrant: return WidgetLook::mono;
    case WidgetRenderingMode::accented: return WidgetLook::clear;
    case WidgetRenderingMode::fullColor: break;
  }
  return colorScheme == design::ColorScheme::dark ? WidgetLook::dusk : WidgetLook::dawn;
}

bool isSystemTinted(WidgetLook look) { return look == WidgetLook::mono || look == WidgetLook::clear; }

WidgetShapeStyle weekBarStyle(WidgetLook look) {
  switch (look) {
    case WidgetLook::dusk: return {design::Palette::textPrimary, 0.24};
    case WidgetLook::dawn: return {design::Palette::textPrimary, 0.18};
    case WidgetLook::mono:
    case WidgetLook::clear: break;
  }
  return {std::nullopt, 0.32};
}

}  // namespace WidgetLooks

}  // namespace vossa::widgets
