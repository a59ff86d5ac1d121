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
// A text styled for a role (`widgetStyle`) takes the role's font, an exact line height and the
// kicker's tracking. Japanese sets taller: every role but the two number roles gets 15 % of its
// size (rounded to a whole point) on top of its line height, and the kicker is not spaced out.
//
// Names: WidgetType.spec and WidgetType.font are WidgetTypes::spec and WidgetTypes::font;
// Text.widgetStyle(_:) is widgetStyle(role), which returns the style for the text to be set in.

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

// How a text of a role is set: its font (the tracking included as absolute letter spacing), the
// exact height of each line and the tracking, all in points.
struct WidgetTextStyle {
  QFont font;
  double lineHeight = 0;
  double tracking = 0;

  friend bool operator==(const WidgetTextStyle&, const WidgetTextStyle&) = default;
};

// The role's line height, plus round(size x 0.15) (halves away from zero) in Japanese for every
// role but the number roles; the kicker's tracking is its size x 0.12, except in Japanese.
WidgetTextStyle widgetStyle(WidgetType role, const design::LanguageFaces& language);
// The same for this process's language and registered faces.
WidgetTextStyle widgetStyle(WidgetType role);

}  // namespace vossa::widgets
