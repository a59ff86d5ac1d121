/*
 * Checks the number tiles shown singly and in a row: their texts, fonts, colours, geometry, card
 * and accessible text. Each test puts a heap-allocated part into a shown window of fixed width,
 * settles the layout, then compares the widgets with values worked out from that width or resolved
 * through the tile itself. Calling set on a part already on screen then tests the change in place.
 * The order matters, since sizes, fonts and colours are read only once the part sits in its window
 * with the text scale set.
 */
#include <VossaDesign/Numbers.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// A window at the base text size holding one part, 288 pt wide.
struct Holder {
  // Adding the part to the layout makes it a child of this window, which then deletes it, so tests
  // create parts with new and never delete them.
  QWidget window;

  explicit Holder(QWidget* part) {
    // Set before the part is added, so the fonts tests expect from metrics(role, tile) don't
    // depend on the machine's own text size.
    setVossaSystemTextScale(&window, 1.0);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(part);
    // The stretch takes up spare height below the part, which would otherwise be open to growing
    // with the window.
    column->addStretch();
    window.setFixedWidth(288 + 40);
    window.show();
    window.adjustSize();
    // Forces the layout to place the part now, so tests can read its geometry as soon as the
    // constructor returns.
    window.layout()->activate();
  }
};

// A nullopt value stands for a number with nothing to show, which a tile draws as a dash. The id
// is what a row matches tiles by when it is set again.
TodayNumber number(const char* id, std::optional<QString> value, const QString& label) {
  return TodayNumber{QString::fromLatin1(id), std::move(value), label};
}

TEST(StatTile, ShowsItsValueOrADashAtTheSizeOfANumberInTheirColours) {
  struct Case {
    NumbersStyle style;
    std::optional<QString> value;
    MacTypeRole valueRole, labelRole;
    int inset;  // of the texts: left, and top
  };
  const Case cases[] = {
      {NumbersStyle::popover, QStringLiteral("12"), MacTypeRole::popoverNumeral, MacTypeRole::subheadline, 0},
      {NumbersStyle::popover, std::nullopt, MacTypeRole::popoverNumeral, MacTypeRole::subheadline, 0},
      {NumbersStyle::window, QStringLiteral("1,204"), MacTypeRole::numeral, MacTypeRole::callout, 14},
      {NumbersStyle::window, std::nullopt, MacTypeRole::numeral, MacTypeRole::callout, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int(c.style) << (c.value ? " with a value" : " without"));
    auto* tile = new StatTile({number("breaths", c.value, QStringLiteral("breaths")), c.style});
    Holder holder(tile);
    QLabel* value = tile->valueLabel();
    EXPECT_EQ(value->text(), c.value.value_or(QString(QChar(0x2014))));
    EXPECT_EQ(value->palette().color(QPalette::WindowText),
              (c.value ? Palette::textPrimary : Palette::textSecondary).resolve(tile));
    EXPECT_EQ(value->font().pixelSize(), int(metrics(c.valueRole, tile).size));
    EXPECT_EQ(tile->textLabel()->font().pixelSize(), int(metrics(c.labelRole, tile).size));
    EXPECT_EQ(tile->textLabel()->palette().color(QPalette::WindowText), Palette::textSecondary.resolve(tile));
    EXPECT_EQ(value->x(), c.inset);
    // Only the window style has an inset, so 0 picks out the popover, whose texts start at the
    // very top; window texts start 12 down.
    EXPECT_EQ(value->y(), c.inset == 0 ? 0 : 12);
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row beneath
    // it: a value at y 12 and 30 tall ends at 41, and the label starts at 42.
    EXPECT_EQ(tile->textLabel()->y(), value->geometry().bottom() + 1);
    EXPECT_EQ(tile->width(), 288);
  }
}

