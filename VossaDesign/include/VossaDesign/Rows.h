#pragma once
// Rows: the Blocks and Lists sections show their Blocks and app lists as rows gathered on one card,
// a list's page shows its apps and websites one per row, and several screens show a list's apps as
// a small stack of icons.
//
// - `RowsCard`: the rows the caller made, in a column 2 pt apart with nothing drawn between them,
//   6 pt in from every edge of a `Palette.surface1` card of radius 16 (lit edge `resting`).
// - `SelectableRow`: the frame Block and list rows share, which turns a `RowState` into a look:
//   8 pt margins above and below and 10 pt beside, at least the row's minimum height with the
//   items centred vertically, the row highlight of radius 10 behind it (the selection fill when
//   selected or a drop target, else the hover fill while the pointer is over it), and over a drop
//   target the card's `active` lit edge of radius 10 with a clear fill. The whole rectangle takes
//   the pointer and clicks: the outline and every part that is not a control let them through.
// - `RowTitles`: a title (`headline`, primary) over a detail (`callout`, secondary), both wrapping
//   rather than cut, taking all the width offered; one element combining both texts.
// - `DropLine`: the line shown while something is dragged over a row: `callout` semibold in
//   `Palette.accentText`, on one line at its full width.
// - `AppIcon` is an application's icon: the image the caller made (a pixmap; rows never load a
//   file) or `notInstalled`. `AppIconView` draws it `side` x `side`: the image stretched with smooth
//   scaling, or a dashed outline of radius side x 0.25 (a 1 pt line of 2 pt dashes and 2 pt gaps
//   inside the edge, flat caps, mitred joins of limit 10, `Palette.textSecondary`) with nothing filled.
// - `AppIconStack`: at most the first five icons, 20 pt each on 23 pt plates of card colour,
//   each overlapping the one before by 4 pt and lying above it; then, 4 pt after, the caller's
//   `more` text word for word (`callout`, secondary). Hidden from assistive technologies.
// - `BlockRow`: the Block's symbol chip (28 pt) and titles (together one element named by
//   `accessibilityText`), the trailing note (the drop line while a drop target has one, else the
//   status: `callout` on one line at its full width, `Palette.accentText`, or
//   `Palette.textSecondary` while the switch is unavailable), the small bordered edit button while
//   the row is hovered, has an edit action and is no drop target, the mode chip and the regular
//   switch named by the Block's name (disabled while `switchUnavailable`, else enabled as its
//   surroundings are); 10 pt apart, at least 52 pt tall. The titles narrow and wrap; the status never.
// - `ListRow`: the icon stack (none, and no `more`, without icons), the titles (one element) and the
//   drop line while a drop target has one; 10 pt apart, at least 48 pt tall.
// - `AppRow`: the 24 pt icon, the name (`body`; primary, or secondary when not installed) over an
//   optional note (`callout`, secondary), and the remove link (`callout`) while hovered; 10 pt
//   apart, 4 pt in from each side, at least 40 pt tall. One element combining its texts (the link's
//   label while shown). No highlight, selection or separator.
// - `WebsiteRow`: the globe (secondary, sized by `body`) centred in a 24 pt column, the domain
//   (`body`, primary) taking the spare width and the detail (`callout`, secondary); 10 pt apart,
//   4 pt in from each side, at least 40 pt tall. One element combining domain and detail.
//
// A row counts as hovered while the real pointer is over its rectangle or the environment's
// `vossaInteractionPreview` is `hover`; what hover shows or hides changes at once. Every component
// follows Component.h: made from its `Value`, redrawn with `set(value)` (children kept), texts the
// caller's own, shown and read as they stand; actions run the caller's closures; the switch writes
// only through the caller's binding. Main thread only.

#include <VossaDesign/Component.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Palette.h>

#include <QPen>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class QEnterEvent;
class QHBoxLayout;
class QPainter;
class QVBoxLayout;

namespace vossa::design {

struct EnvironmentValues;
class BlockSymbolChip;
class BorderedButton;
class LinkButton;
class RoleText;
class RowHighlight;
class VossaChip;
class VossaSwitch;

// The selection and drop state a table hands each of its Block or list rows.
struct RowState {
  bool isSelected;    // the selected row of its table
  bool isDropTarget;  // something dragged over the row would be dropped on it

