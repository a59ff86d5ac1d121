/*
 * Tests the length picker from key handling through layout and painted pixels to its accessibility
 * tree. Key handling is checked as a plain function over a table of cases, while the other tests
 * build real widgets inside a window whose text scale is fixed, so that exact sizes can be
 * expected. Layout and painting are driven by hand, by showing the window, sending posted events
 * or rendering to an image, before anything is measured. The picker reports a choice through a
 * callback and shows it only once the caller passes new values in.
 */
#include <VossaDesign/LengthTile.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "ComponentTesting.h"

#include <memory>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::testing_support;

// The last text is the spoken name. It has no singular form, so one minute reads "1 minutes", as
// the accessibility test expects.
LengthOption option(int minutes, std::optional<QString> key) {
  return LengthOption{minutes, QString::number(minutes), QStringLiteral("min"), std::move(key),
                      QStringLiteral("%1 minutes").arg(minutes)};
}

// Options 1, 3 and 5 with key caps 1, 2 and 3.
std::vector<LengthOption> threeOptions() {
  // Key caps number the positions, not the minutes, so a test can tell the two apart: key 2 must
  // choose 3 minutes.
  return {option(1, QStringLiteral("1")), option(3, QStringLiteral("2")), option(5, QStringLiteral("3"))};
}

// Tiles in a window of their own, at a fixed system text scale.
class LengthTileTest : public DesignTest {
 protected:
  void SetUp() override {
    DesignTest::SetUp();
    window_ = std::make_unique<QWidget>();
    setVossaSystemTextScale(window_.get(), 1.0);
  }
  void TearDown() override {
    // Tiles and pickers are locals of a test body with this window as parent. They are destroyed
    // before TearDown and leave the window's child list, so the window does not delete them a
    // second time. It goes before the base class tears down.
    window_.reset();
    DesignTest::TearDown();
  }

  std::unique_ptr<QWidget> window_;
};

TEST(PickerKeys, ArrowsStepWithinTheListAndDigitsPickKeyedPositions) {
  using PickerKeys::Arrow;
  auto lastWithoutKey = threeOptions();
  // The option keeps its third position and loses only its key, so the digit 3 must find a
  // position and still choose nothing.
  lastWithoutKey[2].key.reset();
  struct Case {
    const char* name;
    std::vector<LengthOption> options;
    int selection;
    PickerKeys::Key key;
    // Empty means the key chose nothing. An arrow at either end is different: it returns the
    // selection it already had.
    std::optional<int> chosen;
  };
  // With 3 selected, left gives 1 and right gives 5; a selection that is not in the list, such as
  // 7, has no neighbours and gives nothing. The long digit run is too large for a signed 64-bit
  // number, so a failed conversion must not turn into a position.
  const Case cases[] = {
      {"left", threeOptions(), 3, Arrow::left, 1},
      {"right", threeOptions(), 3, Arrow::right, 5},
      {"left at the first", threeOptions(), 1, Arrow::left, 1},
      {"right at the last", threeOptions(), 5, Arrow::right, 5},
      {"left, unknown selection", threeOptions(), 7, Arrow::left, std::nullopt},
      {"right, unknown selection", threeOptions(), 7, Arrow::right, std::nullopt},
      {"digit 2", threeOptions(), 1, QStringLiteral("2"), 3},
      {"a full-width 2", threeOptions(), 1, QString::fromUtf8("\xEF\xBC\x92"), 3},
      {"digit 0", threeOptions(), 1, QStringLiteral("0"), std::nullopt},
      {"digit 9", threeOptions(), 1, QStringLiteral("9"), std::nullopt},
      {"a long digit run", threeOptions(), 1, QStringLiteral("12345678901234567890"), std::nullopt},
      {"a letter", threeOptions(), 1, QStringLiteral("a"), std::nullopt},
      {"a digit and a letter", threeOptions(), 1, QStringLiteral("2a"), std::nullopt},
      {"digit 3 without its key cap", lastWithoutKey, 1, QStringLiteral("3"), std::nullopt},
      {"no options, digit", {}, 1, QStringLiteral("1"), std::nullopt},
      {"no options, arrow", {}, 1, Arrow::right, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PickerKeys::handle(c.options, c.selection, c.key), c.chosen);
  }
}

