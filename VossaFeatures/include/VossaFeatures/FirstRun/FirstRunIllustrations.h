#pragma once
// The first run's drawn pictures and the miniature parts they are made of: likenesses of pieces of
// the desktop and of the application, drawn only from shapes, the orb and text (no image is
// loaded). Nothing in them moves and they hold no state: each is redrawn only when its value or
// its design environment changes.
//
// The parts:
// - `MiniAppIcon`: a square plate of corner radius side x 0.25 in `bg`, outlined inside its edge
//   in `line` (1 pt), with a resting orb of side x 0.62 without pool in its middle. Always drawn in
//   the dark appearance (dark token values, dark orb), in either scheme. Hidden from assistive
//   technologies (also where the settings' About pane shows one in place of the application's
//   icon).
// - `MiniMenuBar`: the right end of a menu bar on a card of radius 10: from the right, 16 pt in,
//   the clock text (`callout`, `textPrimary`), the application's orb glyph (a 16 pt ring in
//   `textSecondary` with a 7 pt dot in `textPrimary`, padded 4 pt and ringed in `accentText`, 2 pt),
//   a filled 14 x 10 plate and an outlined 20 x 9 one, 12 pt apart. Never read by assistive
//   technologies.
// - `MiniSwitch`: a 26 x 15 capsule in `toggleOn` (on) or `ringTrack` (off) with a white 11 pt knob
//   2 pt from the right end (on) or the left end (off).
// - `CurvedArrow`: a shape: the arrow's path in a rectangle, drawn on a 60 x 30 grid stretched
//   separately in width and height to the rectangle. The caller strokes it.
// - `MiniWindow`: a window of a given size on a card of radius 12: a 22 pt title bar with three
//   7 pt dots, a hairline, three text lines 0.7, 0.86 and 0.54 of (width - 24) long, and over the
//   content below the title bar the caller's overlay. A window smaller than 24 x 22 draws its
//   lengths clamped at zero.
//
// The pictures (sizes in points; the lines inside a shape's edge, its corners continuous):
// - `AccessIllustration`: in a fixed 280 x 230 frame, the outline of a window further down and
//   right, a window whose content is veiled (an orb over "Breathe first"), and a curved arrow.
// - `AccessSettingsIllustration`: the accessibility list of the system's settings on a card: another
//   app's row with its switch off, the application's row with its switch on. As wide as it is
//   offered, as tall as its rows.
// - `LoginIllustration`: the menu bar with a clock over an "Open at Login" list holding the
//   application.
// - `NotifyIllustration`: two sample notifications, the second dimmed to 0.7 as a whole.
// - `MenuBarIllustration`: the menu bar with a clock, 420 pt wide; the only picture read by
//   assistive technologies: one image named `Copy.FirstRun.menuBarLabel`.
//
// Each part and picture computes its geometry as a value (its `Look`) from its value and
// environment, and only paints it; each has a static `paint` so a picture draws its parts into its
// own painter. Main thread only.
//
// Names: MiniWindow's overlay closure is `makeOverlay`, run once when the window is made; the
// window takes the widget over. CurvedArrow's path(in:) is path(rect).

#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace vossa::features {

// ---- Parts

class MiniAppIcon : public QWidget {
 public:
  struct Value {
    double side;
  };
  static constexpr double radiusRatio = 0.25;
  static constexpr double orbRatio = 0.62;

  struct Look {
    double side;
    double cornerRadius;
    double orbSize;
    bool operator==(const Look&) const = default;
  };
  // A side that is no length (negative, NaN) counts as 0.
  static Look look(double side);
  // The icon in the square at `origin`, in its dark form whatever `environment` says.
  static void paint(QPainter& painter, const QPointF& origin, double side, const design::EnvironmentValues& environment);

