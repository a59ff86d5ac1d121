#pragma once
// The seven weekday toggles of a schedule, Monday first and Sunday last whatever the calendar's
// first weekday, 6 pt apart, each showing its day's very short name in the interface's language.
//
// The days are the caller's (`Binding<WeekdaySet>`): a click (or Space) on a day that is on
// removes it, on one that is off inserts it, and the row then shows what the binding reads. Every
// day may be turned off; the editor says that is a problem, not this row. The row stores nothing;
// `set(value)` redraws it in place. Assistive technologies see one container named
// `Copy.Blocks.days` holding seven buttons named by the full weekday names, each selected and
// checked while on. Main thread only.

#include <DomainModel/Weekday.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>
#include <VossaFeatures/Phrasing.h>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class QAbstractButton;
class QPainter;

namespace vossa::features {

// One toggle: the letter in `callout` semibold centred in a 26 pt circle (which grows with the
// letter at bigger text sizes, as much as its type grows); on, the letter in `Palette.accentText`
// on a `Palette.selectionFill` disc; off, in `Palette.textSecondary` inside a 1 pt `Palette.line`
// ring.
struct DayToggleLook {
  static constexpr double baseSide = 26;
  static constexpr double borderWidth = 1;

  double side = baseSide;
  QString letter;
  QFont font;
  QColor letterColor;
  std::optional<QColor> fill;
  std::optional<QColor> border;

  static DayToggleLook make(const QString& letter, bool isOn, const design::EnvironmentValues& environment);
  void paint(QPainter& painter, QPointF origin) const;
};

class DayToggles final : public QWidget {
 public:
  static constexpr double spacing = 6;

  struct Value {
    Phrasing phrasing;
    design::Binding<domain::WeekdaySet> days;
  };

  explicit DayToggles(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  const std::array<QAbstractButton*, 7>& toggles() const { return toggles_; }
  // The day of toggle `index` and its look now.
  domain::Weekday day(int index) const { return labels_[static_cast<std::size_t>(index)].day; }
  DayToggleLook look(int index) const;

 private:
  void flip(int index);
  void refresh();

  Value value_;
  std::array<Phrasing::DayLabel, 7> labels_;
  std::array<QAbstractButton*, 7> toggles_{};
  std::array<std::optional<bool>, 7> shown_{};
};

}  // namespace vossa::features