TEST_F(LengthTileTest, TilesGrowTheirMinimumFrameWithBiggerTextAndThePickerFallsBackToAColumn) {
  struct Case {
    LengthTileSize size;
    int steps;
    QSize frame;
  };
  const Case cases[] = {
      {LengthTileSize::veil, 0, {128, 92}}, {LengthTileSize::tab, 1, {130, 92}}, {LengthTileSize::room, 3, {168, 112}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << int(c.size) << ", " << c.steps << " steps");
    // The step is set on the window before the tile is built, and the tile takes it from its
    // parent.
    setVossaBiggerText(window_.get(), BiggerText(c.steps));
    LengthTile tile({option(5, QStringLiteral("1")), false, c.size, nullptr}, window_.get());
    EXPECT_EQ(tile.sizeHint(), c.frame);
    // The same frame is the minimum, so a layout that respects it cannot squeeze the tile below
    // its grown size.
    EXPECT_EQ(tile.minimumSizeHint(), c.frame);
  }

  // Three veil tiles at their minimum need 3 x 128 + 2 x 10 = 404 points for a row.
  setVossaBiggerText(window_.get(), BiggerText(0));
  LengthTilePicker picker({threeOptions(), 1, LengthTileSize::veil, QStringLiteral("Length"), nullptr}, window_.get());
  window_->show();
  // Resizes the picker to the height it asks for at this width, then sends the posted events so
  // that a pending layout has run before positions are read.
  const auto arrangementAt = [&](int width) {
    picker.resize(width, picker.heightForWidth(width));
    QCoreApplication::sendPostedEvents();
    const auto& tiles = picker.tiles();
    // 138 is a tile's width of 128 plus the gap of 10; 102 below is its height of 92 plus the same
    // gap.
    const bool row = tiles[0]->y() == tiles[1]->y() && tiles[1]->y() == tiles[2]->y() &&
                     tiles[0]->x() + 138 == tiles[1]->x() && tiles[1]->x() + 138 == tiles[2]->x();
    const bool column = tiles[0]->x() == tiles[1]->x() && tiles[0]->y() + 102 == tiles[1]->y() &&
                        tiles[1]->y() + 102 == tiles[2]->y();
    // Exactly one of the two must hold, so a mixed or overlapping arrangement fails here.
    EXPECT_NE(row, column);
    // A column is three heights and two gaps, 3 x 92 + 20 = 296.
    EXPECT_EQ(picker.height(), row ? 92 : 3 * 92 + 20);
    return row ? LengthTileLayout::Arrangement::row : LengthTileLayout::Arrangement::column;
  };
  // Tried at the exact limit, one point below it and at the limit again, which shows that the
  // choice depends on the width alone and not on the arrangement before.
  EXPECT_EQ(arrangementAt(404), LengthTileLayout::Arrangement::row);
  EXPECT_EQ(arrangementAt(403), LengthTileLayout::Arrangement::column);
  EXPECT_EQ(arrangementAt(404), LengthTileLayout::Arrangement::row);

  // A long name widens its tile in a row; offered less in a column, it wraps and the tile grows taller.
  auto options = threeOptions();
  options[1].name = QStringLiteral("A slow, long and very unhurried breath for a calm and quiet mind before you go on");
  picker.set({options, 1, LengthTileSize::veil, QStringLiteral("Length"), nullptr});
  // Fetched after set, so it is the tile the picker holds now.
  LengthTile* longTile = picker.tiles()[1];
  const QSize ideal = longTile->sizeHint();
  EXPECT_GT(ideal.width(), 128);
  EXPECT_EQ(ideal.height(), 92);
  // 150 is far below what a row needs, so the tiles stack and each gets the full width.
  picker.resize(150, picker.heightForWidth(150));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(longTile->width(), 150);
  EXPECT_GT(longTile->height(), 92);
  // QRect::bottom() is the last row inside the rectangle, so 1 more reaches the first row below
  // the tile and 10 more crosses the gap.
  EXPECT_EQ(picker.tiles()[2]->y(), longTile->geometry().bottom() + 1 + 10);
}

