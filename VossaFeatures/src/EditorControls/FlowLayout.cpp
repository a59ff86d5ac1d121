/*
 * Places widgets side by side in rows and starts a new row when the next one would not fit. The
 * row breaking works on plain sizes and is shared by measuring and placing, so the height promised
 * for a width is the height the frames then take up. The QLayout overrides collect the size hints
 * of the non-empty items, run that arithmetic and add the margins. The layout owns its items until
 * they are taken out.
 */
#include <VossaFeatures/EditorControls/FlowLayout.h>

#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vossa::features {

std::vector<FlowLayout::Row> FlowLayout::breakRows(std::span<const QSizeF> idealSizes, double maxWidth,
                                                   double spacing) {
  // There is one row from the start, even for no items, so rows.back() is valid and the
  // rows.size() - 1 in sizeThatFits cannot wrap below zero.
  std::vector<Row> rows(1);
  for (std::size_t i = 0; i < idealSizes.size(); ++i) {
    const QSizeF& size = idealSizes[i];
    // The empty check lets an item wider than maxWidth have a row of its own instead of breaking
    // forever onto blank rows. Widths 40, 50 and 30 with spacing 10 and maxWidth 100: 40 + 10 + 50
    // is exactly 100 and stays, then 100 + 10 + 30 is 140 and breaks.
    if (!rows.back().indices.empty() && rows.back().width + spacing + size.width() > maxWidth) rows.emplace_back();
    Row& row = rows.back();
    row.width += row.indices.empty() ? size.width() : spacing + size.width();
    row.height = std::max(row.height, size.height());
    row.indices.push_back(static_cast<int>(i));
  }
  return rows;
}

QSizeF FlowLayout::sizeThatFits(std::span<const QSizeF> idealSizes, std::optional<double> width, double spacing,
                                double lineSpacing) {
  const std::vector<Row> rows =
      breakRows(idealSizes, width.value_or(std::numeric_limits<double>::infinity()), spacing);
  double widest = 0;
  double height = lineSpacing * static_cast<double>(rows.size() - 1);
  for (const Row& row : rows) {
    widest = std::max(widest, row.width);
    height += row.height;
  }
  // A given width is returned as it is, even if the rows are narrower or one item is wider;
  // without one, everything sits in a single row and its width is the answer.
  return {width.value_or(widest), height};
}

std::vector<QRectF> FlowLayout::place(std::span<const QSizeF> idealSizes, const QRectF& bounds, double spacing,
                                      double lineSpacing) {
  std::vector<QRectF> frames(idealSizes.size());
  double top = bounds.top();
  for (const Row& row : breakRows(idealSizes, bounds.width(), spacing)) {
    double x = bounds.left();
    for (const int index : row.indices) {
      const QSizeF& size = idealSizes[static_cast<std::size_t>(index)];
      // Items are centred in their row's height: one 20 high in a row of 30 starts 5 below the
      // row's top.
      frames[static_cast<std::size_t>(index)] = QRectF(QPointF(x, top + (row.height - size.height()) / 2), size);
      x += size.width() + spacing;
    }
    top += row.height + lineSpacing;
  }
  return frames;
}

FlowLayout::FlowLayout(double spacing, double lineSpacing, QWidget* parent)
    : QLayout(parent), spacing_(spacing), lineSpacing_(lineSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
  // Deleting an item does not delete the widget it wraps; widgets belong to their parent.
  for (QLayoutItem* item : items_) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.push_back(item);
  invalidate();
}

int FlowLayout::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  // Qt walks a layout by raising the index until it gets null, so an index out of range must
  // answer null.
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  invalidate();
  // Ownership passes to the caller, who must delete the item or add it elsewhere.
  return item;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

std::vector<QSizeF> FlowLayout::idealSizes(std::vector<int>* positions) const {
  std::vector<QSizeF> sizes;
  sizes.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    // A hidden widget's item counts as empty and takes neither room nor spacing. `positions` maps
    // back to items_: with the second of three items hidden it becomes 0, 2.
    if (items_[i]->isEmpty()) continue;
    sizes.emplace_back(items_[i]->sizeHint());
    if (positions) positions->push_back(static_cast<int>(i));
  }
  return sizes;
}

QSize FlowLayout::withMargins(QSizeF size) const {
  const QMargins m = contentsMargins();
  return QSize(static_cast<int>(std::ceil(size.width())) + m.left() + m.right(),
               static_cast<int>(std::ceil(size.height())) + m.top() + m.bottom());
}

int FlowLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const double inner = std::max(0, width - m.left() - m.right());
  return withMargins(sizeThatFits(idealSizes(nullptr), inner, spacing_, lineSpacing_)).height();
}

QSize FlowLayout::sizeHint() const {
  return withMargins(sizeThatFits(idealSizes(nullptr), std::nullopt, spacing_, lineSpacing_));
}

QSize FlowLayout::minimumSize() const {
  const std::vector<QSizeF> sizes = idealSizes(nullptr);
  double widest = 0;
  for (const QSizeF& size : sizes) widest = std::max(widest, size.width());
  // The narrowest width at which no item is cut, with the height the rows need at that width.
  return withMargins(sizeThatFits(sizes, widest, spacing_, lineSpacing_));
}

void FlowLayout::setGeometry(const QRect& rect) {
  // The base class stores the rectangle that contentsRect() reads below, so this call comes first.
  QLayout::setGeometry(rect);
  std::vector<int> positions;
  const std::vector<QSizeF> sizes = idealSizes(&positions);
  const QRect inner = contentsRect();
  const std::vector<QRectF> frames = place(sizes, QRectF(inner), spacing_, lineSpacing_);
  const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const QRectF& frame = frames[i];
    const QRect placed(QPoint(static_cast<int>(std::lround(frame.x())), static_cast<int>(std::lround(frame.y()))),
                       QSize(static_cast<int>(std::ceil(frame.width())), static_cast<int>(std::ceil(frame.height()))));
    // Frames are computed left to right and mirrored here for right-to-left parents: in a 200 wide
    // area, a 50 wide item at 10 lands at 140.
    items_[static_cast<std::size_t>(positions[i])]->setGeometry(QStyle::visualRect(direction, inner, placed));
  }
}

}  // namespace vossa::features
