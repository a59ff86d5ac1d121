#pragma once
// The frame of a pause: the metrics of its three surfaces (a veil over an app window, a browser
// tab, the full-screen room) and the pieces every pause step sits in: the centred column, the soft
// light, the rounded surface of a veil and the room's scrim, and the hand-off that lets the
// breathing orb glide from its place in one step to its place in the next.
//
// A host of pause steps sets `vossaVeilScale` to the preset of its surface and every step reads it
// from there. For the orb it owns one `OrbHandoff` for its whole sequence of steps and sets it as
// `vossaVeilOrbNamespace` (left empty while reduce motion is on, the application's flag or the
// system's); it changes steps inside `OrbHandoff::animateChange` with `Animation::orbHandoff`.
// Every step marks its breathing orb with `veilOrbHandoff`.
//
// The light, the surface and the scrim take no pointer input and are hidden from assistive
// technologies. Main thread only.

#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/LengthTile.h>
#include <VossaDesign/Motion.h>
#include <VossaDesign/Tween.h>
#include <VossaDesign/Typography.h>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QVBoxLayout;

namespace vossa::design {

class Orb;

// The metrics of one pause surface, in points.
struct VeilScale {
  double columnWidth;    // width of the column (and the most the resting veil takes)
  double gap;            // between the parts of a step
  LengthTileSize tile;   // the length tiles of the picker step
  QSizeF buttonSize;     // width and least height of the primary capsule button
  double captionWidth;   // the most the player's caption line takes
  double ringDiameter;   // the player's progress ring, and the square holding ring and orb
  double pickerOrb;      // orb diameters: on the picker step,
  double playerOrb;      //   while breathing,
  double checkInOrb;     //   on the check-in step,
  double endedOrb;       //   on the ended step
  MacTypeRole titleRole;    // step titles and the check-in question
  MacTypeRole contextRole;  // context and detail lines, and the secondary link
  MacTypeRole buttonRole;   // the primary capsule's label
  MacTypeRole cueRole;      // the breath cue under the ring
  MacTypeRole captionRole;  // the caption under the cue

  static const VeilScale veil;
  static const VeilScale tab;
  static const VeilScale room;
  // The column's width with bigger text.
  static constexpr double largeColumnWidth = 600;

  friend bool operator==(const VeilScale&, const VeilScale&) = default;
};

inline constexpr VeilScale VeilScale::veil{520, 22, LengthTileSize::veil, QSizeF(260, 44), 440, 232, 112, 196, 84, 96,
                                       MacTypeRole::veilTitle, MacTypeRole::veilContext, MacTypeRole::veilButton,
                                       MacTypeRole::veilCue, MacTypeRole::veilCaption};
inline constexpr VeilScale VeilScale::tab{520, 20, LengthTileSize::tab, QSizeF(260, 44), 440, 214, 100, 180, 80, 88,
                                      MacTypeRole::veilTitle, MacTypeRole::veilContext, MacTypeRole::veilButton,
                                      MacTypeRole::veilCue, MacTypeRole::veilCaption};
inline constexpr VeilScale VeilScale::room{600, 26, LengthTileSize::room, QSizeF(300, 48), 560, 320, 168, 280, 120, 140,
                                       MacTypeRole::roomTitle, MacTypeRole::roomContext, MacTypeRole::roomButton,
                                       MacTypeRole::roomCue, MacTypeRole::roomCaption};

// The scale a pause surface's steps read; `veil` unless a host sets another.
inline const EnvironmentEntry<VeilScale> vossaVeilScale{"vossaVeilScale", VeilScale::veil};

// One step's content in a centred column: a vertical stack with the scale's gap between its parts,
// every part centred (a part that wraps its text takes the column's width, its lines centred),
// and a fixed width: the scale's column width, or `largeColumnWidth` with bigger text when the
// column is not wider already. Its height is its content's.
class VeilColumn : public QWidget {
 public:
  // Fills the stack once, when the column is made (the stack then owns what it is given).
  using Content = std::function<void(QVBoxLayout& stack)>;

  static double columnWidth(const VeilScale& scale, BiggerText bigger);

  explicit VeilColumn(const Content& content, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void applyScale();
  QVBoxLayout* stack_;
};

// The soft light behind the steps, filling its whole rectangle: an elliptical gradient (the tint at
// its centre, clear from 0.65 of the way to the edge of the ellipse the size of the rectangle)
// centred across and at 30 % of the height for `window` or 46 % for `room`; for `window` the orb's
// pool too, 0.9 of the width across, centred half-way across and 0.2 of the width down. The tint is
// the dark value of `Palette.surfacePlum` at 80 % in the dark appearance and the light value of
// `Palette.surface1` at 90 % in the light one. Nothing at all is drawn while either the
// application's or the system's reduce-transparency setting is on.
class VeilLight : public QWidget {
 public:
  enum class Placement { window, room };

