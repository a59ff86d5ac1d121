/*
 * Turns a text role into a size, line height and weight, then into a font, then into a full text
 * style. Both the font and the style start from the same spec, so a change there reaches both. The
 * overloads without a language read the current faces at the time of the call.
 */
#include <VossaWidgetsUI/WidgetType.h>

#include <VossaDesign/Tokens.h>

#include <cmath>

namespace vossa::widgets::WidgetTypes {

WidgetTypeSpec spec(WidgetType role) {
  namespace Type = design::Tokens::TypeSpec;
  using design::FontWeight;
  switch (role) {
    case WidgetType::kicker: return {Type::macSubheadline.size, 13, FontWeight::bold};
    case WidgetType::smallTitle: return {Type::macTitle3.size, 19, FontWeight::semibold};
    case WidgetType::mediumTitle: return {Type::macTitle2.size, Type::macTitle2.lineHeight, FontWeight::semibold};
    case WidgetType::detail: return {Type::macCallout.size, Type::macCallout.lineHeight, FontWeight::regular};
    case WidgetType::numberMedium: return {20, 24, FontWeight::light};
    case WidgetType::numberLarge: return {24, 28, FontWeight::light};
    case WidgetType::label: return {Type::macSubheadline.size, Type::macSubheadline.lineHeight, FontWeight::regular};
    case WidgetType::button: return {Type::macCallout.size, Type::macCallout.lineHeight, FontWeight::semibold};
    case WidgetType::buttonLarge: return {Type::macHeadline.size, Type::macHeadline.lineHeight, FontWeight::semibold};
  }
  // Reached only by a value outside the enum, which then gets the same style as detail.
  return {Type::macCallout.size, Type::macCallout.lineHeight, FontWeight::regular};
}

bool isNumber(WidgetType role) { return role == WidgetType::numberMedium || role == WidgetType::numberLarge; }

QFont font(WidgetType role, const design::LanguageFaces& language) {
  // The design system's own font builder, at the role's exact size: numerals (tabular digits)
  // never take the Japanese face, every other rounded role takes it when it is registered.
  const WidgetTypeSpec s = spec(role);
  const design::TypeSpecValue typeSpec{design::TypeFamily::rounded, s.size, s.lineHeight,
                                       design::qtWeight(s.weight)};
  const design::TypeMetrics metrics{typeSpec, s.size, s.lineHeight, isNumber(role)};
  return metrics.font(s.weight, language);
}

QFont font(WidgetType role) { return font(role, design::LanguageFaces::current()); }

}  // namespace vossa::widgets::WidgetTypes

namespace vossa::widgets {

WidgetTextStyle widgetStyle(WidgetType role, const design::LanguageFaces& language) {
  const WidgetTypeSpec s = WidgetTypes::spec(role);
  WidgetTextStyle style{WidgetTypes::font(role, language), s.lineHeight, 0};
  // Japanese text gets taller lines: a size of 13 adds round(1.95), or 2 points. Numbers keep
  // their height, as they never use that face.
  if (language.japanese && !WidgetTypes::isNumber(role)) style.lineHeight += std::round(s.size * 0.15);
  if (role == WidgetType::kicker && !language.japanese) style.tracking = s.size * 0.12;
  // Set for every role, with tracking 0 unless the kicker branch changed it; a kicker of size 10
  // would get 1.2 points between letters.
  style.font.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
  return style;
}

WidgetTextStyle widgetStyle(WidgetType role) { return widgetStyle(role, design::LanguageFaces::current()); }

}  // namespace vossa::widgets
