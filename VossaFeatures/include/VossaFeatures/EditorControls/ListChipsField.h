#pragma once
// The lists a Block or a focus session applies: one chip per chosen list, in the order they were
// added, then a control that adds one, in a flow layout (8 pt apart, rows 8 pt apart).
//
// - The chosen lists are the caller's (`Binding<std::vector<UUID>>`). A chip shows its list's name
//   and, unless the field is `locked`, a remove button that writes the identifiers without every
//   occurrence of the list's. An identifier whose list no longer exists shows no chip and stays
//   in the binding.
// - The add control: while every list is chosen and the caller can make a new one (`newList`), a
//   capsule button `Copy.Blocks.newList` that runs it, disabled with the tooltip
//   `Copy.Window.listLimit` once the model holds 20 lists; otherwise a menu button
//   `Copy.Blocks.addList` listing each list not chosen yet (in the model's order, choosing one
//   appends it), `Copy.Blocks.noListsLeft` when there is none, and, with `newList`, a divider and
//   `Copy.Blocks.newList`, disabled at 20 lists. `locked` never stops adding.
// - The field follows the model's lists as they change and stores nothing: `set(value)` and every
//   change re-read the binding and the model, keeping the chips of lists still shown.
// - Names are shown and read as they stand, never as markup. The remove button is named
//   `Copy.Blocks.removeList` with the list's name; no part sets an object name.
// The model must outlive the field. Main thread only.

#include <Foundation/Signal.h>
#include <Foundation/UUID.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QPainter;

namespace vossa::appcore {
class AppModel;
}

namespace vossa::features {

class FlowLayout;
class VossaCapsuleButton;
class VossaMenuButton;

// A chip: the name in `callout` semibold in `Palette.textPrimary` and, when it can be removed, 6 pt
// after it an 8 pt bold "xmark" in `Palette.textSecondary`; padded 10 pt at the sides, at least
// 24 pt tall, a `Palette.surface2` capsule outlined 1 pt in `Palette.line`. The remove button's
// hit area is 20 x 20 around the glyph; the chip is as wide as the glyph needs, not the hit area.
struct ListChipLook {
  static constexpr double padding = 10;
  static constexpr double minHeight = 24;
  static constexpr double spacing = 6;
  static constexpr double glyphPointSize = 8;
  static constexpr double hitSide = 20;
  static constexpr double borderWidth = 1;
  static constexpr const char* glyph = "xmark";

  QString name;
  bool removable = false;
  QFont font;
  double lineHeight = 0;
  QColor textColor;
  QColor glyphColor;
  QColor fill;
  QColor border;
  QRectF textRect;  // in the chip, whose top left is (0, 0)
  QRectF glyphRect;
  QRectF removeRect;  // the remove button's hit area
  QSizeF size;

  static ListChipLook make(const QString& name, bool removable, const design::EnvironmentValues& environment);
  void paint(QPainter& painter, QPointF origin) const;
};

// One chip. Its remove button exists from the start and is hidden while it cannot be removed.
class ListChip final : public QWidget {
 public:
  ListChip(const QString& name, bool removable, std::function<void()> remove, QWidget* parent = nullptr);

  void set(const QString& name, bool removable);
  ListChipLook look() const;
  // The remove button (hidden while the chip cannot be removed).
  QAbstractButton* removeButton() const { return remove_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void placeRemoveButton();

  QString name_;
  bool removable_;
  QAbstractButton* remove_;
};

class ListChipsField final : public QWidget {
 public:
  static constexpr double spacing = 8;
  static constexpr double lineSpacing = 8;

  struct Value {
    appcore::AppModel* model;  // read for the lists; not owned
    design::Binding<std::vector<UUID>> listIDs;
    bool locked;
    std::function<void()> newList;  // empty: the caller cannot make a list here
  };

  explicit ListChipsField(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  // The chips shown now, in order, with the identifiers of their lists.
  const std::vector<ListChip*>& chips() const { return chips_; }
  const std::vector<UUID>& chipIDs() const { return chipIDs_; }
  // The two forms of the add control; exactly one is shown.
  VossaCapsuleButton* newListButton() const { return newListButton_; }
  VossaMenuButton* addMenu() const { return addMenu_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();
  void remove(const UUID& id);
  void add(const UUID& id);
  void runNewList();

  Value value_;
  FlowLayout* flow_;
  std::vector<ListChip*> chips_;
  std::vector<UUID> chipIDs_;
  VossaCapsuleButton* newListButton_;
  VossaMenuButton* addMenu_;
  Connection listsChanged_;
};

}  // namespace vossa::features
