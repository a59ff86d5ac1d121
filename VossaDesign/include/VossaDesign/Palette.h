#pragma once
// The colours of the interface: `VossaColor` resolves a colour token for the appearance and the
// accessibility settings, `Palette` names one colour per token, `IdentityTone` gives the eight
// colours that identify Blocks and lists, and `PressedCapsuleFill` the fill of a pressed capsule.

#include <VossaDesign/Environment.h>
#include <VossaDesign/IdentityTone.h>
#include <VossaDesign/Tokens.h>

#include <QColor>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QWidget;

namespace vossa::domain {
enum class IdentityColor;
}

namespace vossa::design {

// The appearance the system reports, for colours that follow the system rather than a widget's
// environment.
struct SystemAppearance {
  bool dark = false;
  bool highContrast = false;
  friend bool operator==(const SystemAppearance&, const SystemAppearance&) = default;
};

// A named colour that follows the system appearance (the desktop's dark and high-contrast
// settings), not the design environment's own accessibility flags. Its name is "vossa." followed
// by the given name.
class DynamicColor {
 public:
  DynamicColor(const Tokens::ColorPair& pair, std::string_view name, bool solid);

  const std::string& name() const { return name_; }
  bool isSolid() const { return solid_; }

  // The colour for an appearance; with none, the light value without high contrast.
  RGBA rgba(std::optional<SystemAppearance> appearance) const;
  // The colour for the process's current system settings.
  QColor color() const;

 private:
  Tokens::ColorPair pair_;
  std::string name_;
  bool solid_;
};

class VossaColor {
 public:
  constexpr VossaColor(const Tokens::ColorPair& pair, std::string_view name) : pair(pair), name_(name) {}

  Tokens::ColorPair pair;

  // The solid variant of the appearance when reduce transparency is on and it exists, else the
  // high-contrast one when increase contrast is on and it exists, else `dusk` or `dawn`.
  RGBA rgba(bool dark, bool increaseContrast, bool reduceTransparency) const;
  QColor color(bool dark, bool increaseContrast, bool reduceTransparency) const;

  // Resolution against an environment: dark from the colour scheme; increase contrast from the
  // accessibility record or else the increased colour-scheme contrast; reduce transparency from
  // the record or else the system setting.
  QColor resolve(const EnvironmentValues& environment) const;
  QColor resolve(const QWidget* widget) const;

  // The dynamic colour following the system appearance, named "vossa.<name>".
  DynamicColor nsColor() const;
  // The same with the opaque variant preferred, named "vossa.<name>.solid".
  DynamicColor solid() const;
  // `nsColor` resolved for the current system appearance.
  QColor color() const;

  constexpr std::string_view name() const { return name_; }

  // Colours compare by their values only.
  friend constexpr bool operator==(const VossaColor& a, const VossaColor& b) { return a.pair == b.pair; }

