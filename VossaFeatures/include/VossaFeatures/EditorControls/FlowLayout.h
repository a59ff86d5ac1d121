#pragma once
// A layout that places its items in rows, left to right, starting a new row when the next item
// would not fit: the chips of a Block's lists, the Today and insights cards' tags.
//
// Rows are broken by one pure routine (`breakRows`) that both the size query and the placement
// call, so what the layout asks for and what it places cannot differ:
// - an item joins the last row unless that row already holds an item and its width plus `spacing`
//   plus the item's width is greater than the maximum width (a row exactly as wide still takes
//   it); an empty row never refuses one, so an item wider than the maximum sits alone at its full
//   ideal width, never compressed;
// - the size for an offered width is that width (even when the rows are narrower) by the sum of
//   the rows' heights plus `lineSpacing` between rows; with no width offered every item falls in
//   one row and the width is that row's (0 x 0 without items);
// - placement is leading-aligned and ragged on the trailing side, each item at its ideal size,
//   centred vertically in its row; the next row starts below the tallest item plus `lineSpacing`.
// Items are measured again on every pass (their size hints): nothing is cached between passes.
// Hidden widgets take no room. Main thread only, as every QLayout.

#include <QLayout>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <span>
#include <vector>

namespace vossa::features {

class FlowLayout final : public QLayout {
 public:
  // One row: the positions of its items (in item order), their widths plus one `spacing` between
  // neighbours, and the tallest item's height (0 for an empty row).
  struct Row {
    std::vector<int> indices;
    double width = 0;
    double height = 0;
    bool operator==(const Row&) const = default;
  };

  // The rows of items of the given ideal sizes under `maxWidth`; always at least one row.
  static std::vector<Row> breakRows(std::span<const QSizeF> idealSizes, double maxWidth, double spacing);
  // The size the layout asks for when offered `width` (none: unbounded).
  static QSizeF sizeThatFits(std::span<const QSizeF> idealSizes, std::optional<double> width, double spacing,
                             double lineSpacing);
  // Each item's frame, in item order, inside `bounds`.
  static std::vector<QRectF> place(std::span<const QSizeF> idealSizes, const QRectF& bounds, double spacing,
                                   double lineSpacing);

  // Without contents margins; `parent` gets the layout when given.
  FlowLayout(double spacing, double lineSpacing, QWidget* parent = nullptr);
  ~FlowLayout() override;

  double horizontalSpacing() const { return spacing_; }
  double lineSpacing() const { return lineSpacing_; }

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // Every item in one row.
  QSize sizeHint() const override;
  // As wide as the widest item, as tall as the rows are at that width.
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // The ideal sizes of the items that take room, and their positions in `items_`.
  std::vector<QSizeF> idealSizes(std::vector<int>* positions) const;
  QSize withMargins(QSizeF size) const;

  double spacing_;
  double lineSpacing_;
  std::vector<QLayoutItem*> items_;
};

}  // namespace vossa::features