  static constexpr double clearAt = 0.65;

  struct Geometry {
    QPointF centre;                // of the gradient
    QSizeF radii;                  // of the ellipse at the gradient's end
    std::optional<QRectF> pool;    // the square the pool is drawn in, for `window`

    friend bool operator==(const Geometry&, const Geometry&) = default;
  };
  // Where the light's parts lie in a rectangle of `size` at the origin.
  static Geometry geometry(const QSizeF& size, Placement placement);
  static QColor tint(bool dark);
  // Whether the light draws at all in an environment.
  static bool isDrawn(const EnvironmentValues& environment);

  explicit VeilLight(Placement placement, QWidget* parent = nullptr);
  void set(Placement placement);
  Placement placement() const { return placement_; }

  // The light in `rect`, clipped to it.
  static void paint(QPainter& painter, const QRectF& rect, Placement placement, const EnvironmentValues& environment);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Placement placement_;
};

// The rounded card of a step on a veil: `Palette.veil`, a `window` light clipped to the rounded
// shape, and a 1 pt `Palette.line` border inside its edge.
class VeilSurface : public QWidget {
 public:
  struct Value {
    double cornerRadius;
  };

  explicit VeilSurface(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }

  static void paint(QPainter& painter, const QRectF& rect, double cornerRadius, const EnvironmentValues& environment);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

// The room's full-screen backing: its rectangle in `Palette.veil`.
class RoomScrim : public QWidget {
 public:
  explicit RoomScrim(QWidget* parent = nullptr);
  static void paint(QPainter& painter, const QRectF& rect, const EnvironmentValues& environment);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The orb's way from one step's place to the next: a pure function of the time since the change.
struct OrbGlide {
  QPointF from;  // the centre of the orb that handed off
  Animation animation;

  // Where the orb is drawn `elapsed` seconds into the change, when its own centre is `to`: `from`
  // at the start, `to` from the end of the animation on (and for a change without duration).
  QPointF position(const QPointF& to, double elapsed) const;
};

// The hand-off between the orbs of a host's steps (the host owns it; it is a child of the host).
// Each shown orb that a step marks with `veilOrbHandoff` registers with it; only the orb
// registered last is drawn. When the host changes steps inside `animateChange`, the orb that the
// next step shows glides from the centre of the orb shown before (measured in the host), keeping
// its own diameter and pose, to its own place: the hand-off draws it on the way, stacked just
// under the part of the host that holds it, and the orb draws itself again once it arrives.
// Glides run on the motion executor (Tween.h); without one, or with an animation of no duration,
// every orb is simply drawn in its place.
class OrbHandoff : public QObject {
 public:
  explicit OrbHandoff(QWidget* host);
  ~OrbHandoff() override;

  QWidget* host() const { return host_; }

  // Runs `swap`, the host's change of steps, as an animated change along `animation`: an orb its
  // new step shows before the animation ends glides from where the orb is now (or from where a
  // glide in progress has it).
  void animateChange(const Animation& animation, const std::function<void()>& swap);

  // The orb registered last that is still shown, if any.
  Orb* orb() const;
  // The centre of that orb in the host's coordinates.
  std::optional<QPointF> orbCentre() const;
  // The orb gliding now, and where it is drawn (the host's coordinates); none when no orb glides.
  Orb* glidingOrb() const;
  std::optional<QPointF> glidePosition() const;

  // What veilOrbHandoff calls: an orb was shown, or went (hidden, moved away, destroyed; a
  // going orb is only compared, so it is passed as the widget it still is).
  void enroll(Orb* orb);
  void withdraw(const QWidget* orb);

 private:
  class Overlay;

  QWidget* shown() const;
  std::optional<QPointF> centreOf(const QWidget* orb) const;
  void conceal();
  void finishGlide();
  void step(double elapsed);

  QPointer<QWidget> host_;
  // The orbs are held as widgets: an orb on its way out is no longer an Orb.
  std::vector<QPointer<QWidget>> orbs_;  // shown, in the order they registered
  std::optional<OrbGlide> glide_;        // while a change runs
  QPointer<QWidget> handedOff_;          // the orb shown when the change began
  QPointer<QWidget> gliding_;            // the orb that took the glide
  double elapsed_ = 0;
  QPointer<QWidget> overlay_;
  Tween tween_;
};

// The hand-off of the host's steps; none (a null pointer) unless a host sets one.
inline const EnvironmentEntry<QPointer<OrbHandoff>> vossaVeilOrbNamespace{"vossaVeilOrbNamespace", {}};

// Marks a step's breathing orb: while it is shown it registers with the hand-off its environment
// names in `vossaVeilOrbNamespace` (followed when that changes). Without a namespace it changes
// nothing.
void veilOrbHandoff(Orb* orb);

}  // namespace vossa::design
