#pragma once
// Length tiles: a large button that offers one breath length (the length over a short name, and
// optionally a key cap naming the digit that picks it), and the picker that lays a set of them out
// as one single-choice group. Both follow the component convention (Component.h): the caller owns
// the selection, the picker reports a choice through `onSelect` and is redrawn with `set(value)`.
//
// A tile, from the inside out: the length (type role `title2`, `roomTile` on the room) in the
// primary text colour over the name (`callout`) in the secondary one, 2 pt apart, centred, a long
// name wrapping rather than being cut; 12 pt of margin left and right and 8 pt above and below; at
// least the size's minimum frame, grown by 6 pt wide and 4 pt tall per bigger-text step; a quiet
// key cap 7 pt below the top edge and 8 pt in from the trailing edge when the option has a key.
// Behind it, selected: the card surface in `Palette.surface2`, radius 16, lit edge `active`, the
// same while pressed (drawn under the tile in its parent, so its shadows are not cut); not selected: a rounded rectangle of radius 16 in `Palette.hoverFill`
// (`Palette.pressedFill` while pressed) with a 1 pt `Palette.line` border inside its edge. The
// rounded rectangle is the whole clickable area; the focus ring lies around it while the tile has
// keyboard focus (or a preview forces the focused look). For assistive technologies a tile is a
// button named by the option's `accessibilityLabel`, selected while selected.
//
// The picker shows its tiles in a row, 10 pt apart, when their widths and gaps fit the width it is
// given, and otherwise in a column, 10 pt apart, each arrangement centred. While a tile has
// keyboard focus, Left and Right move the selection by one tile (held at the ends) and a typed
// number picks the tile at that position when it shows a key cap (PickerKeys); any key it cannot
// act on passes on to the picker's parent. For assistive technologies the picker is a container
// labelled `groupLabel` holding the tiles.

#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/Palette.h>

#include <QLayout>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <variant>
#include <vector>

class QKeyEvent;
class QPainter;

namespace vossa::design {

// One length a picker offers. `id` is the length in minutes: the option's identity and the value
// the picker reports. Every text is the caller's, already localised, shown as it stands.
struct LengthOption {
  int id;                      // minutes
  QString length;              // the big line
  QString name;                // the small line under it
  std::optional<QString> key;  // the digit shown in a key cap; none: no key cap and no digit shortcut
  QString accessibilityLabel;  // what assistive technologies read for the tile

  friend bool operator==(const LengthOption&, const LengthOption&) = default;
};

// The surfaces that show tiles, in this order.
enum class LengthTileSize { veil, tab, room, breatheWindow };

namespace LengthTileSizes {
inline constexpr std::array<LengthTileSize, 4> allCases{LengthTileSize::veil, LengthTileSize::tab,
                                                        LengthTileSize::room, LengthTileSize::breatheWindow};
// The tile's minimum size at the actual text size: veil 128 x 92, tab 124 x 88, room 150 x 100,
// breathe window 132 x 84 points.
QSizeF size(LengthTileSize size);
}  // namespace LengthTileSizes

class LengthTile : public PlainPressButton {
 public:
  struct Value {
    LengthOption option;
    bool isSelected;
    LengthTileSize size;
    std::function<void()> action;  // run on a click (or Space)
  };

  static constexpr double radius = 16;
  static constexpr double horizontalMargin = 12;
  static constexpr double verticalMargin = 8;
  static constexpr double lineGap = 2;
  static constexpr double keycapTop = 7;
  static constexpr double keycapTrailing = 8;

  // What lies behind the tile's texts.
  struct Look {
    bool card;        // the card surface (selected), else a flat rounded fill with a border
    VossaColor fill;

    friend bool operator==(const Look&, const Look&) = default;
  };
  static Look look(bool isSelected, bool isPressed);

  // The least size of a tile: the size's minimum grown by 6 x 4 points per bigger-text step.
  static QSizeF minimumFrame(LengthTileSize size, BiggerText bigger);

