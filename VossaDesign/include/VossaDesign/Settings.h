#pragma once
// The parts every settings pane is built from: a section (an optional heading over a card that
// stacks rows with separators), a row (a label with an optional subtitle, and a control, the
// accessory, on the trailing side), and a read-only value text to use as an accessory. The
// environment entry `vossaSettingsLocked` locks every row below the widget that sets it.
// Components as Component.h describes.
//
// Section (`SettingsSection`): a column, 6 pt between its heading and its card. The heading, only
// when a title is given, is `callout` semibold in the secondary text colour, inset 12 pt at the
// sides and announced as a heading. The card (`Palette.surface1`, radius 14, resting edge) stacks
// the section's items (the widgets it was made with, each one item) with 14 pt side insets and a
// 1 pt `Palette.line` separator after every shown item but the last: a hidden item counts as absent,
// so a caller hides a row to leave it out.
//
// Row (`SettingsRow`): the label (`body`) over the subtitle (`subheadline`, 1 pt apart, both
// wrapping instead of being cut) on the leading side, taking the width the accessory leaves; the
// accessory on the trailing side, 12 pt away; both centred vertically, 8 pt of inset above and
// below, at least 40 pt tall. The subtitle is in `Palette.noticeText` when it is a notice and in
// the secondary text colour otherwise. The short form has no accessory and nothing on the trailing
// side. While `vossaSettingsLocked` is true the accessory is disabled (through a holder, so an
// accessory the caller disabled itself stays disabled when the lock lifts) and drawn at half
// opacity, and the label turns to the secondary text colour; subtitles keep their colours. For
// assistive technologies a row is one element combining the label, the subtitle and the
// accessory's name.
//
// Value (`SettingsValue`): `callout` text in the secondary colour at its ideal size: it never
// wraps or shrinks.
//
// Main thread only.

#include <VossaDesign/EnvironmentEntry.h>

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QGraphicsOpacityEffect;

namespace vossa::design {

namespace role_label_detail {
class RoleLabel;
}

// Whether the rows below the widget that sets it are locked: false unless an ancestor sets it.
inline const EnvironmentEntry<bool> vossaSettingsLocked{"vossaSettingsLocked", false};

class SettingsSection : public QWidget {
 public:
  struct Value {
    std::optional<QString> title;
  };

  static constexpr int spacing = 6;
  static constexpr int titleInset = 12;
  static constexpr int sideInset = 14;
  static constexpr double cardRadius = 14;

  // The items in order, top to bottom; the card takes them as its children.
  SettingsSection(Value value, const std::vector<QWidget*>& content, QWidget* parent = nullptr);
  ~SettingsSection() override;

  void set(Value value);
  const Value& value() const { return value_; }

  // The items still alive, in order (a caller may delete one; it then counts as absent).
  std::vector<QWidget*> items() const;
  QLabel* titleLabel() const;
  // The card's column (items and separators), behind which the card is drawn.
  QWidget* cardView() const { return card_; }
  // How many separators show now.
  int visibleSeparators() const;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateSeparators();

  Value value_;
  role_label_detail::RoleLabel* title_ = nullptr;
  QWidget* card_ = nullptr;
  std::vector<QPointer<QWidget>> items_;
  std::vector<QWidget*> separators_;  // separators_[i] follows items_[i]
};

class SettingsRow : public QWidget {
 public:
  struct Value {
    QString label;
    std::optional<QString> subtitle;
    bool subtitleIsNotice;
  };

  static constexpr int spacing = 12;
  static constexpr int verticalInset = 8;
  static constexpr int minimumHeight = 40;
  static constexpr double lockedOpacity = 0.5;

  // A row with a control: the row takes `accessory` as its child.
  SettingsRow(Value value, QWidget* accessory, QWidget* parent = nullptr);
  // The short form: texts only, nothing on the trailing side.
  SettingsRow(const QString& label, const std::optional<QString>& subtitle, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  QLabel* labelText() const;
  QLabel* subtitleText() const;
  QWidget* accessory() const { return accessory_; }
  // Whether the row shows itself locked now.
  bool isLocked() const { return locked_; }
  // The opacity the accessory is drawn at: 0.5 while locked, else 1.
  double accessoryOpacity() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void build(QWidget* accessory);
  void applyLock();

  Value value_;
  role_label_detail::RoleLabel* label_ = nullptr;
  role_label_detail::RoleLabel* subtitle_ = nullptr;
  QWidget* holder_ = nullptr;  // holds the accessory: disabled and faded while locked
  QPointer<QWidget> accessory_;
  QGraphicsOpacityEffect* fade_ = nullptr;
  bool locked_ = false;
};

class SettingsValue : public QWidget {
 public:
  struct Value {
    QString text;
  };

  explicit SettingsValue(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }
  QLabel* textLabel() const;

 protected:
  bool event(QEvent* event) override;

 private:
  Value value_;
  role_label_detail::RoleLabel* text_ = nullptr;
};

}  // namespace vossa::design