  explicit MiniAppIcon(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

class MiniMenuBar : public QWidget {
 public:
  struct Value {
    QString clock;
    double height;
  };
  static constexpr double sidePadding = 16;
  static constexpr double spacing = 12;
  static constexpr double cardRadius = 10;
  static constexpr double glyphSide = 16;
  static constexpr double glyphPadding = 4;

  struct Look {
    QRectF card;
    QRectF clock;      // the clock text's line
    QRectF glyph;      // the padded 24 x 24 area, ringed in the accent
    QRectF ring;       // the glyph's ring (16 x 16)
    QRectF dot;        // the glyph's dot (7 x 7)
    QRectF plate;      // the filled 14 x 10 plate
    QRectF outlined;   // the outlined 20 x 9 plate
    bool operator==(const Look&) const = default;
  };
  // The strip filling `rect` (its height is the rectangle's).
  static Look look(const QString& clock, const QRectF& rect, const design::EnvironmentValues& environment);
  static void paint(QPainter& painter, const QString& clock, const QRectF& rect,
                    const design::EnvironmentValues& environment);
  // The width the strip needs for its parts and paddings.
  static double naturalWidth(const QString& clock, const design::EnvironmentValues& environment);

  explicit MiniMenuBar(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  Value value_;
};

class MiniSwitch : public QWidget {
 public:
  struct Value {
    bool isOn;
  };
  static constexpr QSizeF trackSize{26, 15};
  static constexpr double knobSide = 11;
  static constexpr double knobInset = 2;

  struct Look {
    QRectF track;
    QRectF knob;
    design::VossaColor trackColor;
    bool operator==(const Look& other) const {
      return track == other.track && knob == other.knob && trackColor.name() == other.trackColor.name();
    }
  };
  // The switch with its track's top-left corner at `origin`.
  static Look look(bool isOn, const QPointF& origin = {});
  static void paint(QPainter& painter, bool isOn, const QPointF& origin, const design::EnvironmentValues& environment);

  explicit MiniSwitch(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

struct CurvedArrow {
  static constexpr QSizeF grid{60, 30};
  // Three open subpaths: the curve from (4, 6) to (38, 24) and the arrowhead's two strokes from its
  // end, in grid points mapped into `rect`.
  QPainterPath path(const QRectF& rect) const;
};

class MiniWindow : public QWidget {
 public:
  static constexpr double titleBarHeight = 22;
  static constexpr double dotSide = 7;
  static constexpr double dotSpacing = 5;
  static constexpr double titleBarPadding = 9;
  static constexpr double textPadding = 12;
  static constexpr double lineHeight = 7;
  static constexpr double lineSpacing = 8;
  static constexpr std::array<double, 3> lineRatios{0.7, 0.86, 0.54};
  static constexpr double cardRadius = 12;

  struct Look {
    QRectF frame;
    std::array<QRectF, 3> dots;
    QRectF hairline;
    std::array<QRectF, 3> lines;
    QRectF overlay;  // below the title bar, the window's whole width
    bool operator==(const Look&) const = default;
  };
  // The window in `frame`; every derived length is clamped at 0.
  static Look look(const QRectF& frame);
  // The card and the window's content; the overlay is the caller's.
  static void paint(QPainter& painter, const QRectF& frame, const design::EnvironmentValues& environment);

  // `makeOverlay` runs once, here; the window takes the widget it makes over (none: no overlay).
  MiniWindow(QSizeF size, const std::function<QWidget*()>& makeOverlay, QWidget* parent = nullptr);
  QSizeF windowSize() const { return size_; }
  QWidget* overlay() const { return overlay_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSizeF size_;
  QWidget* overlay_;
};

// ---- Pictures

// What the pictures share: painted whole by `paint`, hidden from assistive technologies, relaid
// when the environment changes.
class FirstRunPicture : public QWidget {
 public:
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // Where the picture's application icons lie, as it is drawn now.
  std::vector<QRectF> appIcons() const;

 protected:
  // Hidden from assistive technologies unless `speaks`.
  explicit FirstRunPicture(QWidget* parent, bool speaks = false);
  // The picture in a rectangle of the given width from (0, 0).
  virtual void paint(QPainter& painter, double width, const design::EnvironmentValues& environment) const = 0;
  // Its height at a width.
  virtual double height(double width, const design::EnvironmentValues& environment) const = 0;
  virtual double preferredWidth(const design::EnvironmentValues& environment) const = 0;
  virtual std::vector<QRectF> iconFrames(double, const design::EnvironmentValues&) const { return {}; }
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

class AccessIllustration : public FirstRunPicture {
 public:
  static constexpr QSizeF frame{280, 230};
  static constexpr QRectF outline{28, 34, 230, 160};
  static constexpr double outlineRadius = 12;
  static constexpr double outlineWidth = 1.5;
  static constexpr QRectF window{6, 14, 230, 160};
  static constexpr QRectF arrow{212, 196, 60, 30};
  static constexpr double arrowWidth = 1.6;
  static constexpr double orbSize = 44;
  static constexpr double veilSpacing = 8;

  explicit AccessIllustration(QWidget* parent = nullptr);
  // The veil over the window's content: its orb's square and the text's line.
  struct Veil {
    QRectF area;
    QRectF orb;
    QRectF text;
  };
  static Veil veil(const design::EnvironmentValues& environment);

 protected:
  void paint(QPainter& painter, double width, const design::EnvironmentValues& environment) const override;
  double height(double, const design::EnvironmentValues&) const override { return frame.height(); }
  double preferredWidth(const design::EnvironmentValues&) const override { return frame.width(); }
};

class AccessSettingsIllustration : public FirstRunPicture {
 public:
  static constexpr double cardRadius = 14;
  static constexpr double headerHeight = 30;
  static constexpr double padding = 12;
  static constexpr double rowsTop = 6;
  static constexpr double rowsBottom = 10;
  static constexpr double otherRowHeight = 32;
  static constexpr double appRowHeight = 34;
  static constexpr double rowSpacing = 8;
  static constexpr double iconSide = 18;

  struct Look {
    QRectF card;
    QRectF header;        // the header text's line
    QRectF headerLine;    // the hairline under the header
    QRectF otherIcon;     // the other app's plate (18 x 18, radius 5)
    QRectF otherName;     // its name, a 7 pt capsule
    QPointF otherSwitch;  // its switch's top-left corner (off)
    QRectF rowLine;       // the hairline between the rows
    QPointF appIcon;      // the application's icon's top-left corner
    QRectF appName;       // its name's line
    QPointF appSwitch;    // its switch's top-left corner (on)
    bool operator==(const Look&) const = default;
  };
  static Look look(double width, const design::EnvironmentValues& environment);

  explicit AccessSettingsIllustration(QWidget* parent = nullptr);

 protected:
  void paint(QPainter& painter, double width, const design::EnvironmentValues& environment) const override;
  double height(double width, const design::EnvironmentValues& environment) const override;
  double preferredWidth(const design::EnvironmentValues&) const override { return 280; }
  std::vector<QRectF> iconFrames(double width, const design::EnvironmentValues& environment) const override;
};

// A picture showing a menu bar with a clock: its value is the clock's text.
class ClockPicture : public FirstRunPicture {
 public:
  struct Value {
    QString clock;
  };
  void set(Value value);
  const Value& value() const { return value_; }

 protected:
  ClockPicture(Value value, QWidget* parent, bool speaks);

 private:
  Value value_;
};

class LoginIllustration : public ClockPicture {
 public:
  static constexpr double spacing = 14;
  static constexpr double menuBarHeight = 26;
  static constexpr double cardRadius = 12;
  static constexpr double rowHeight = 28;

  explicit LoginIllustration(Value value, QWidget* parent = nullptr);

 protected:
  void paint(QPainter& painter, double width, const design::EnvironmentValues& environment) const override;
  double height(double width, const design::EnvironmentValues& environment) const override;
  double preferredWidth(const design::EnvironmentValues& environment) const override;
  std::vector<QRectF> iconFrames(double width, const design::EnvironmentValues& environment) const override;
};

class NotifyIllustration : public FirstRunPicture {
 public:
  static constexpr double spacing = 10;
  static constexpr double cardRadius = 16;
  static constexpr double iconSide = 26;
  static constexpr double dimmed = 0.7;

  // The two cards, top to bottom, and the opacity each is laid down at.
  struct Card {
    QRectF rect;
    double opacity;
  };
  static std::array<Card, 2> cards(double width, const design::EnvironmentValues& environment);

  explicit NotifyIllustration(QWidget* parent = nullptr);

 protected:
  void paint(QPainter& painter, double width, const design::EnvironmentValues& environment) const override;
  double height(double width, const design::EnvironmentValues& environment) const override;
  double preferredWidth(const design::EnvironmentValues&) const override { return 280; }
  std::vector<QRectF> iconFrames(double width, const design::EnvironmentValues& environment) const override;
};

class MenuBarIllustration : public ClockPicture {
 public:
  static constexpr double frameWidth = 420;
  static constexpr double menuBarHeight = 34;

  explicit MenuBarIllustration(Value value, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paint(QPainter& painter, double width, const design::EnvironmentValues& environment) const override;
  double height(double, const design::EnvironmentValues&) const override { return menuBarHeight; }
  double preferredWidth(const design::EnvironmentValues&) const override { return frameWidth; }
};

}  // namespace vossa::features
