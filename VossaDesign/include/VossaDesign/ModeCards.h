#pragma once
// The mode cards: how strict a Block is, Gentle or Firm, as two cards side by side when there is
// room and one above the other when there is not; while Firm is picked the Firm card holds the
// Ultra Hard row with a small switch. Gentle can be shown unavailable, with the reason printed
// above the cards. The component follows Component.h: the caller owns the selection and the Ultra
// Hard value, a pick is reported through `onSelect` and shows once the caller redraws the cards
// with `set(value)`; the switch writes the caller's binding and nothing else.
//
// `ModeCards`, a column 8 pt apart: the reason line (`DisabledReason`, only while Gentle is
// unavailable), then the two cards laid out by `SideBySide` (minimum column 240 pt, 10 pt apart;
// columns only at the actual text size, so with bigger text the cards always stack). The Gentle
// card is disabled while a reason is given. While focus is inside the cards, Left picks Gentle
// (not handled, so it passes on to the parent, while Gentle is unavailable) and Right picks Firm,
// both through `onSelect`, also while the Ultra Hard switch has focus; every other key passes on.
//
// One card (`ModeCard`), a column: the card's button, then the Ultra Hard row 4 pt below it when
// the card holds one; 12 pt margins above and below, 14 pt beside; the full width it is offered.
// The button's label, 6 pt between its lines: the radio dot and the name (`title3`, primary text,
// secondary while the card is disabled) 8 pt apart, then the detail (`callout`, secondary text,
// wrapping); its whole rectangle takes clicks and a press shows no look of its own. Behind the
// card, selected: the card surface in `Palette.surface2`, radius 16, lit edge `active`; not
// selected: a rounded rectangle of radius 16 with a 1 pt `Palette.line` border inside its edge,
// filled with `Palette.hoverFill` while the pointer is over the card (or the preview is `hover`)
// and the card is enabled. The focus ring lies around the card while its button has keyboard
// focus (or the preview is `focused`). The selected surface and the ring reach past the card, so
// they are drawn beside the whole component in its parent (`CardHalo`).
//
// The Ultra Hard row (`UltraHardRow`), 4 pt between its lines: the title (`headline`, primary,
// wrapping, taking the width left) and a small `VossaSwitch` bound to `isOn`, labelled with the
// title, 8 pt apart; then the detail (`callout`, secondary, wrapping); a 10 pt top margin with a
// 1 pt `Palette.line` rule along its top edge.
//
// The radio dot (`RadioDot`): a 14 pt circle, filled with `Palette.accentText` when selected,
// else a 1.5 pt ring of `Palette.textSecondary` inside the circle.
//
// Assistive technologies (AccessibleElement.h): the cards' holder is one container labelled
// `groupLabel`. Each card's button is a button named from its name and detail, selected while its
// mode is picked; the radio dot is hidden. The Ultra Hard row is a container of its title, switch
// and detail. (Each card is a plain unnamed widget between the group and its button, which screen
// readers pass through.)
//
// Caller texts are shown and read as they stand (PlainText.h); an empty text takes no room.
// Main thread only.

#include <VossaDesign/Component.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/ItemListLayout.h>
#include <VossaDesign/Palette.h>

#include <QLayout>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class QKeyEvent;
class QPainter;

namespace vossa::design {

class DisabledReason;
class RoleText;
class VossaSwitch;

enum class BlockModeChoice { gentle, firm };

namespace BlockModeChoices {
inline constexpr std::array<BlockModeChoice, 2> allCases{BlockModeChoice::gentle, BlockModeChoice::firm};
}  // namespace BlockModeChoices

// The texts of one card, already localised.
struct ModeCopy {
  QString name;
  QString detail;

  friend bool operator==(const ModeCopy&, const ModeCopy&) = default;
};

// The Ultra Hard row: its texts and the caller's on/off value.
struct UltraHardOption {
  QString title;
  QString detail;
  Binding<bool> isOn;
};

// The parts of the mode cards, named here for their tests; no other component builds them.
namespace mode_cards_detail {

// The rule that lays cards out in columns when each column gets at least `minColumn`, else in one
// column. A card is known by its measure: the size it wants at an offered width (or at none).
struct SideBySide {
  double minColumn;
  double spacing;
  bool allowsColumns;

  using Measure = std::function<QSizeF(std::optional<double> width)>;

  // The width of each column when the cards go in columns at `width`, else none (one column):
  // columns need `allowsColumns`, a width, more than one card and (w - s(n - 1)) / n >= minColumn.
  std::optional<double> columnWidth(std::optional<double> width, std::size_t cards) const;
  // The size the cards want for an offered width: in columns, the width and the tallest card at
  // the column width; in one column, the width (the widest card when none is offered) and the
  // cards' heights with the spacing between them. No cards want nothing.
  QSizeF measure(std::optional<double> width, std::span<const Measure> cards) const;
  // Where each card goes in `frame`: in columns, card i at (left + i(c + s), top), c wide; in one
  // column, at the left edge one below the other, the frame's width wide. Each card is as tall as
  // it wants at its width (never stretched to its neighbour).
  std::vector<QRectF> place(const QRectF& frame, std::span<const Measure> cards) const;
};

// Lays widgets out by a SideBySide rule, with a height that follows the width.
class SideBySideLayout : public ItemListLayout {
 public:
  explicit SideBySideLayout(SideBySide rule, QWidget* parent = nullptr);

  const SideBySide& rule() const { return rule_; }
  void setRule(SideBySide rule);
  // Whether the last geometry put the cards in columns.
  bool inColumns() const { return inColumns_; }

  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  void setGeometry(const QRect& rect) override;

 private:
  // The measures of the shown items.
  std::vector<SideBySide::Measure> measures() const;

