#pragma once
// The small views every page of the first-run window is made of, so that each step speaks with
// the same voice:
//
// - `FirstRunTitle`: the text in `hero`, `textPrimary`, wrapping in the width it is given and as
//   tall as its lines (never cut); read as a heading.
// - `FirstRunNote`: the text in `callout`, `textSecondary`, wrapping likewise.
// - `FirstRunHeader`: a title over its detail, 6 pt apart, leading-aligned: the detail in `body`,
//   `textSecondary`, at most 580 pt wide, as tall as its lines.
// - `FirstRunCard`: the caller's rows in a column with nothing between them but a 1 pt hairline in
//   `line` after every row but the last, padded 4 pt above and below and 16 pt beside, on a
//   `surface1` card of radius 18 with the resting lit edge. One element for assistive
//   technologies that holds the rows (each stays reachable); the caller may name it.
// - `FirstRunTwoColumns`: the picture in a column 280 pt wide, centred vertically and hidden from
//   assistive technologies, 36 pt before the text column (leading-aligned, 12 pt between its
//   parts), which takes the remaining width; the whole takes the height it is offered and centres
//   its columns in it.
// - `ShortcutKeycaps`: the hot key's keycaps (Keycaps.h) 6 pt apart, vertically centred; each cap
//   its glyph in `title3` in the desktop's default face, `textPrimary`, in a frame at least 28 by
//   28 centred, padded 4 pt beside, on a `surface1` card of radius 7 with the resting lit edge.
//   The row is one element read as "Press" and the spoken names (Copy.FirstRun.keysSpoken).
// - `BrowserIcon`: the browser's icon from the installed-app catalogue stretched to 28 by 28, or,
//   when the catalogue has none, the "globe" symbol (13 pt, medium, `textSecondary`) centred on a
//   28 by 28 `surface2` plate of radius 7. Hidden from assistive technologies.
//
// The drawn views (the card's hairlines, the keycaps, the browser icon) compute their look as a
// value from their fields and their design environment, and only paint it. Components follow
// Component.h: made from their value, redrawn with `set(value)`; texts are the caller's, shown as
// they stand. Main thread only.
//
// Names: the views' fields are their `Value`s; the card's content and the two columns' picture and
// text are widgets the view takes over.

#include <VossaFeatures/Keycaps.h>

#include <VossaAppCore/AppCatalog.h>
#include <VossaBlocking/HotKey.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/RoleText.h>

#include <QPixmap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace vossa::features {

// What the title and the note share: the caller's text in a role and colour, optionally read as a
// heading.
class FirstRunText : public design::RoleText {
 public:
  struct Value {
    QString text;
  };

  void set(Value value);
  const Value& value() const { return value_; }

 protected:
  FirstRunText(design::MacTypeRole role, const design::VossaColor& color, bool heading, Value value, QWidget* parent);

 private:
  bool heading_;
  Value value_;
};

class FirstRunTitle : public FirstRunText {
 public:
  explicit FirstRunTitle(Value value, QWidget* parent = nullptr);
};

class FirstRunNote : public FirstRunText {
 public:
  explicit FirstRunNote(Value value, QWidget* parent = nullptr);
};

class FirstRunHeader : public QWidget {
 public:
  struct Value {
    QString title;
    QString detail;
  };

  static constexpr double spacing = 6;
  static constexpr double detailWidth = 580;

  explicit FirstRunHeader(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }
  FirstRunTitle* title() const { return title_; }
  design::RoleText* detail() const { return detail_; }

 private:
  Value value_;
  FirstRunTitle* title_;
  design::RoleText* detail_;
};

class FirstRunCard : public QWidget {
 public:
  // Makes the rows, in order; called once, when the card is made. The card takes them over.
  using Content = std::function<std::vector<QWidget*>()>;

  static constexpr double verticalPadding = 4;
  static constexpr double horizontalPadding = 16;
  static constexpr double radius = 18;

  // Where the hairlines go: one 1 pt high strip, as wide as the padded column, just below each
  // row but the last (rows given by their frames, top to bottom).
  static std::vector<QRectF> hairlines(const std::vector<QRectF>& rows);

  // `topAndBottom` replaces the padding above and below the rows (the first Block's card has 6 pt).
  explicit FirstRunCard(const Content& content, QWidget* parent = nullptr, double topAndBottom = verticalPadding);

  // Names the card's element for assistive technologies; empty: no name.
  void setAccessibleLabel(const QString& label);
  const std::vector<QWidget*>& rows() const { return rows_; }
  // The hairlines as they lie now.
  std::vector<QRectF> hairlines() const;

  // As tall as the rows need at a width, also when none of them wraps.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QVBoxLayout* column_;
  std::vector<QWidget*> rows_;
};

class FirstRunTwoColumns : public QWidget {
 public:
  static constexpr double pictureWidth = 280;
  static constexpr double spacing = 36;
  static constexpr double textSpacing = 12;

  // Both widgets are taken over.
  FirstRunTwoColumns(QWidget* picture, QWidget* text, QWidget* parent = nullptr);

  QWidget* picture() const { return picture_; }
  QWidget* text() const { return text_; }

 private:
  QWidget* picture_;
  QWidget* text_;
};

class ShortcutKeycaps : public QWidget {
 public:
  struct Value {
    blocking::HotKey hotKey;
    KeyText::Style style;  // glyphs as a Mac keyboard prints them; names as this desktop's keyboards do
  };

  static constexpr double spacing = 6;
  static constexpr double minimumSide = 28;
  static constexpr double sidePadding = 4;
  static constexpr double radius = 7;

  struct Cap {
    QString glyph;
    QRectF frame;  // in the widget, the shadows' room included
    bool operator==(const Cap&) const = default;
  };
  struct Look {
    std::vector<Cap> caps;
    QSizeF size;     // the whole row with room for the caps' shadows
    QString spoken;  // what assistive technologies read
    bool operator==(const Look&) const = default;
  };
  // The row for a value in an environment.
  static Look look(const Value& value, const design::EnvironmentValues& environment);

  explicit ShortcutKeycaps(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }
  Look look() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  Value value_;
};

class BrowserIcon : public QWidget {
 public:
  struct Value {
    blocking::KnownBrowser browser;
    std::shared_ptr<appcore::AppCatalog> catalog;
  };

  static constexpr double side = 28;
  static constexpr double plateRadius = 7;
  static constexpr double globeSize = 13;

  // The catalogue's icon, or none for the globe plate.
  struct Look {
    std::optional<QPixmap> icon;
  };
  static Look look(const Value& value);

  explicit BrowserIcon(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }
  const Look& currentLook() const { return look_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
  Look look_;
};

// An installed application's icon as an image of `pixels` square: its image file, or the icon of
// that name in the desktop's icon theme; none when neither gives an image.
std::optional<QPixmap> iconPixmap(const appcore::AppIcon& icon, int pixels);

}  // namespace vossa::features