TEST(StatTile, WindowTilesSitOnACardOfRadius18AndPopoverTilesOnNothing) {
  auto* tile = new StatTile({number("stayed", QStringLiteral("3"), QStringLiteral("times you stayed off")), NumbersStyle::window});
  Holder holder(tile);
  ASSERT_NE(tile->card(), nullptr);
  // The card is a sibling of the tile, not its child, so the picture below is taken of the window;
  // rendering the tile alone would miss it.
  EXPECT_EQ(tile->card()->parentWidget(), &holder.window);

  QImage image(holder.window.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  // DrawChildren leaves out the window's own background, so whatever no child paints stays
  // transparent and the alpha checks can tell card from no card.
  holder.window.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  const QRect r = tile->geometry();
  // Takes points relative to the tile and doubles them for the image's pixel ratio. For the corner
  // sample, (3.5, 3.5) is about 20.5 from the centre of an 18 pt corner, hence outside it, but
  // about 9.2 from that of a 10 pt corner, hence inside.
  const auto at = [&](double x, double y) { return image.pixel(int((r.left() + x) * 2), int((r.top() + y) * 2)); };
  // The corner is cut by the radius: 3.5 pt in on the diagonal lies outside a corner of 18 pt
  // (and inside one of 10 pt or less).
  EXPECT_LT(qAlpha(at(3.5, 3.5)), 60);
  const QColor fill = Palette::surface1.resolve(tile);
  const QRgb inside = at(r.width() / 2.0, r.height() - 6);
  EXPECT_NEAR(qRed(inside), fill.red(), 3);
  EXPECT_NEAR(qGreen(inside), fill.green(), 3);
  EXPECT_NEAR(qBlue(inside), fill.blue(), 3);
  EXPECT_EQ(qAlpha(inside), 255);

  tile->set({tile->value().number, NumbersStyle::popover});
  QCoreApplication::processEvents();
  EXPECT_EQ(tile->card(), nullptr);
  EXPECT_EQ(holder.window.findChild<QWidget*>(QStringLiteral("vossaCard")), nullptr);
}

TEST(TodayNumbers, TilesAreOfferedEqualWidthsALongLabelWrapsAndTheRowIsOneElement) {
  for (NumbersStyle style : NumbersStyles::allCases) {
    SCOPED_TRACE(int(style));
    auto* row = new TodayNumbers({{number("min", QStringLiteral("4"), QStringLiteral("min")),
                                   number("stayed", std::nullopt, QStringLiteral("times you stayed off your apps")),
                                   number("breaths", QStringLiteral("36"), QStringLiteral("breaths"))},
                                  style,
                                  QStringLiteral("4 minutes breathed, 36 breaths today")});
    Holder holder(row);
    const auto& tiles = row->tiles();
    ASSERT_EQ(tiles.size(), 3u);
    const int gap = style == NumbersStyle::popover ? 8 : 12;
    // Whole points only: the popover gives (288 - 16) / 3 = 90 with tiles at 0, 98 and 196, the
    // window style (288 - 24) / 3 = 88 with tiles at 0, 100 and 200.
    const int each = (288 - 2 * gap) / 3;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(tiles[i]->width(), each) << i;
      EXPECT_EQ(tiles[i]->x(), int(i) * (each + gap)) << i;
      EXPECT_EQ(tiles[i]->y(), 0) << i;
    }
    QLabel* longLabel = tiles[1]->textLabel();
    // Two line spacings or more prove that the label wrapped; the short label beside it must stay
    // below that.
    EXPECT_GE(longLabel->height(), 2 * QFontMetrics(longLabel->font()).lineSpacing());
    EXPECT_LT(tiles[0]->textLabel()->height(), 2 * QFontMetrics(tiles[0]->textLabel()->font()).lineSpacing());
    EXPECT_GE(row->height(), tiles[1]->height());

    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(row);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("4 minutes breathed, 36 breaths today"));
    EXPECT_EQ(element->role(), QAccessible::StaticText);
    EXPECT_EQ(element->childCount(), 0);

    // A redraw keeps each tile by its number's identity, in the new order.
    StatTile* breaths = tiles[2];
    row->set({{number("breaths", QStringLiteral("40"), QStringLiteral("breaths")),
               number("min", QStringLiteral("5"), QStringLiteral("min"))},
              style,
              QStringLiteral("5 minutes breathed, 40 breaths today")});
    ASSERT_EQ(row->tiles().size(), 2u);
    EXPECT_EQ(row->tiles()[0], breaths);
    EXPECT_EQ(breaths->valueLabel()->text(), QStringLiteral("40"));
    // This tile was last in the row, and no events run after set, so the row has to move it to the
    // front within that call.
    EXPECT_EQ(breaths->x(), 0);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("5 minutes breathed, 40 breaths today"));
  }
}

TEST(TodayNumbers, AWordWiderThanItsTileSetsTheLabelSmallerUntilItFits) {
  // The German label of the popover at a large system text scale, in a row as wide as the
  // popover's: one word, wider than a third of the row. Words that fit keep the role's size.
  for (NumbersStyle style : NumbersStyles::allCases) {
    SCOPED_TRACE(int(style));
    auto* row = new TodayNumbers({{number("breaths", QStringLiteral("2"), QStringLiteral("Atemzüge")),
                                   number("minutes", QStringLiteral("3"), QStringLiteral("Min. geatmet")),
                                   number("stayed", QStringLiteral("1"), QStringLiteral("ferngeblieben"))},
                                  style,
                                  QStringLiteral("Heute")});
    QWidget window;
    setVossaSystemTextScale(&window, 1.4);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(row);
    column->addStretch();
    window.setFixedWidth(288);
    window.show();
    window.adjustSize();
    window.layout()->activate();
    QCoreApplication::processEvents();

    // Resolved through a tile in the window, so this size already includes the 1.4 scale and any
    // difference from it comes from shrinking alone.
    const QFont roleFont = metrics(style == NumbersStyle::popover ? MacTypeRole::subheadline : MacTypeRole::callout,
                                   row->tiles()[0])
                               .font();
    for (StatTile* tile : row->tiles()) {
      QLabel* label = tile->textLabel();
      // Lines may break at spaces, so each word has to fit by itself: "Min. geatmet" is measured
      // as two words.
      const QStringList words = label->text().split(QLatin1Char(' '));
      for (const QString& word : words)
        EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(word), label->contentsRect().width())
            << word.toStdString();
      // Nothing of the label is cut: it is as tall as its lines at its width.
      EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    }
    const QFont shrunk = row->tiles()[2]->textLabel()->font();
    EXPECT_LT(shrunk.pixelSize(), roleFont.pixelSize());
    // Shrinking has a floor of half the role's size, rounded down by the integer division: 15
    // pixels would allow 7.
    EXPECT_GE(shrunk.pixelSize(), roleFont.pixelSize() / 2);

    // A shorter word in its place sets the label at the role's size again.
    row->set({{number("stayed", QStringLiteral("1"), QStringLiteral("weg"))}, style, QStringLiteral("Heute")});
    QCoreApplication::processEvents();
    ASSERT_EQ(row->tiles().size(), 1u);
    EXPECT_EQ(row->tiles()[0]->textLabel()->text(), QStringLiteral("weg"));
    EXPECT_EQ(row->tiles()[0]->textLabel()->font().pixelSize(), roleFont.pixelSize());
  }
}

}  // namespace VOSSA_FILE
}  // namespace