  friend bool operator==(const RowState&, const RowState&) = default;
};

// An application's icon as the components show it.
class AppIcon {
 public:
  struct Image {
    QPixmap image;  // any size; drawn stretched to the frame
  };
  struct NotInstalled {};
  using Value = std::variant<Image, NotInstalled>;

  // From one case's payload: AppIcon icon = AppIcon::NotInstalled{};
  template <class Case>
    requires std::is_constructible_v<Value, Case&&> && (!std::is_same_v<std::remove_cvref_t<Case>, AppIcon>)
  AppIcon(Case&& payload) : value_(std::forward<Case>(payload)) {}  // NOLINT(google-explicit-constructor)

  static AppIcon image(QPixmap pixmap) { return Image{std::move(pixmap)}; }
  static AppIcon notInstalled() { return NotInstalled{}; }

  const Value& value() const { return value_; }
  template <class Case>
  const Case* as() const {
    return std::get_if<Case>(&value_);
  }
  bool isNotInstalled() const { return as<NotInstalled>() != nullptr; }

 private:
  Value value_;
};

// An icon in a square of `side` points.
class AppIconView : public QWidget {
 public:
  struct Value {
    AppIcon icon;
    double side;  // points
  };

  static constexpr double cornerRatio = 0.25;  // of the side, the placeholder's corner radius
  static constexpr double lineWidth = 1;
  static constexpr double dash = 2;
  static constexpr double gap = 2;
  static constexpr double miterLimit = 10;  // in line widths

  // How the not-installed placeholder looks in a frame: the rectangle it outlines (the frame), its
  // corner radius (the shorter side x cornerRatio), and the pen of the dashed line drawn inside its
  // edge (the dash pattern in line widths, as QPen keeps it).
  struct Placeholder {
    QRectF rect;
    double radius;
    QPen pen;
  };
  static Placeholder placeholder(const QRectF& frame, const EnvironmentValues& environment);

  explicit AppIconView(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  // The icon in `frame`: the image stretched to it, or the dashed placeholder.
  static void paint(QPainter& painter, const QRectF& frame, const AppIcon& icon, const EnvironmentValues& environment);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Value value_;
};

// The first icons of a list, overlapping, and the caller's overflow text.
class AppIconStack : public QWidget {
 public:
  struct Value {
    std::vector<AppIcon> icons;  // only the first `maximumIcons` are kept
    std::optional<QString> more;  // shown as it stands after the icons; none: nothing
  };

  static constexpr std::size_t maximumIcons = 5;
  static constexpr double iconSide = 20;
  static constexpr double plateOutset = 1.5;  // the plate reaches this far beyond the icon
  static constexpr double plateRadius = 6.5;
  static constexpr double overlap = 4;  // each icon over the one before it
  static constexpr double spacing = 4;  // between the icons and `more`

  explicit AppIconStack(Value value, QWidget* parent = nullptr);
  ~AppIconStack() override;

  void set(Value value);
  // The value as kept: never more than five icons.
  const Value& value() const { return value_; }

 protected:
  bool event(QEvent* event) override;

 private:
  Value value_;
  QWidget* icons_;
  RoleText* more_;
};

// A row's title over its detail.
class RowTitles : public QWidget {
 public:
  struct Value {
    QString title;
    QString detail;
  };

  explicit RowTitles(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

 private:
  Value value_;
  RoleText* title_;
  RoleText* detail_;
};

// The insertion line of a drop target.
class DropLine : public QWidget {
 public:
  struct Value {
    QString text;
  };

  explicit DropLine(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

 private:
  Value value_;
  RoleText* text_;
};

// The frame of Block and list rows (see above). The row lays its items out in `items()`.
class SelectableRow : public QWidget {
 public:
  static constexpr double verticalMargin = 8;
  static constexpr double horizontalMargin = 10;
  static constexpr double radius = 10;
  static constexpr double itemSpacing = 10;

