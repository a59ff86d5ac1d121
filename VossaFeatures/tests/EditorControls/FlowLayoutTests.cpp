#include <VossaFeatures/EditorControls/FlowLayout.h>

#include <QApplication>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

// A widget that asks for exactly its given size.
class Box final : public QWidget {
 public:
  Box(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
  void resizeHint(QSize size) {
    size_ = size;
    updateGeometry();
  }
  QSize sizeHint() const override { return size_; }

 private:
  QSize size_;
};

// A container with a flow layout (spacing 8, line spacing 8) of boxes of the given sizes.
struct Flow {
  explicit Flow(const std::vector<QSize>& sizes) {
    layout = new FlowLayout(8, 8, &host);
    for (const QSize& size : sizes) {
      auto* box = new Box(size, &host);
      layout->addWidget(box);
      boxes.push_back(box);
    }
  }
  // Places the items in a frame `width` wide and as tall as the layout asks for it.
  void place(int width) { layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width))); }

  QWidget host;
  FlowLayout* layout;
  std::vector<Box*> boxes;
};

const std::vector<QSize> three{{50, 20}, {50, 24}, {30, 10}};

TEST(FlowLayout, BreaksRowsMeasuresAndPlacesItemsAsOneRuleDoes) {
  struct Case {
    std::string name;
    std::vector<QSize> items;
    std::optional<int> width;
    QSize size;                      // asked for at the width (none: sizeHint)
    std::vector<std::vector<int>> rows;
    std::vector<QRect> frames;       // placed at the width, or at the asked width
  };
  const std::vector<Case> cases{
      {"exactly wide enough: one row", three, 146, {146, 24}, {{0, 1, 2}},
       {{0, 2, 50, 20}, {58, 0, 50, 24}, {116, 7, 30, 10}}},
      {"one point short: the last item wraps", three, 145, {145, 42}, {{0, 1}, {2}},
       {{0, 2, 50, 20}, {58, 0, 50, 24}, {0, 32, 30, 10}}},
      {"the offered width is answered even when wider", three, 400, {400, 24}, {{0, 1, 2}},
       {{0, 2, 50, 20}, {58, 0, 50, 24}, {116, 7, 30, 10}}},
      {"no width: one row as wide as its items", three, std::nullopt, {146, 24}, {{0, 1, 2}},
       {{0, 2, 50, 20}, {58, 0, 50, 24}, {116, 7, 30, 10}}},
      {"no items", {}, std::nullopt, {0, 0}, {{}}, {}},
      {"no items at a width", {}, 100, {100, 0}, {{}}, {}},
      {"an over-wide item sits alone at its full width", {{40, 10}, {300, 20}, {40, 10}}, 100, {100, 56},
       {{0}, {1}, {2}}, {{0, 0, 40, 10}, {0, 18, 300, 20}, {0, 46, 40, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<QSizeF> ideal(c.items.begin(), c.items.end());
    std::vector<std::vector<int>> rows;
    for (const FlowLayout::Row& row : FlowLayout::breakRows(ideal, c.width ? *c.width : 1e9, 8))
      rows.push_back(row.indices);
    EXPECT_EQ(rows, c.rows);

    Flow flow(c.items);
    if (c.width) {
      EXPECT_EQ(flow.layout->heightForWidth(*c.width), c.size.height());
      EXPECT_EQ(FlowLayout::sizeThatFits(ideal, *c.width, 8, 8), QSizeF(c.size));
    } else {
      EXPECT_EQ(flow.layout->sizeHint(), c.size);
    }
    flow.place(c.width.value_or(c.size.width()));
    std::vector<QRect> frames;
    for (Box* box : flow.boxes) frames.push_back(box->geometry());
    EXPECT_EQ(frames, c.frames);
  }
}

TEST(FlowLayout, MeasuresItsItemsAgainOnEveryPassAndSkipsHiddenOnes) {
  Flow flow(three);
  flow.place(146);
  EXPECT_EQ(flow.boxes[2]->geometry(), QRect(116, 7, 30, 10));

  flow.boxes[0]->resizeHint(QSize(51, 20));  // one point more: the third item no longer fits
  EXPECT_EQ(flow.layout->heightForWidth(146), 42);
  flow.place(146);
  EXPECT_EQ(flow.boxes[2]->geometry(), QRect(0, 32, 30, 10));

  flow.host.show();
  flow.boxes[1]->hide();  // a hidden item takes no room and no spacing
  flow.place(146);
  EXPECT_EQ(flow.boxes[2]->geometry(), QRect(59, 5, 30, 10));
  EXPECT_EQ(flow.layout->sizeHint(), QSize(89, 20));
}

TEST(FlowLayout, GivesItsContainerTheHeightItsWidthAsks) {
  QWidget outer;
  auto* inner = new QWidget(&outer);
  auto* layout = new FlowLayout(8, 8, inner);
  for (const QSize& size : three) layout->addWidget(new Box(size, inner));
  EXPECT_EQ(inner->heightForWidth(146), 24);
  EXPECT_EQ(inner->heightForWidth(100), 52);  // rows [0] and [1, 2]
  // It never asks for less than its widest item.
  EXPECT_EQ(layout->minimumSize(), QSize(50, 24 + 8 + 20 + 8 + 10));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
