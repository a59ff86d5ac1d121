#pragma once
// Today's numbers (minutes breathed, breaths, times the user stayed off): a row of tiles, each a
// big number over a small label, in a compact `popover` style or a roomier `window` style where
// every tile sits on its own card. The caller hands in the numbers already formatted, in the order
// to show, and one sentence that speaks for the whole row. Components as Component.h describes.
//
// Tile (`StatTile`): the value, or an em dash (U+2014) when the number has none, over the label,
// with no space between. The value is set in `popoverNumeral` (popover) or `numeral` (window), the
// roles with equal-width digits, in the primary text colour; the dash in the secondary one. The
// label is `subheadline` (popover) or `callout` (window) in the secondary colour and wraps onto
// further lines instead of being cut; a single word wider than the tile (a long German compound
// at a large text size) sets the label smaller, down to half its role's size, until it fits. Both sit at the leading edge of the width the tile is given.
// In the window style the texts are inset 12 pt above and below and 14 pt at the sides, on a card
// (`Palette.surface1`, radius 18, resting edge) drawn behind the tile in its parent; the popover
// style has neither. A tile shows a changed value at once (no counting transition).
//
// Row (`TodayNumbers`): one tile per number, in order, kept per `id` across redraws; the tiles are
// given equal shares of the row's width whatever their texts (8 pt apart in the popover style,
// 12 pt in a window), with their tops aligned, each as tall as its own texts. For assistive
// technologies the row is one static-text element named by `accessibilityText`; the tiles' texts
// are not read separately.
//
// Main thread only.

#include <VossaDesign/Environment.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QLabel;

namespace vossa::design {

namespace role_label_detail {
class RoleLabel;
}

struct TodayNumber {
  QString id;                    // unique within a row: the number's identity
  std::optional<QString> value;  // the formatted number; absent when the caller has none
  QString label;                 // what the number counts

  friend bool operator==(const TodayNumber&, const TodayNumber&) = default;
};

enum class NumbersStyle { popover, window };

namespace NumbersStyles {
inline constexpr std::array<NumbersStyle, 2> allCases{NumbersStyle::popover, NumbersStyle::window};
}  // namespace NumbersStyles

class StatTile : public QWidget {
 public:
  struct Value {
    TodayNumber number;
    NumbersStyle style;
  };

  // The text shown for a number without a value.
  static const QString dash;
  static constexpr double cardRadius = 18;
  static constexpr int verticalInset = 12;
  static constexpr int sideInset = 14;

  explicit StatTile(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  QLabel* valueLabel() const;
  QLabel* textLabel() const;
  // The card behind the tile (a companion in the tile's parent) in the window style; null otherwise.
  QWidget* card() const { return card_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void updateCard();

  Value value_;
  role_label_detail::RoleLabel* valueText_ = nullptr;
  role_label_detail::RoleLabel* labelText_ = nullptr;
  QPointer<QWidget> card_;
};

class TodayNumbers : public QWidget {
 public:
  struct Value {
    std::vector<TodayNumber> numbers;
    NumbersStyle style;
    QString accessibilityText;
  };

  // The gap between tiles: 8 pt in the popover, 12 pt in a window.
  static int spacing(NumbersStyle style);

  explicit TodayNumbers(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }
  // The tiles in the order shown.
  const std::vector<StatTile*>& tiles() const { return tiles_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  // The width each tile gets in a row of the given width.
  int tileWidth(int width) const;
  // The row's size when every tile is as wide as the widest tile's size of this kind.
  QSize sizeFor(QSize (QWidget::*tileSize)() const) const;
  void placeTiles();

  Value value_;
  std::vector<StatTile*> tiles_;
};

}  // namespace vossa::design
