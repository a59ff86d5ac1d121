// The main window's size as an environment entry and the two page layouts built on it: the
// reading column's margins and width across window widths, the two arrangements of Columns, and a
// change of the window's height alone, which readers hear of but which moves nothing.

#include <VossaFeatures/Columns.h>
#include <VossaFeatures/MainWindowMetrics.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/EnvironmentEntry.h>

#include <ComponentTesting.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace vossa::features;
namespace design = vossa::design;
using design::testing_support::DesignTest;

namespace {
namespace VOSSA_FILE {

// A piece that asks for a size: fixed, or as wide as it is offered when `expands`.
QWidget* piece(int width, int height, bool expands = false) {
  auto* widget = new QWidget;
  widget->setSizePolicy(expands ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  widget->setFixedHeight(height);
  if (expands)
    widget->setMinimumWidth(0);
  else
    widget->setFixedWidth(width);
  return widget;
}

// Lays the container out across `width` inside `host` and lets it settle.
void layAcross(QWidget& container, int width) {
  container.show();
  QApplication::processEvents();
  container.setGeometry(0, 0, width, container.heightForWidth(width));
  QApplication::processEvents();
}

// Counts the environment changes it is told of.
class Reader final : public QWidget {
 public:
  using QWidget::QWidget;
  int changes = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == design::EnvironmentChangeEvent::eventType()) ++changes;
    return QWidget::event(event);
  }
};

using ColumnsTest = DesignTest;

TEST_F(ColumnsTest, TheReadingColumnsMarginsAndWidthFollowTheWindowsWidth) {
  struct Row {
    std::optional<double> windowWidth;  // none: nothing sets the entry
    int offered;
    int contentX;
    int contentWidth;
    int margin;
  };
  const Row rows[] = {
      {std::nullopt, 1000, 24, 952, 24},  // the default window, 1100 wide
      {1280, 1280, 152, 976, 32},         // wide from 1280 on: the column is 1040, centred
      {1279.5, 1000, 24, 952, 24},
      {3000, 3000, 1012, 976, 32},        // a very wide window: 1040 wide and centred
      {600, 600, 24, 552, 24},            // a narrow one: the whole width minus the margins
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.offered);
    auto host = design::testing_support::host();
    if (row.windowWidth) setEnvironmentEntry(host.get(), mainWindowMetrics, MainWindowMetrics{{*row.windowWidth, 740}});
    auto* content = piece(0, 50, true);
    auto* column = new ReadingColumn({content}, host.get());
    if (!row.windowWidth) {
      EXPECT_EQ(environmentEntry(column, mainWindowMetrics), (MainWindowMetrics{{1100, 740}}));
    }
    layAcross(*column, row.offered);
    EXPECT_EQ(content->geometry(), QRect(row.contentX, 8, row.contentWidth, 50));
    EXPECT_EQ(column->height(), 8 + 50 + row.margin);
  }
}

TEST_F(ColumnsTest, ColumnsStackBelowTwoAndShareTheRowFromTwoOn) {
  // The leading piece expands (it takes what it is offered); the trailing one keeps its size.
  struct Row {
    int count;
    QRect leading;
    QRect trailing;
  };
  const Row rows[] = {
      {-1, {0, 0, 500, 40}, {0, 64, 60, 70}},
      {0, {0, 0, 500, 40}, {0, 64, 60, 70}},
      {1, {0, 0, 500, 40}, {0, 64, 60, 70}},
      {2, {0, 0, 238, 40}, {262, 0, 60, 70}},
      {3, {0, 0, 238, 40}, {262, 0, 60, 70}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.count);
    auto host = design::testing_support::host();
    auto* leading = piece(100, 40, true);
    auto* trailing = piece(60, 70);
    auto* columns = new Columns({row.count, 24, leading, trailing}, host.get());
    layAcross(*columns, 500);
    EXPECT_EQ(leading->geometry(), row.leading);
    EXPECT_EQ(trailing->geometry(), row.trailing);
    EXPECT_EQ(columns->findChildren<QWidget*>().size(), 2);
    EXPECT_EQ(columns->height(), Columns::isRow(row.count) ? 70 : 40 + 24 + 70);
  }

  // A new count rearranges the same pieces.
  auto host = design::testing_support::host();
  auto* leading = piece(100, 40);
  auto* trailing = piece(60, 70);
  auto* columns = new Columns({1, 24, leading, trailing}, host.get());
  layAcross(*columns, 500);
  columns->set({2, 24, leading, trailing});
  layAcross(*columns, 500);
  EXPECT_EQ(leading->geometry(), QRect(0, 0, 100, 40));
  EXPECT_EQ(trailing->geometry(), QRect(262, 0, 60, 70));
}

TEST_F(ColumnsTest, AChangeOfTheHeightAloneReachesReadersAndMovesNothing) {
  auto host = design::testing_support::host();
  setEnvironmentEntry(host.get(), mainWindowMetrics, MainWindowMetrics{{1400, 900}});
  auto* reader = new Reader(host.get());
  auto* leading = piece(100, 40, true);
  auto* trailing = piece(60, 70);
  auto* page = new QWidget;
  page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* columns = new Columns({2, 24, leading, trailing}, page);
  columns->setGeometry(0, 0, 900, 70);
  page->setFixedHeight(70);
  auto* column = new ReadingColumn({page}, host.get());
  layAcross(*column, 1000);
  const QRect pageBefore = page->geometry(), leadingBefore = leading->geometry(), trailingBefore = trailing->geometry();
  ASSERT_EQ(pageBefore, QRect(32, 8, 936, 70));

  setEnvironmentEntry(host.get(), mainWindowMetrics, MainWindowMetrics{{1400, 600}});
  QApplication::processEvents();
  EXPECT_EQ(reader->changes, 1);
  EXPECT_EQ(environmentEntry(column, mainWindowMetrics).size.height, 600);
  EXPECT_EQ(page->geometry(), pageBefore);
  EXPECT_EQ(leading->geometry(), leadingBefore);
  EXPECT_EQ(trailing->geometry(), trailingBefore);

  // The same size again tells nobody; a narrower window moves the page in.
  setEnvironmentEntry(host.get(), mainWindowMetrics, MainWindowMetrics{{1400, 600}});
  EXPECT_EQ(reader->changes, 1);
  setEnvironmentEntry(host.get(), mainWindowMetrics, MainWindowMetrics{{1200, 600}});
  QApplication::processEvents();
  EXPECT_EQ(page->geometry(), QRect(24, 8, 952, 70));
}

}  // namespace VOSSA_FILE
}  // namespace