  SideBySide rule_;
  bool inColumns_ = false;
};

class RadioDot : public QWidget {
 public:
  struct Value {
    bool isSelected;
  };

  static constexpr double diameter = 14;
  static constexpr double ringWidth = 1.5;

  explicit RadioDot(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }

  static void paint(QPainter& painter, const QRectF& rect, bool isSelected, const EnvironmentValues& environment);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

class UltraHardRow : public QWidget {
 public:
  struct Value {
    UltraHardOption option;
  };

  static constexpr int lineSpacing = 4;
  static constexpr int itemSpacing = 8;
  static constexpr int topMargin = 10;

  explicit UltraHardRow(Value value, QWidget* parent = nullptr);
  void set(Value value);
  const Value& value() const { return value_; }

  VossaSwitch* toggle() const { return switch_; }
  RoleText* titleText() const { return title_; }
  RoleText* detailText() const { return detail_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchSwitchKeys();

  Value value_;
  RoleText* title_ = nullptr;
  RoleText* detail_ = nullptr;
  VossaSwitch* switch_ = nullptr;
};

class ModeCard;

// What a card shows beyond its own rectangle, its selected surface (with its shadows) under the
// cards or its focus ring over them: a widget beside the whole `ModeCards` in that widget's parent,
// so the cards' holder and the component's own edges do not cut it. It follows the card's place,
// visibility and parent, takes no pointer input and is hidden from accessibility.
class CardHalo : public QWidget {
 public:
  enum class Stacking { below, above };
  using Painter = std::function<void(QPainter&, const QRectF& cardRect, const EnvironmentValues&)>;

  CardHalo(ModeCard* card, Stacking stacking, int reach, Painter painter);

  // Follows the card again.
  void follow();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<ModeCard> card_;
  Stacking stacking_;
  int reach_;
  Painter painter_;
};

// The button of a card: draws nothing itself (its children show the label); arrows pass on to
// the cards instead of moving focus.
class ModeCardButton : public PlainPressButton {
 public:
  explicit ModeCardButton(QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class ModeCard : public QWidget {
 public:
  struct Value {
    ModeCopy copy;
    bool isSelected;
    std::optional<UltraHardOption> ultraHard;
    std::function<void()> action;
  };

  static constexpr double radius = 16;
  static constexpr int verticalMargin = 12;
  static constexpr int horizontalMargin = 14;
  static constexpr int lineSpacing = 6;
  static constexpr int dotSpacing = 8;
  static constexpr int ultraHardGap = 4;

  // What lies behind the card: the card surface, or a flat rounded rectangle with a border and
  // an optional fill.
  struct Look {
    bool surface;
    std::optional<VossaColor> fill;

    friend bool operator==(const Look&, const Look&) = default;
  };
  static Look look(bool isSelected, bool isEnabled, bool isHovered);

  explicit ModeCard(Value value, QWidget* parent = nullptr);
  ~ModeCard() override;

  void set(Value value);
  const Value& value() const { return value_; }

  // The look for the card's state now (the pointer, the preview and whether it is enabled).
  Look currentLook() const;
  // Whether the focus ring shows now.
  bool showsFocusRing() const { return ringShown_; }
  CardHalo* surfaceHalo() const { return surface_; }
  CardHalo* ringHalo() const { return ring_; }
  bool isHovering() const { return hovering_; }

  ModeCardButton* button() const { return button_; }
  RadioDot* dot() const { return dot_; }
  RoleText* nameText() const { return name_; }
  RoleText* detailText() const { return detail_; }
  UltraHardRow* ultraHardRow() const { return row_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void sync();
  void updateColors();
  void updateSurface();
  void updateFocusRing();

  Value value_;
  ModeCardButton* button_ = nullptr;
  RadioDot* dot_ = nullptr;
  RoleText* name_ = nullptr;
  RoleText* detail_ = nullptr;
  UltraHardRow* row_ = nullptr;
  QPointer<CardHalo> surface_;  // the card surface while selected
  QPointer<CardHalo> ring_;     // the focus ring while focused
  bool hovering_ = false;
  bool ringShown_ = false;
};

}  // namespace mode_cards_detail

class ModeCards : public QWidget {
 public:
  struct Value {
    BlockModeChoice selection;
    ModeCopy gentle;
    ModeCopy firm;
    UltraHardOption ultraHard;
    std::optional<QString> gentleUnavailable;  // present: Gentle cannot be picked, and this is why
    QString groupLabel;
    std::function<void(BlockModeChoice)> onSelect;
  };

  static constexpr int spacing = 8;
  static constexpr double minColumn = 240;
  static constexpr double cardSpacing = 10;

  explicit ModeCards(Value value, QWidget* parent = nullptr);
  ~ModeCards() override;

  void set(Value value);
  const Value& value() const { return value_; }

  // The rule the cards are laid out by in the current environment.
  mode_cards_detail::SideBySide rule() const;

  DisabledReason* reasonLine() const { return reason_; }
  // The holder of the two cards: the group assistive technologies see.
  QWidget* group() const { return group_; }
  mode_cards_detail::SideBySideLayout* cardLayout() const { return layout_; }
  mode_cards_detail::ModeCard* gentleCard() const { return gentle_; }
  mode_cards_detail::ModeCard* firmCard() const { return firm_; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void sync();
  void choose(BlockModeChoice choice);

  Value value_;
  DisabledReason* reason_ = nullptr;
  QWidget* group_ = nullptr;
  mode_cards_detail::SideBySideLayout* layout_ = nullptr;
  mode_cards_detail::ModeCard* gentle_ = nullptr;
  mode_cards_detail::ModeCard* firm_ = nullptr;
};

}  // namespace vossa::design