TEST_F(LengthTileTest, OnlyAnUnselectedTileShowsThePressInItsFill) {
  // The first argument is selected and the second pressed. Pressing makes no difference once a
  // tile is selected.
  EXPECT_EQ(LengthTile::look(true, false), (LengthTile::Look{true, Palette::surface2}));
  EXPECT_EQ(LengthTile::look(true, true), (LengthTile::Look{true, Palette::surface2}));
  EXPECT_EQ(LengthTile::look(false, false), (LengthTile::Look{false, Palette::hoverFill}));
  EXPECT_EQ(LengthTile::look(false, true), (LengthTile::Look{false, Palette::pressedFill}));

  struct Case {
    bool selected, pressed;
    VossaColor fill;
  };
  const Case cases[] = {{true, false, Palette::surface2},
                        {true, true, Palette::surface2},
                        {false, false, Palette::hoverFill},
                        {false, true, Palette::pressedFill}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.selected ? "selected" : "unselected") << (c.pressed ? ", pressed" : ""));
    LengthTile tile({option(5, QStringLiteral("1")), c.selected, LengthTileSize::veil, nullptr}, window_.get());
    window_->resize(200, 140);
    // The margin of 20 points leaves room around the tile for a shadow to be painted.
    tile.setGeometry(QRect(QPoint(20, 20), tile.sizeHint()));
    // Puts the button in its pressed state without a mouse event, so nothing is clicked.
    tile.setDown(c.pressed);
    window_->show();
    tile.show();
    // Two pixels to a point, so positions in points are doubled before a pixel is read.
    QImage image(window_->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    // Drawing only the children leaves out the window's own background; what the tile does not
    // paint stays transparent, which the alpha check relies on.
    window_->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Left of the centred texts, half-way down: only the tile's ground shows there.
    const QPoint ground = 2 * (tile.pos() + QPoint(16, tile.height() / 2));
    // The image stores premultiplied colours, so the expected fill is converted the same way. For
    // a tile 92 high the sample is point (36, 66), pixel (72, 132).
    EXPECT_TRUE(near(image.pixel(ground), premultiplied(c.fill.resolve(&tile)))) << std::hex << image.pixel(ground);
    // Only the card casts a shadow past the rounded corner.
    EXPECT_EQ(qAlpha(image.pixel(2 * tile.pos() + QPoint(1, 1))) > 0, c.selected);
  }
}

TEST_F(LengthTileTest, PickerIsOneLabelledGroupOfSelectableButtonsKeptByIdAcrossRedraws) {
  std::vector<int> chosen;
  const auto onSelect = [&chosen](int id) { chosen.push_back(id); };
  LengthTilePicker picker({threeOptions(), 3, LengthTileSize::veil, QStringLiteral("Length"), onSelect},
                          window_.get());
  // Shown first, because the children are counted below by their invisible state.
  window_->show();

  QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&picker);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->role(), QAccessible::Grouping);
  EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Length"));
  int shownChildren = 0;
  // Hidden children may also be listed, so only the visible ones are counted.
  for (int i = 0; i < group->childCount(); ++i) shownChildren += group->child(i)->state().invisible ? 0 : 1;
  EXPECT_EQ(shownChildren, 3);
  const char* names[] = {"1 minutes", "3 minutes", "5 minutes"};
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* tile = QAccessible::queryAccessibleInterface(picker.tiles()[static_cast<std::size_t>(i)]);
    // The group is the direct parent, with no other element between it and the tiles.
    EXPECT_EQ(tile->parent()->object(), &picker);
    EXPECT_EQ(tile->role(), QAccessible::Button);
    EXPECT_EQ(tile->text(QAccessible::Name), QString::fromUtf8(names[i]));
    EXPECT_EQ(tile->state().selected, i == 1);
  }

  // A click reports the tile's id; the picker itself changes nothing.
  const std::vector<LengthTile*> before = picker.tiles();
  // A copy of the pointers was taken above because set() changes the picker's own list. The third
  // tile carries 5, and after the click the tile for 3 is still the selected one.
  before[2]->click();
  EXPECT_EQ(chosen, std::vector<int>{5});
  EXPECT_TRUE(before[1]->value().isSelected);

  // The caller redraws with a new selection and without the first option: the other tiles stay.
  auto options = threeOptions();
  options.erase(options.begin());
  picker.set({options, 5, LengthTileSize::veil, QStringLiteral("Length"), onSelect});
  ASSERT_EQ(picker.tiles().size(), 2u);
  // The remaining tiles moved from positions 1 and 2 to 0 and 1, yet are the same objects, so they
  // were matched by id. The pointer to the removed first tile is not used again, as that tile may
  // be gone.
  EXPECT_EQ(picker.tiles()[0], before[1]);
  EXPECT_EQ(picker.tiles()[1], before[2]);
  EXPECT_FALSE(before[1]->value().isSelected);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(before[2])->state().selected);
}

}  // namespace VOSSA_FILE
}  // namespace
