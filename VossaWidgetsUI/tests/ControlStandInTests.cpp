#include <VossaWidgetsUI/ControlContent.h>
#include <VossaWidgetsUI/ControlStandIn.h>

#include <SharedState/WidgetSnapshot.h>

#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Symbols.h>

#include <Foundation/Calendar.h>
#include <Foundation/Date.h>

#include <QAccessible>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;
using shared::WidgetMoment;
using shared::WidgetSnapshot;
using Size = ControlStandIn::Size;
namespace Palette = design::Palette;

constexpr int ratio = 2;  // device pixels per point in the pictures

// When on, the end is 90 s after the moment, which the content rounds up to "2 min left" and "2m".
// When off, the moment keeps the state it has without a snapshot.
ControlContent focus(bool on) {
  const Date now(800'000'000);
  WidgetMoment m = WidgetMoment::withoutSnapshot(now, Calendar());
  if (on)
    m.state = WidgetSnapshot::State::focus(WidgetSnapshot::Running("Focus", std::nullopt, std::nullopt, now - 60,
                                                                   now + 90, WidgetSnapshot::Level::gentle, {}));
  return ControlContent::focus(m);
}

ControlContent breathe() { return ControlContent::breathe({"reset", 3}); }

design::EnvironmentValues scheme(bool dark) {
  design::EnvironmentValues environment;
  environment.colorScheme = dark ? design::ColorScheme::dark : design::ColorScheme::light;
  return environment;
}