  explicit LengthTile(Value value, QWidget* parent = nullptr);

  // Shows a new value in place (focus and a press in progress are kept).
  void set(Value value);
  const Value& value() const { return value_; }

  // Its ideal size: the minimum frame, or wider and taller for texts that need it (unwrapped).
  QSize sizeHint() const override;
  // At least the minimum frame; narrower texts wrap.
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

  // Draws the tile (without its focus ring) into `rect`: its ground (the card's shadows are cut at
  // `rect`), then its texts and key cap.
  static void paint(QPainter& painter, const QRectF& rect, const LengthOption& option, bool isSelected,
                    LengthTileSize size, bool isPressed, Qt::LayoutDirection direction,
                    const EnvironmentValues& environment);
  static void paintGround(QPainter& painter, const QRectF& rect, bool isSelected, bool isPressed,
                          const EnvironmentValues& environment);
  static void paintContent(QPainter& painter, const QRectF& rect, const LengthOption& option, LengthTileSize size,
                           Qt::LayoutDirection direction, const EnvironmentValues& environment);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void sync();
  void updateCard();
  void updateFocusRing();

  Value value_;
  QPointer<QWidget> card_;  // the selected card, drawn under the tile in its parent
};

// The keys of a picker as a pure rule: which option a key selects, or none when the picker cannot
// act on it (the key then passes on).
namespace PickerKeys {
enum class Arrow { left, right };
// A key: an arrow, or the characters a key press typed.
using Key = std::variant<Arrow, QString>;

// Left and Right step from the first option whose id is `selection` to the one before or after it,
// held at the ends (the end's own id again, still handled); without such an option they are not
// handled. Typed decimal digits (of any script) are read as a whole number n: the n-th option
// (from 1) is chosen when it has a key; no number, 0, a number past the last option (however many
// digits it has), an option without a key and an empty list are not handled.
std::optional<int> handle(std::span<const LengthOption> options, int selection, const Key& key);

// The key a key press stands for: Left and Right as arrows, else its text; no text while Control,
// Alt or Meta is held (those presses are the window's shortcuts).
Key keyOf(const QKeyEvent& event);
}  // namespace PickerKeys

// Places tiles in a row when their ideal widths and 10 pt gaps fit the width, else in a column.
class LengthTileLayout : public ItemListLayout {
 public:
  static constexpr int spacing = 10;
  enum class Arrangement { row, column };

  // The rule: a row when the widths and the gaps between them fit `offered`, else a column.
  static Arrangement arrangement(std::span<const int> widths, int offered);

  explicit LengthTileLayout(QWidget* parent = nullptr);

  // Replaces the laid-out widgets, in order (the widgets are not deleted).
  void setWidgets(const std::vector<QWidget*>& widgets);
  // The arrangement used for the last geometry.
  Arrangement currentArrangement() const { return current_; }

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  Qt::Orientations expandingDirections() const override { return {}; }
  void setGeometry(const QRect& rect) override;

 private:
  std::vector<int> idealWidths() const;
  // The size of each item in the column at a width.
  std::vector<QSize> columnSizes(int width) const;

  Arrangement current_ = Arrangement::row;
};

class LengthTilePicker : public QWidget {
 public:
  struct Value {
    std::vector<LengthOption> options;
    int selection;  // the id of the selected option
    LengthTileSize size;
    QString groupLabel;
    std::function<void(int id)> onSelect;
  };

  explicit LengthTilePicker(Value value, QWidget* parent = nullptr);

  // Shows a new value: tiles are kept by option id (so focus stays on its tile), made for new
  // options and removed for options that went.
  void set(Value value);
  const Value& value() const { return value_; }

  // The tiles in option order.
  const std::vector<LengthTile*>& tiles() const { return tiles_; }
  LengthTileLayout* tileLayout() const { return layout_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void sync();
  void choose(int id);

  Value value_;
  LengthTileLayout* layout_;
  std::vector<LengthTile*> tiles_;
};

}  // namespace vossa::design
