#pragma once
// The colour picker of the Block and list editors: one round swatch per identity colour, in the
// colours' declaration order (lavender, periwinkle, sky, teal, sage, sand, rose, mauve), 8 pt
// apart.
//
// The colour is the caller's (`Binding<IdentityColor>`): a click (or Space) on a swatch writes its
// colour through the binding, the selected one included, and the row then shows what the binding
// reads. The row stores nothing; `set(value)` redraws it in place. Assistive technologies see one
// container named `Copy.Blocks.colour` holding eight buttons, each named by its colour
// (`Copy.Blocks.colourName`) and selected and checked while it is the bound colour. Main thread only.

#include <DomainModel/Look.h>
#include <VossaDesign/Component.h>
#include <VossaDesign/Environment.h>

#include <QColor>
#include <QPointF>
#include <QWidget>

#include <array>
#include <optional>

class QAbstractButton;
class QPainter;

namespace vossa::features {

// One swatch: a 20 pt dot in the colour's tone, padded 3 pt; the selected one has a 2 pt ring on
// the padded area's inside edge in the same colour, leaving 1 pt between ring and dot.
struct SwatchLook {
  static constexpr double dotSide = 20;
  static constexpr double padding = 3;
  static constexpr double ringWidth = 2;
  static constexpr double side = dotSide + 2 * padding;

  QColor dot;
  std::optional<QColor> ring;

  static SwatchLook make(domain::IdentityColor colour, bool isSelected, const design::EnvironmentValues& environment);
  void paint(QPainter& painter, QPointF origin) const;
};

class ColourSwatches final : public QWidget {
 public:
  static constexpr double spacing = 8;

  struct Value {
    design::Binding<domain::IdentityColor> color;
  };

  explicit ColourSwatches(Value value, QWidget* parent = nullptr);

  void set(Value value);
  const Value& value() const { return value_; }

  // The swatches in order; the look of swatch `index` now.
  const std::array<QAbstractButton*, 8>& swatches() const { return swatches_; }
  SwatchLook look(int index) const;

 private:
  void choose(int index);
  void refresh();

  Value value_;
  std::array<QAbstractButton*, 8> swatches_{};
  std::array<std::optional<bool>, 8> shown_{};
};

}  // namespace vossa::features