  const RowState& rowState() const { return state_; }
  double minimumRowHeight() const { return minimumHeight_; }
  // The highlight behind the row and the drop target's outline over it.
  RowHighlight* highlight() const { return highlight_; }
  QWidget* dropOutline() const { return outline_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  SelectableRow(double minimumHeight, QWidget* parent);

  QHBoxLayout* items() const { return items_; }
  // Shows a new state: the highlight's fill and the drop target's outline.
  void setRowState(RowState state);
  // Call once the row made its items: keeps the outline above them.
  void finishItems();

  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  double minimumHeight_;
  RowState state_{false, false};
  QHBoxLayout* items_;
  RowHighlight* highlight_;
  QWidget* outline_;
};

// One Block in the Blocks section's table.
class BlockRow : public SelectableRow {
 public:
  struct Value {
    std::string symbol;  // a symbol name (Symbols.h)
    IdentityTone tone;
    QString name;
    QString schedule;
    std::optional<QString> status;
    QString mode;
    Binding<bool> isOn;  // the Block's on/off value, owned by the caller
    bool switchUnavailable;
    RowState state;
    std::optional<QString> dropLine;
    std::optional<NowAction> edit;
    QString accessibilityText;  // read for the symbol, name and schedule together
  };

  static constexpr double minimumHeight = 52;
  static constexpr double chipSize = 28;

  explicit BlockRow(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }
  // The pointer is over the row (the preview aside).
  bool isHovering() const { return hovering_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void apply();

  Value value_;
  bool hovering_ = false;
  QWidget* identity_;
  BlockSymbolChip* chip_;
  RowTitles* titles_;
  RoleText* status_;
  DropLine* dropLine_;
  BorderedButton* edit_;
  VossaChip* mode_;
  VossaSwitch* switch_;
};

// One app list in the Lists section's table.
class ListRow : public SelectableRow {
 public:
  struct Value {
    std::vector<AppIcon> icons;
    std::optional<QString> more;
    QString name;
    QString meta;
    RowState state;
    std::optional<QString> dropLine;
  };

  static constexpr double minimumHeight = 48;

  explicit ListRow(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

 private:
  void apply();

  Value value_;
  AppIconStack* stack_;
  RowTitles* titles_;
  DropLine* dropLine_;
};

// One app of a list's page.
class AppRow : public QWidget {
 public:
  struct Value {
    AppIcon icon;
    QString name;
    std::optional<QString> note;
    std::optional<NowAction> remove;
  };

  static constexpr double iconSide = 24;
  static constexpr double sideMargin = 4;
  static constexpr double minimumHeight = 40;
  static constexpr double spacing = 10;

  explicit AppRow(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }
  bool isHovering() const { return hovering_; }

  QSize sizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void apply();

  Value value_;
  bool hovering_ = false;
  AppIconView* icon_;
  RoleText* name_;
  RoleText* note_;
  LinkButton* remove_;
};

// One website of a list's page.
class WebsiteRow : public QWidget {
 public:
  struct Value {
    QString domain;
    QString detail;
  };

  static constexpr double globeColumn = 24;
  static constexpr double sideMargin = 4;
  static constexpr double minimumHeight = 40;
  static constexpr double spacing = 10;

  explicit WebsiteRow(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  QSize sizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;

 private:
  Value value_;
  RoleText* domain_;
  RoleText* detail_;
};

// The card that gathers a table's rows.
class RowsCard : public QWidget {
 public:
  // Makes the rows, in order; called once, when the card is made. The card takes them over.
  using Content = std::function<std::vector<QWidget*>()>;

  static constexpr double margin = 6;
  static constexpr double spacing = 2;
  static constexpr double radius = 16;

  explicit RowsCard(const Content& content, QWidget* parent = nullptr);

  // The rows in order (those the caller has not deleted).
  std::vector<QWidget*> rows() const;
  // Holds exactly `rows` from now on, in this order, taking over those it did not hold. A row it
  // held that is not given leaves the card's column but stays its child: the caller deletes it.
  // Rows given again are moved, never rebuilt, so their hover and focus survive.
  void setRows(const std::vector<QWidget*>& rows);

 protected:
  bool event(QEvent* event) override;

 private:
  QVBoxLayout* column_;
};

}  // namespace vossa::design
