/*
 * Shows seven round weekday toggles over a set of days that is read and written through the
 * value's accessors. Each button asks the row for a new look whenever it is measured or painted,
 * so letter, size and colours follow the current labels, set and environment. A click edits a copy
 * of the set, writes it back and refreshes the row. One label array fixes which day each position
 * stands for, and painting, clicking and describing all index it.
 */
#include <VossaFeatures/EditorControls/DayToggles.h>

#include "EditorControls/PaintedButton.h"

#include <VossaCopy/Copy.h>
#include <VossaDesign/BiggerText.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QAbstractButton>
#include <QPainter>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Palette = design::Palette;

}  // namespace VOSSA_FILE
}  // namespace

DayToggleLook DayToggleLook::make(const QString& letter, bool isOn, const design::EnvironmentValues& environment) {
  namespace Palette = VOSSA_FILE::Palette;
  DayToggleLook look;
  look.side = baseSide + environment.vossaBiggerText.steps * design::BiggerText::pointsPerStep;
  look.letter = letter;
  look.font = design::metrics(design::MacTypeRole::callout, environment.vossaBiggerText,
                              environment.vossaSystemTextScale)
                  .font(design::FontWeight::semibold);
  look.letterColor = (isOn ? Palette::accentText : Palette::textSecondary).resolve(environment);
  if (isOn) {
    // A chosen day gets only a fill and an unchosen day only a border; paint() draws whichever of
    // the two is present.
    look.fill = Palette::selectionFill.resolve(environment);
  } else {
    look.border = Palette::line.resolve(environment);
  }
  return look;
}

void DayToggleLook::paint(QPainter& painter, QPointF origin) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(origin, QSizeF(side, side));
  if (fill) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(*fill);
    painter.drawEllipse(frame);
  }
  if (border) {
    // An inner border: the stroke's centre half its width inside the frame.
    const double inset = borderWidth / 2;
    painter.setPen(QPen(*border, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(frame.adjusted(inset, inset, -inset, -inset));
  }
  painter.setFont(font);
  painter.setPen(letterColor);
  painter.drawText(frame, Qt::AlignCenter, letter);
  painter.restore();
}

DayToggles::DayToggles(Value value, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), labels_(value_.phrasing.weekdays()) {
  toggles_ = choiceRow<7>(this, spacing, QString::fromStdString(copy::Copy::Blocks::days()),
                          [this](int index) { flip(index); });
  refresh();
}

void DayToggles::set(Value value) {
  value_ = std::move(value);
  const std::array<Phrasing::DayLabel, 7> labels = value_.phrasing.weekdays();
  // describeChoice skips a button whose chosen state is unchanged, so with new labels over the
  // same days the buttons would keep their old spoken names. Emptying shown_ forces each one to be
  // described again.
  if (labels != labels_) {
    labels_ = labels;
    shown_ = {};  // the names are read afresh
  }
  refresh();
}

DayToggleLook DayToggles::look(int index) const {
  const Phrasing::DayLabel& label = labels_[static_cast<std::size_t>(index)];
  return DayToggleLook::make(QString::fromStdString(label.letter), value_.days.get().contains(label.day),
                             design::environment(this));
}

void DayToggles::flip(int index) {
  domain::WeekdaySet days = value_.days.get();
  const domain::Weekday day = labels_[static_cast<std::size_t>(index)].day;
  // One call both tests and removes: a false result means the day was not in the set, so the click
  // adds it. With Monday and Tuesday chosen, clicking Tuesday leaves Monday, and clicking it again
  // restores both.
  if (!days.erase(day)) days.insert(day);
  value_.days.set(days);
  refresh();
}

void DayToggles::refresh() {
  const domain::WeekdaySet days = value_.days.get();
  for (std::size_t i = 0; i < toggles_.size(); ++i)
    describeChoice(toggles_[i], QString::fromStdString(labels_[i].name), days.contains(labels_[i].day), shown_[i]);
}

}  // namespace vossa::features