QImage rendered(const ControlStandIn::Look& look, bool dark) {
  // The image is sized in pixels, so a look of 100 by 102 points gets 200 by 204. The device pixel
  // ratio must be set before the painter starts, so that paint() can go on working in points.
  QImage image((look.size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // A new QImage holds uninitialised memory. Clearing it also lets a test count the pixels that
  // paint() left untouched.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  ControlStandIn::paint(painter, look, QPointF(), scheme(dark));
  return image;
}

// Sends the colour through the same pixel format as the pictures, so that a translucent colour is
// stored the same way on both sides of a comparison.
QRgb premultiplied(const QColor& color) {
  QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
  one.fill(color);
  return one.pixel(0, 0);
}

// Allows two steps of difference in each channel, alpha included, to absorb rounding when colours
// are blended.
bool near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2 &&
         std::abs(qBlue(a) - qBlue(b)) <= 2 && std::abs(qAlpha(a) - qAlpha(b)) <= 2;
}

// Takes a position in points, which must lie inside the image once scaled.
QRgb at(const QImage& image, QPointF point) { return image.pixel((point * ratio).toPoint()); }

// How many pixels of the rectangle hold the colour.
int count(const QImage& image, const QRectF& rect, const QColor& color) {
  const QRgb wanted = premultiplied(color);
  const QRect pixels((rect.topLeft() * ratio).toPoint(), (rect.size() * ratio).toSize());
  int n = 0;
  // QRect's bottom() and right() are the last row and column inside the rectangle, hence `<=`. The
  // rectangle isn't clipped, so it must lie within the image.
  for (int y = pixels.top(); y <= pixels.bottom(); ++y)
    for (int x = pixels.left(); x <= pixels.right(); ++x) n += near(image.pixel(x, y), wanted) ? 1 : 0;
  return n;
}

TEST(ControlStandIn, LooksBySize) {
  struct Case {
    const char* name;
    ControlContent content;
    Size size;
    // A width of 0 means that the width depends on measured text and gets only a lower bound.
    QSizeF drawing;
    std::optional<QRectF> plate;
    std::optional<design::VossaColor> plateFill;
    double symbolPoints;
    design::VossaColor symbolColor;
    QStringList texts;  // the first line of each text, in order
  };
  const double barSide = design::Symbols::side(13);
  const std::vector<Case> cases{
      {"small, on", focus(true), Size::small, {100, 102}, QRectF(12, 0, 76, 76), Palette::toggleOn, 17,
       Palette::accentOn, {"Focus now"}},
      {"small, off", focus(false), Size::small, {100, 102}, QRectF(12, 0, 76, 76), Palette::surface2, 17,
       Palette::textPrimary, {"Focus now"}},
      {"medium, on", focus(true), Size::medium, {168, 76}, QRectF(12, 18, 40, 40), Palette::toggleOn, 15,
       Palette::accentOn, {"Focus now", "2 min left"}},
      {"medium, breathe", breathe(), Size::medium, {168, 76}, QRectF(12, 18, 40, 40), Palette::line, 15,
       Palette::textPrimary, {"Breathe now", "3 min · Reset"}},
      {"bar, breathe", breathe(), Size::bar, {6 + barSide + 6, 22}, std::nullopt, std::nullopt, 13,
       Palette::textPrimary, {}},
      {"bar, on", focus(true), Size::bar, {0, 22}, std::nullopt, std::nullopt, 13, Palette::textPrimary, {"2m"}},
      {"bar, off", focus(false), Size::bar, {6 + barSide + 6, 22}, std::nullopt, std::nullopt, 13,
       Palette::textPrimary, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlStandIn::Look look = ControlStandIn::look(c.content, c.size);
    EXPECT_EQ(look.size.height(), c.drawing.height());
    if (c.drawing.width() > 0) {
      EXPECT_DOUBLE_EQ(look.size.width(), c.drawing.width());
    } else {
      // The bar item with text must be more than 4 points wider than the one with the symbol
      // alone, whose width is 6 + barSide + 6. An exact width would depend on the font.
      EXPECT_GT(look.size.width(), 6 + barSide + 4 + 6);
    }
    // Stops here on a mismatch, because the lines below dereference both plates.
    ASSERT_EQ(look.plate.has_value(), c.plate.has_value());
    if (c.plate) {
      // The small tile's height depends on its name's line under it: its side and left only.
      EXPECT_EQ(look.plate->rect.size(), c.plate->size());
      EXPECT_EQ(look.plate->rect.left(), c.plate->left());
      if (c.size == Size::medium) {
        EXPECT_EQ(look.plate->rect, *c.plate);
      }
      EXPECT_EQ(look.plate->fill, *c.plateFill);
      // Compared with the plate's actual rectangle, so this also holds for the small tile, whose
      // top isn't fixed.
      EXPECT_EQ(look.symbol.rect.center(), look.plate->rect.center());
    }
    EXPECT_EQ(look.panel.has_value(), c.size == Size::medium);
    EXPECT_EQ(look.symbol.name, c.content.symbol);
    EXPECT_EQ(look.symbol.pointSize, c.symbolPoints);
    EXPECT_EQ(look.symbol.color, c.symbolColor);
    QStringList firstLines;
    // value(0) gives an empty string for a text without lines instead of reading out of range.
    for (const ControlStandIn::TextBlock& text : look.texts) firstLines << text.lines.value(0);
    EXPECT_EQ(firstLines, c.texts);
  }
}

// Both controls in the three sizes, on and off, in dusk and dawn, on one sheet for review: each
// row a control state, the dusk half on the left over the dusk ground, the dawn half on the right.
TEST(ControlStandIn, Pictures) {
  const std::vector<ControlContent> rows{breathe(), focus(false), focus(true)};
  constexpr double cell = 184, rowHeight = 118;
  // Two halves of three cells make 1104 points, and three rows make 354, so the sheet is 2208 by
  // 708 pixels.
  QImage sheet(QSize(static_cast<int>(2 * 3 * cell), static_cast<int>(rows.size() * rowHeight)) * ratio,
               QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(ratio);
  QPainter onSheet(&sheet);
  for (bool dark : {true, false}) {
    const double left = dark ? 0 : 3 * cell;
    // The two fills, each 552 points wide, together cover the whole sheet, which is not cleared
    // beforehand.
    onSheet.fillRect(QRectF(left, 0, 3 * cell, rows.size() * rowHeight), Palette::bg.resolve(scheme(dark)));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (int s = 0; s < 3; ++s) {
        // Relies on the three sizes having the values 0 to 2.
        const auto size = static_cast<Size>(s);
        const ControlStandIn::Look look = ControlStandIn::look(rows[r], size);
        const QImage image = rendered(look, dark);
        const QPointF place(left + s * cell + (cell - look.size.width()) / 2,
                            r * rowHeight + (rowHeight - look.size.height()) / 2);
        onSheet.drawImage(place, image);
      }
    }
  }
  // The painter is still in scope, so it is ended by hand before the sheet is saved.
  onSheet.end();
  // save() doesn't create folders; mkpath() also succeeds when the folder already exists.
  QDir().mkpath("review");
  EXPECT_TRUE(sheet.save("review/control-stand-ins.png"));

  for (bool dark : {true, false}) {
    SCOPED_TRACE(dark ? "dusk" : "dawn");
    const design::EnvironmentValues environment = scheme(dark);
    // The small tile: its fill beside the symbol, and the symbol's strokes in their own colour.
    for (bool on : {true, false}) {
      const ControlStandIn::Look look = ControlStandIn::look(focus(on), Size::small);
      const QImage image = rendered(look, dark);
      const QRectF tile = look.plate->rect;
      // This point is near the tile's top edge, well above the symbol, which is centred 38 points
      // down, so it shows the bare fill.
      EXPECT_TRUE(near(at(image, tile.topLeft() + QPointF(22, 8)),
                       premultiplied((on ? Palette::toggleOn : Palette::surface2).resolve(environment))));
      // Smoothed stroke edges blend with the fill and don't match, so a minimum of matching pixels
      // is asked for instead of an exact number.
      EXPECT_GT(count(image, look.symbol.rect, (on ? Palette::accentOn : Palette::textPrimary).resolve(environment)),
                20);
      if (on) {
        EXPECT_EQ(count(image, look.symbol.rect, Palette::textPrimary.resolve(environment)), 0);
      }
    }
    // The breathe control's bar item: the symbol alone, 22 points high, nothing right of it.
    const ControlStandIn::Look bar = ControlStandIn::look(breathe(), Size::bar);
    const QImage image = rendered(bar, dark);
    EXPECT_EQ(image.height(), 22 * ratio);
    EXPECT_GT(count(image, bar.symbol.rect, Palette::textPrimary.resolve(environment)), 20);
    // The strip of 4 by 22 points is 8 by 44 pixels, and all 352 must be transparent. It starts
    // one point past the symbol to keep clear of its edge.
    EXPECT_EQ(count(image, QRectF(bar.symbol.rect.right() + 1, 0, 4, 22), Qt::transparent), 4 * ratio * 22 * ratio);
  }
}

TEST(ControlStandIn, WidgetFollowsItsValue) {
  ControlStandIn standIn({focus(false), Size::small});
  EXPECT_EQ(standIn.sizeHint(), QSize(100, 102));
  // The interface belongs to Qt and isn't deleted here. The same pointer is queried after each
  // set(), so it has to report the current content and not the one it was created with.
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&standIn);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->text(QAccessible::Name), "Focus now");
  EXPECT_EQ(element->text(QAccessible::Value), "off");
  EXPECT_FALSE(element->state().checked);

  standIn.set({focus(true), Size::bar});
  EXPECT_EQ(standIn.sizeHint().height(), 22);
  EXPECT_EQ(element->text(QAccessible::Value), "on, 2 minutes left");
  EXPECT_TRUE(element->state().checked);

  standIn.set({breathe(), Size::medium});
  EXPECT_EQ(standIn.sizeHint(), QSize(168, 76));
  EXPECT_EQ(element->role(), QAccessible::Button);
  // The breathe content has no spoken state, so the accessible value is its visible value text.
  EXPECT_EQ(element->text(QAccessible::Value), "3 min · Reset");
}

}  // namespace VOSSA_FILE
}  // namespace
