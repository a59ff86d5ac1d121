#pragma once
// How a widget is drawn: the rendering mode the host gives it (full colour, or tinted by the
// desktop) and the look that follows from it together with the colour scheme. Full colour draws
// with the palette in its dark (dusk) or light (dawn) values; the two tinted looks draw every
// shape in the host's primary colour at an opacity (the hierarchical primary style).
//
// Names: WidgetLook.init(renderingMode:colorScheme:) is WidgetLooks::make; the raw values of
// WidgetRenderingMode and WidgetLook are rawValue / fromRawValue<E> and their cases in order
// domain::allCases<E>() (DomainModel/RawValue.h).

#include <DomainModel/RawValue.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>

#include <QColor>

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace vossa::widgets {

// How the host renders widgets; the Linux host sets it from the look the user picks.
enum class WidgetRenderingMode { fullColor, accented, vibrant };

enum class WidgetLook {
  dusk,   // full colour, dark appearance
  dawn,   // full colour, light appearance
  mono,   // rendered vibrant (monochrome): tinted by the system
  clear,  // rendered accented: tinted by the system
};

// The colour the host tints mono and clear widgets with (the desktop's window text colour for
// mono, its highlight colour for clear), set by the host on each widget's window.
inline const design::EnvironmentEntry<QColor> widgetPrimary{"widgetPrimary", QColor(Qt::white)};

// A fill or foreground for one kind of shape: a palette token in the look's appearance, or (no
// token) the primary colour the host tints with, in either case at an opacity.
struct WidgetShapeStyle {
  std::optional<design::VossaColor> token;
  double opacity = 1;

  // The colour for a look: the token's dusk value for `dusk`, its dawn value otherwise; without a
  // token `primary`. The opacity multiplies the colour's own alpha.
  QColor resolve(WidgetLook look, const QColor& primary) const;

  friend bool operator==(const WidgetShapeStyle&, const WidgetShapeStyle&) = default;
};

namespace WidgetLooks {

// Vibrant gives mono, accented clear; full colour gives dusk in the dark scheme and dawn in the light.
WidgetLook make(WidgetRenderingMode renderingMode, design::ColorScheme colorScheme);

// True for the looks the system tints (mono and clear).
bool isSystemTinted(WidgetLook look);

// A bar of the week chart other than today's: the primary text colour at 0.24 in dusk and 0.18 in
// dawn; the primary tint at 0.32 in mono and clear.
WidgetShapeStyle weekBarStyle(WidgetLook look);

// The colours the widget views draw with: in the tinted looks the primary colour at an opacity,
// in dusk and dawn a palette token.
WidgetShapeStyle primaryText(WidgetLook look);    // primary; text primary
WidgetShapeStyle secondaryText(WidgetLook look);  // primary at 0.55 (the secondary level); text secondary
WidgetShapeStyle kickerColor(WidgetLook look);    // primary at 0.82; accent text
WidgetShapeStyle hairline(WidgetLook look);       // primary at 0.2; line
WidgetShapeStyle track(WidgetLook look);          // primary at 0.24; ring track
WidgetShapeStyle fill(WidgetLook look);           // primary at 0.92; ring progress
WidgetShapeStyle todayBar(WidgetLook look);       // primary at 0.92; accent text
// The breathe label's capsule (primary at 0.24 in mono and 0.28 in clear; accent fill) and text
// (primary; accent on).
WidgetShapeStyle breatheFill(WidgetLook look);
WidgetShapeStyle breatheText(WidgetLook look);
// A Block's tone by its name; a name that is none of the eight tones gives lavender.
design::IdentityTone tone(std::string_view name);
// The symbol in a header (opacity 1) and the circle behind it (0.18): primary when tinted, else
// the named tone's colour.
WidgetShapeStyle toneStyle(WidgetLook look, std::string_view toneName, double opacity);

}  // namespace WidgetLooks

}  // namespace vossa::widgets

template <>
struct vossa::domain::RawValues<vossa::widgets::WidgetRenderingMode> {
  static constexpr std::string_view typeName = "WidgetRenderingMode";
  static constexpr std::array<std::pair<vossa::widgets::WidgetRenderingMode, std::string_view>, 3> table{{
      {vossa::widgets::WidgetRenderingMode::fullColor, "fullColor"},
      {vossa::widgets::WidgetRenderingMode::accented, "accented"},
      {vossa::widgets::WidgetRenderingMode::vibrant, "vibrant"},
  }};
};

template <>
struct vossa::domain::RawValues<vossa::widgets::WidgetLook> {
  static constexpr std::string_view typeName = "WidgetLook";
  static constexpr std::array<std::pair<vossa::widgets::WidgetLook, std::string_view>, 4> table{{
      {vossa::widgets::WidgetLook::dusk, "dusk"},
      {vossa::widgets::WidgetLook::dawn, "dawn"},
      {vossa::widgets::WidgetLook::mono, "mono"},
      {vossa::widgets::WidgetLook::clear, "clear"},
  }};
};
