#pragma once
// The two page layouts of the main window: `Columns`, two pieces side by side or stacked, and
// `ReadingColumn`, a page centred in a column of limited width whose side margins follow the main
// window's width (`mainWindowMetrics`).
//
// Both are containers that own the widgets they are given and place them themselves; they draw
// nothing and are no element of their own for assistive technologies (the pieces are). A piece
// is never stretched beyond what it asks for: it takes the whole width offered when its
// horizontal size policy expands (Expanding, MinimumExpanding), else its size hint's width (never
// less than its minimum, never more than offered), and the height its width asks for. A hidden
// piece takes no room and no spacing.
//
// Columns, from `count`, `spacing`, `leading` and `trailing`:
// - `count` below 2: a stack, `leading` on top and `trailing` below with `spacing` between, each
//   at the left edge;
// - otherwise: exactly two pieces in one row, `leading` left and `trailing` right with `spacing`
//   between; each has an equal share of the row's width and sits at the top-left of its share.
//
// ReadingColumn, from its `content`: the side margin is `sideMargin(window width)`; the column is
// at most `maxWidth` wide (margins included), centred in the width offered and at its top; the
// content sits inside it, inset by the side margin left and right, `topInset` at the top and the
// side margin at the bottom. Only the window's width matters: a change of its height alone moves
// nothing.
//
// `set(value)` keeps the pieces it already holds; a piece that a new value replaces is deleted
// and the new one adopted. Main thread only.

#include <QWidget>

namespace vossa::features {

class Columns final : public QWidget {
 public:
  struct Value {
    int count;         // the number of columns the caller wants
    double spacing;    // the gap between the two pieces, in either arrangement
    QWidget* leading;  // the first piece (owned from now on)
    QWidget* trailing; // the second piece (owned from now on)
  };

  explicit Columns(Value value, QWidget* parent = nullptr);
  void set(Value value);
  int count() const { return count_; }
  double spacing() const { return spacing_; }

  // Whether the value lays the pieces out side by side.
  static bool isRow(int count) { return count >= 2; }

 private:
  int count_;
  double spacing_;
};

class ReadingColumn final : public QWidget {
 public:
  struct Value {
    QWidget* content;  // the page (owned from now on)
  };

  static constexpr double maxWidth = 1040;
  static constexpr double topInset = 8;
  // The width from which the side margins grow.
  static constexpr double wideWindow = 1280;

  // The column and the content inside it across a width offered: where each starts and how wide
  // it is (the content's width is the most it is offered).
  struct Frame {
    double columnX;
    double columnWidth;
    double contentX;
    double contentWidth;
    friend bool operator==(const Frame&, const Frame&) = default;
  };

  // 32 points on a window at least `wideWindow` wide, else 24.
  static double sideMargin(double windowWidth);
  static Frame frame(double availableWidth, double windowWidth);

  explicit ReadingColumn(Value value, QWidget* parent = nullptr);
  void set(Value value);

 protected:
  bool event(QEvent* event) override;

 private:
  double margin_;  // the side margin laid out last
};

}  // namespace vossa::features
