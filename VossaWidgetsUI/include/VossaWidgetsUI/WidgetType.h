#pragma once
// The widgets' text roles: point size, line height and weight, and the font to set them in.
//
// Sizes are fixed: a widget follows neither the application's bigger-text steps nor the system's
// text scale. Roles that share a type token of the design system read its size and line height
// from the token. The two number roles are always the rounded system design with monospaced
// digits, as the design system's numeral roles draw them; the other roles use the bundled Japanese
// rounded face (by its PostScript name for the weight) when the interface is Japanese and the face
// is registered, and the rounded system design otherwise.
//
// Names: WidgetType.spec and WidgetType.font are WidgetTypes::spec and WidgetTypes::font.

#include <VossaDesign/LanguageType.h>
#include <VossaDesign/Typography.h>

#include <QFont>

#include <array>

namespace vossa::widgets {

enum class WidgetType {
  kicker, smallTitle, mediumTitle, detail, numberMedium, numberLarge, label, button, buttonLarge,
};

struct WidgetTypeSpec {
  double size = 0;        // points
  double lineHeight = 0;  // points
  design::FontWeight weight = design::FontWeight::regular;

  friend bool operator==(const WidgetTypeSpec&, const WidgetTypeSpec&) = default;
};

namespace WidgetTypes {

inline constexpr std::array<WidgetType, 9> allCases{
    WidgetType::kicker,       WidgetType::smallTitle,  WidgetType::mediumTitle,
    WidgetType::detail,       WidgetType::numberMedium, WidgetType::numberLarge,
    WidgetType::label,        WidgetType::button,      WidgetType::buttonLarge,
};

WidgetTypeSpec spec(WidgetType role);
// True for numberMedium and numberLarge.
bool isNumber(WidgetType role);

// The role's font for the language facts (pixel size = the role's size).
QFont font(WidgetType role, const design::LanguageFaces& language);
// The same for this process's language and registered faces.
QFont font(WidgetType role);

}  // namespace WidgetTypes

}  // namespace vossa::widgets
