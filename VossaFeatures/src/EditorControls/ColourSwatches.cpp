/*
 * Shows the identity colours as a row of dots and writes the chosen one back through the caller's
 * value. The selection is not stored here: look() and refresh() read it anew from `value_.color`,
 * so choose() sets it there before describing the swatches again. A swatch's index is its position
 * in `colours`, which ties its tone, name and button together.
 */
#include <VossaFeatures/EditorControls/ColourSwatches.h>

#include "EditorControls/PaintedButton.h"

#include <DomainModel/RawValue.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Palette.h>

#include <QAbstractButton>
#include <QPainter>
#include <QPainterPath>

#include <string>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace Copy = copy::Copy;

constexpr auto colours = domain::allCases<domain::IdentityColor>();
static_assert(colours.size() == 8);

}  // namespace VOSSA_FILE
}  // namespace

SwatchLook SwatchLook::make(domain::IdentityColor colour, bool isSelected,
                            const design::EnvironmentValues& environment) {
  const QColor tone = design::IdentityTones::color(design::tone(colour)).resolve(environment);
  // The ring takes the dot's own tone; an empty optional means no ring.
  return SwatchLook{tone, isSelected ? std::optional<QColor>(tone) : std::nullopt};
}

void SwatchLook::paint(QPainter& painter, QPointF origin) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dot);
  painter.drawEllipse(QRectF(origin + QPointF(padding, padding), QSizeF(dotSide, dotSide)));
  if (ring) {
    // A ring on the inside of the padded area: the outer circle less the inner one.
    const QRectF outer(origin, QSizeF(side, side));
    QPainterPath path;
    path.addEllipse(outer);
    path.addEllipse(outer.adjusted(ringWidth, ringWidth, -ringWidth, -ringWidth));
    // A point inside both circles is crossed twice and stays unpainted, so the dot drawn before
    // remains visible inside the ring.
    path.setFillRule(Qt::OddEvenFill);
    painter.setBrush(*ring);
    painter.drawPath(path);
  }
  painter.restore();
}

ColourSwatches::ColourSwatches(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
  using namespace VOSSA_FILE;
  swatches_ = choiceRow<colours.size()>(this, spacing, QString::fromStdString(Copy::Blocks::colour()),
                                       [this](int index) { choose(index); });
  // Needs `swatches_` filled, as it indexes every one.
  refresh();
}

void ColourSwatches::set(Value value) {
  value_ = std::move(value);
  refresh();
}

// `index` must be 0 ... 7; it is not checked here.
SwatchLook ColourSwatches::look(int index) const {
  const domain::IdentityColor colour = VOSSA_FILE::colours[static_cast<std::size_t>(index)];
  return SwatchLook::make(colour, colour == value_.color.get(), design::environment(this));
}

void ColourSwatches::choose(int index) {
  // The selected colour is written again too: the caller's value is the same afterwards.
  value_.color.set(VOSSA_FILE::colours[static_cast<std::size_t>(index)]);
  // Reads the colour back, so the swatches show what the caller's value holds now.
  refresh();
}

void ColourSwatches::refresh() {
  using namespace VOSSA_FILE;
  const domain::IdentityColor now = value_.color.get();
  for (std::size_t i = 0; i < colours.size(); ++i)
    describeChoice(swatches_[i], QString::fromStdString(Copy::Blocks::colourName(domain::rawValue(colours[i]))),
                   colours[i] == now, shown_[i]);
}

}  // namespace vossa::features
