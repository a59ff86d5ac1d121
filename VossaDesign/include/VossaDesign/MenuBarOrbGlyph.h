#pragma once
// The status item's glyph: a thin ring with a dot in it, drawn in black at varying opacity so
// that its shape lives in the alpha channel alone (a template image the tray tints for its
// appearance), at 1x and 2x, for each state the status item can be in.

#include <VossaDesign/BiggerText.h>

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QSize>

#include <optional>
#include <vector>

namespace vossa::design {

// What the glyph shows. Two states are equal when their case and payload are equal.
class MenuBarOrbState {
 public:
  enum class Kind { active, focus, idle, unlock, fix };

  static MenuBarOrbState active(double breath) { return {Kind::active, breath}; }
  static MenuBarOrbState focus(double remaining) { return {Kind::focus, remaining}; }
  static MenuBarOrbState idle() { return {Kind::idle, 0}; }
  static MenuBarOrbState unlock() { return {Kind::unlock, 0}; }
  static MenuBarOrbState fix() { return {Kind::fix, 0}; }

  Kind kind() const { return kind_; }
  // The breath (active, 0 fully out ... 1 fully in) or the remaining fraction (focus); 0 otherwise.
  double value() const { return value_; }

  friend bool operator==(const MenuBarOrbState& a, const MenuBarOrbState& b) {
    return a.kind_ == b.kind_ && a.value_ == b.value_;
  }

 private:
  MenuBarOrbState(Kind kind, double value) : kind_(kind), value_(value) {}
  Kind kind_;
  double value_;
};

// An image of a size in points with bitmap representations at several scales, marked as a
// template: its colours are ignored and its alpha is tinted by whoever shows it.
struct TemplateImage {
  QSize pointSize;
  std::vector<QImage> representations;  // each with its device pixel ratio set to its scale
  bool isTemplate = true;

  // The representations tinted in a colour, for a tray icon or a menu.
  QIcon icon(const QColor& tint) const;
};

namespace MenuBarOrbGlyph {
inline constexpr int imageSide = 22;  // points
inline constexpr int glyph = 16;      // the ring's diameter
inline constexpr int titleGap = 4;    // between the image and the status item's title

// The glyph for a state at scale 1 (22 x 22 pixels) and scale 2 (44 x 44 pixels).
TemplateImage image(const MenuBarOrbState& state);
// One bitmap of 22k x 22k pixels (device pixel ratio k), or none when the scale is below 1 or the
// bitmap cannot be made.
std::optional<QImage> bitmap(const MenuBarOrbState& state, int scale);

// The pixel geometry at a scale.
int lineWidth(int scale);         // 1.4k rounded half away from zero, at least 1
int standardDot(int scale);       // 2 x round(3.6k) (halves to even), at least 2
int smallDot(int scale);          // 2 x round(2k), at least 2

// The font of the status item's title: the headline role for the text size and the desktop's
// current text scale (read on each call), at the role's weight, with tabular digits. The status
// item asks again whenever the desktop's settings change.
QFont titleFont(BiggerText bigger);
}  // namespace MenuBarOrbGlyph

}  // namespace vossa::design