 private:
  std::string_view name_;
};

// The resolved sRGB components as a QColor.
QColor toQColor(const RGBA& rgba);

namespace IdentityTones {
inline constexpr std::array<IdentityTone, 8> allCases{IdentityTone::lavender, IdentityTone::periwinkle,
                                                      IdentityTone::sky,      IdentityTone::teal,
                                                      IdentityTone::sage,     IdentityTone::sand,
                                                      IdentityTone::rose,     IdentityTone::mauve};
inline constexpr double chipOpacity = 0.18;
// The case name ("lavender").
std::string_view rawValue(IdentityTone tone);
// The tone whose raw value is exactly `raw` (case-sensitive), or none.
std::optional<IdentityTone> fromRawValue(std::string_view raw);
// The tone's colour (the same as Palette::identity).
VossaColor color(IdentityTone tone);
}  // namespace IdentityTones

// The tone of a Block's or list's colour: the tone of the same name, lavender for a name the
// tones lack.
IdentityTone tone(domain::IdentityColor color);

namespace Palette {
inline constexpr VossaColor bg{Tokens::Color::bg, "bg"};
inline constexpr VossaColor bgSunken{Tokens::Color::bgSunken, "bg-sunken"};
inline constexpr VossaColor surface1{Tokens::Color::surface1, "surface-1"};
inline constexpr VossaColor surface2{Tokens::Color::surface2, "surface-2"};
inline constexpr VossaColor surfacePlum{Tokens::Color::surfacePlum, "surface-plum"};
inline constexpr VossaColor line{Tokens::Color::line, "line"};
inline constexpr VossaColor textPrimary{Tokens::Color::textPrimary, "text-primary"};
inline constexpr VossaColor textSecondary{Tokens::Color::textSecondary, "text-secondary"};
inline constexpr VossaColor accentFill{Tokens::Color::accentFill, "accent-fill"};
inline constexpr VossaColor accentOn{Tokens::Color::accentOn, "accent-on"};
inline constexpr VossaColor accentText{Tokens::Color::accentText, "accent-text"};
inline constexpr VossaColor ringTrack{Tokens::Color::ringTrack, "ring-track"};
inline constexpr VossaColor ringProgress{Tokens::Color::ringProgress, "ring-progress"};
inline constexpr VossaColor toggleOn{Tokens::Color::toggleOn, "toggle-on"};
inline constexpr VossaColor noticeFill{Tokens::Color::noticeFill, "notice-fill"};
inline constexpr VossaColor noticeLine{Tokens::Color::noticeLine, "notice-line"};
inline constexpr VossaColor noticeText{Tokens::Color::noticeText, "notice-text"};
inline constexpr VossaColor noticeIcon{Tokens::Color::noticeIcon, "notice-icon"};
inline constexpr VossaColor orbCore{Tokens::Color::orbCore, "orb-core"};
inline constexpr VossaColor orbBody{Tokens::Color::orbBody, "orb-body"};
inline constexpr VossaColor orbGlow{Tokens::Color::orbGlow, "orb-glow"};
inline constexpr VossaColor orbRim{Tokens::Color::orbRim, "orb-rim"};
inline constexpr VossaColor orbPool{Tokens::Color::orbPool, "orb-pool"};
inline constexpr VossaColor hoverFill{Tokens::Color::hoverFill, "hover-fill"};
inline constexpr VossaColor pressedFill{Tokens::Color::pressedFill, "pressed-fill"};
inline constexpr VossaColor selectionFill{Tokens::Color::selectionFill, "selection-fill"};
inline constexpr VossaColor focusRing{Tokens::Color::focusRing, "focus-ring"};
inline constexpr VossaColor veil{Tokens::Color::veil, "veil"};
inline constexpr VossaColor popoverFill{Tokens::Color::popoverFill, "popover-fill"};

// Every palette colour with its name, in declaration order; the block tones are not in it.
inline constexpr std::array<std::pair<std::string_view, VossaColor>, 29> all{{
    {"bg", bg},
    {"bg-sunken", bgSunken},
    {"surface-1", surface1},
    {"surface-2", surface2},
    {"surface-plum", surfacePlum},
    {"line", line},
    {"text-primary", textPrimary},
    {"text-secondary", textSecondary},
    {"accent-fill", accentFill},
    {"accent-on", accentOn},
    {"accent-text", accentText},
    {"ring-track", ringTrack},
    {"ring-progress", ringProgress},
    {"toggle-on", toggleOn},
    {"notice-fill", noticeFill},
    {"notice-line", noticeLine},
    {"notice-text", noticeText},
    {"notice-icon", noticeIcon},
    {"orb-core", orbCore},
    {"orb-body", orbBody},
    {"orb-glow", orbGlow},
    {"orb-rim", orbRim},
    {"orb-pool", orbPool},
    {"hover-fill", hoverFill},
    {"pressed-fill", pressedFill},
    {"selection-fill", selectionFill},
    {"focus-ring", focusRing},
    {"veil", veil},
    {"popover-fill", popoverFill},
}};

// The colour of a tone's block token, named "block-<raw value>".
VossaColor identity(IdentityTone tone);
}  // namespace Palette

// The fill of a capsule button while it is pressed: the accent fill (its high-contrast variant
// when increase contrast is on and one exists) darkened to 92 % in the dark appearance and moved
// 12 % towards white in the light one. Reduce transparency is not consulted.
struct PressedCapsuleFill {
  static RGBA rgba(bool dark, bool increaseContrast);
  static QColor resolve(const EnvironmentValues& environment);
  static QColor resolve(const QWidget* widget);
};

}  // namespace vossa::design
