/*
 * Checks the style tables of the widgets (looks, sizes, week bar colours, type roles and
 * gradients) and then the pixels the background paints. The table tests compare each expected row
 * with the value the library returns. The painting tests draw a look into a transparent image with
 * rendered() and compare single pixels with palette colours through near(). The gradient test also
 * writes a contact sheet into a review folder under the working directory, so the process needs
 * write access there.
 */
#include <VossaWidgetsUI/WidgetBackground.h>
#include <VossaWidgetsUI/WidgetLook.h>
#include <VossaWidgetsUI/WidgetSize.h>
#include <VossaWidgetsUI/WidgetType.h>

#include <VossaDesign/LanguageType.h>
#include <VossaDesign/Palette.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {
namespace VOSSA_FILE {

using namespace vossa::widgets;
using vossa::design::ColorScheme;
using vossa::design::FontWeight;
using vossa::design::LanguageFaces;
namespace Palette = vossa::design::Palette;
using vossa::domain::fromRawValue;
using vossa::domain::rawValue;

TEST(WidgetLookTests, LookFollowsTheRenderingModeAndTheSchemeOnlyInFullColour) {
  struct Row {
    WidgetRenderingMode mode;
    ColorScheme scheme;
    WidgetLook look;
    bool tinted;
  };
  // Both schemes are listed for each mode: they change the result under fullColor, while accented
  // gives clear and vibrant gives mono either way.
  const Row rows[] = {
      {WidgetRenderingMode::fullColor, ColorScheme::dark, WidgetLook::dusk, false},
      {WidgetRenderingMode::fullColor, ColorScheme::light, WidgetLook::dawn, false},
      {WidgetRenderingMode::accented, ColorScheme::light, WidgetLook::clear, true},
      {WidgetRenderingMode::accented, ColorScheme::dark, WidgetLook::clear, true},
      {WidgetRenderingMode::vibrant, ColorScheme::dark, WidgetLook::mono, true},
      {WidgetRenderingMode::vibrant, ColorScheme::light, WidgetLook::mono, true},
  };
  for (const Row& row : rows) {
    const WidgetLook look = WidgetLooks::make(row.mode, row.scheme);
    SCOPED_TRACE(std::string(rawValue(row.mode)) + (row.scheme == ColorScheme::dark ? " dark" : " light"));
    EXPECT_EQ(look, row.look);
    EXPECT_EQ(WidgetLooks::isSystemTinted(look), row.tinted);
  }
}

TEST(WidgetLookTests, RawValuesNameTheCasesAndNothingElse) {
  // The round trip would also fail if two cases shared a raw value, because the text could lead
  // back to only one of them.
  for (WidgetLook look : vossa::domain::allCases<WidgetLook>()) EXPECT_EQ(fromRawValue<WidgetLook>(rawValue(look)), look);
  for (WidgetSize size : vossa::domain::allCases<WidgetSize>()) EXPECT_EQ(fromRawValue<WidgetSize>(rawValue(size)), size);
  EXPECT_EQ(rawValue(WidgetLook::clear), "clear");
  EXPECT_EQ(rawValue(WidgetSize::medium), "medium");
  EXPECT_EQ(fromRawValue<WidgetLook>("sepia"), std::nullopt);
  // Matching is exact down to letter case, so a capital is enough for a name to be refused.
  EXPECT_EQ(fromRawValue<WidgetLook>("Dusk"), std::nullopt);
  EXPECT_EQ(fromRawValue<WidgetSize>("tiny"), std::nullopt);
  EXPECT_EQ(fromRawValue<WidgetSize>(""), std::nullopt);
}

TEST(WidgetLookTests, SizesInPoints) {
  // Medium has the height of small and the width of large. At two pixels per point these become
  // 340 x 340, 728 x 340 and 728 x 764, sizes the rendering tests depend on.
  EXPECT_EQ(WidgetSizes::points(WidgetSize::small), QSizeF(170, 170));
  EXPECT_EQ(WidgetSizes::points(WidgetSize::medium), QSizeF(364, 170));
  EXPECT_EQ(WidgetSizes::points(WidgetSize::large), QSizeF(364, 382));
}

TEST(WidgetLookTests, WeekBarsAreThePrimaryTextInFullColourAndThePrimaryTintOtherwise) {
  const QColor tint(10, 120, 250);
  struct Row {
    WidgetLook look;
    QColor expected;
  };
  // The opacity replaces the alpha of the palette colour. The result is compared with QColor's
  // exact equality, so there is no tolerance for a slightly different opacity.
  const auto text = [](bool dark, double opacity) {
    QColor c = vossa::design::toQColor(dark ? Palette::textPrimary.pair.dusk : Palette::textPrimary.pair.dawn);
    c.setAlphaF(static_cast<float>(opacity));
    return c;
  };
  QColor tinted = tint;
  tinted.setAlphaF(0.32f);
  const Row rows[] = {
      {WidgetLook::dusk, text(true, 0.24)},
      {WidgetLook::dawn, text(false, 0.18)},
      {WidgetLook::mono, tinted},
      {WidgetLook::clear, tinted},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(rawValue(row.look)));
    // The same tint is passed for each look; the dusk and dawn rows prove that it has no influence
    // there.
    EXPECT_EQ(WidgetLooks::weekBarStyle(row.look).resolve(row.look, tint), row.expected);
  }
}

TEST(WidgetTypeTests, RolesHaveTheirSizeLineHeightAndWeight) {
  struct Row {
    WidgetType role;
    double size;
    double lineHeight;
    FontWeight weight;
  };
  const Row rows[] = {
      {WidgetType::kicker, 11, 13, FontWeight::bold},
      {WidgetType::smallTitle, 15, 19, FontWeight::semibold},
      {WidgetType::mediumTitle, 17, 22, FontWeight::semibold},
      {WidgetType::detail, 12, 16, FontWeight::regular},
      {WidgetType::numberMedium, 20, 24, FontWeight::light},
      {WidgetType::numberLarge, 24, 28, FontWeight::light},
      {WidgetType::label, 11, 14, FontWeight::regular},
      {WidgetType::button, 12, 16, FontWeight::semibold},
      {WidgetType::buttonLarge, 13, 16, FontWeight::semibold},
  };
  // Ties the table to the list of roles: a role added to allCases without a row here fails at
  // once.
  ASSERT_EQ(std::size(rows), WidgetTypes::allCases.size());
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.role));
    EXPECT_EQ(WidgetTypes::spec(row.role), (WidgetTypeSpec{row.size, row.lineHeight, row.weight}));
    const QFont font = WidgetTypes::font(row.role, LanguageFaces{false, false});
    // QFont keeps pixel sizes as integers; the sizes in the table are whole numbers, so the cast
    // loses nothing.
    EXPECT_EQ(font.pixelSize(), static_cast<int>(row.size));
    EXPECT_EQ(font.weight(), vossa::design::qtWeight(row.weight));
    // value(0) gives an empty string when the list has no families, so a missing family shows up
    // as a failed comparison and not as an out-of-range access.
    EXPECT_EQ(font.families().value(0).toStdString(), vossa::design::roundedSystemFamily);
  }
}

// In Japanese with the bundled face registered, text roles take the face of their weight and the
// number roles keep the rounded system design; without the face every role keeps it.
TEST(WidgetTypeTests, OnlyTextRolesTakeTheJapaneseFaceAndOnlyWhenItIsThere) {
  namespace LanguageType = vossa::design::LanguageType;
  for (WidgetType role : WidgetTypes::allCases) {
    SCOPED_TRACE(static_cast<int>(role));
    const std::string withFace = WidgetTypes::font(role, LanguageFaces{true, true}).families().value(0).toStdString();
    // The first flag stays true in both calls and only the second changes, so any difference comes
    // from the face being there.
    const std::string without = WidgetTypes::font(role, LanguageFaces{true, false}).families().value(0).toStdString();
    EXPECT_EQ(without, vossa::design::roundedSystemFamily);
    if (WidgetTypes::isNumber(role)) {
      EXPECT_EQ(withFace, vossa::design::roundedSystemFamily);
    } else {
      // The expected family is found through the weight in the role's own spec, so changing a
      // weight in the table moves this expectation along with it.
      const auto face = LanguageType::face(LanguageType::postScriptName(WidgetTypes::spec(role).weight));
      ASSERT_TRUE(face);
      EXPECT_EQ(withFace, face->family);
    }
  }
}

TEST(WidgetBackgroundTests, FullColourLooksHaveThreeStopsOfTheirAppearance) {
  using Stop = WidgetBackground::Stop;
  const auto dawn = WidgetBackground::gradient(WidgetLook::dawn);
  ASSERT_TRUE(dawn);
  // Start and end are fractions of the widget's width and height, mirrored about its centre (0.37
  // + 0.63 = 1 and 0.02 + 0.98 = 1). The painting test probes these same two spots.
  EXPECT_EQ(dawn->start, QPointF(0.37, 0.02));
  EXPECT_EQ(dawn->end, QPointF(0.63, 0.98));
  EXPECT_EQ(dawn->stops, (std::vector<Stop>{{Palette::surface2.pair.dawn, 0},
                                            {Palette::surface1.pair.dawn, 0.6},
                                            {Palette::bg.pair.dawn, 1}}));
  const auto dusk = WidgetBackground::gradient(WidgetLook::dusk);
  ASSERT_TRUE(dusk);
  // Dusk differs from dawn in the position of the middle stop as well as in colour: 0.55 against
  // 0.6.
  EXPECT_EQ(dusk->stops, (std::vector<Stop>{{Palette::surface2.pair.dusk, 0},
                                            {Palette::surface1.pair.dusk, 0.55},
                                            {Palette::bg.pair.dusk, 1}}));
  // The tinted looks have no gradient at all, in line with the empty renders expected further
  // down.
  EXPECT_FALSE(WidgetBackground::gradient(WidgetLook::mono));
  EXPECT_FALSE(WidgetBackground::gradient(WidgetLook::clear));
}

QImage rendered(WidgetLook look, WidgetSize size) {
  const QSize points = WidgetSizes::points(size).toSize();
  // The image has twice the point size and a device pixel ratio of 2, so the painter works in
  // points. It is cleared first because a new QImage holds uninitialised pixels.
  QImage image(points * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  WidgetBackground::paint(painter, QRectF(QPointF(0, 0), WidgetSizes::points(size)), look);
  return image;
}

bool near(QRgb pixel, const vossa::RGBA& colour) {
  // Colour channels run from 0 to 1 and pixels from 0 to 255. A channel of 0.5 is 127.5, so 125 to
  // 130 pass. The pixel must be fully opaque, whatever alpha the expected colour carries.
  const auto close = [](int channel, double value) { return std::abs(channel - value * 255) <= 3; };
  return close(qRed(pixel), colour.red) && close(qGreen(pixel), colour.green) && close(qBlue(pixel), colour.blue) &&
         qAlpha(pixel) == 255;
}

// Every size is covered edge to edge, running from the second surface near the top to the
// background colour near the bottom; a tinted look leaves every pixel transparent. The six full-colour renders
// are saved side by side for review.
TEST(WidgetBackgroundTests, PaintsTheGradientOverTheWholeWidgetOrNothing) {
  // The sheet is drawn in points at a device pixel ratio of 2, like the renders, on a mid grey.
  constexpr int gap = 20;
  // In points the sheet is 170 + 364 + 364 + 80 = 978 wide and 764 + 60 = 824 high: one row per
  // look, each cell as tall as the large widget.
  QImage sheet(2 * (170 + 364 + 364 + 4 * gap), 2 * (2 * 382 + 3 * gap), QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(2);
  sheet.fill(QColor(128, 128, 128));
  QPainter onSheet(&sheet);
  int row = 0;
  for (WidgetLook look : {WidgetLook::dusk, WidgetLook::dawn}) {
    const bool dusk = look == WidgetLook::dusk;
    int x = gap;
    for (WidgetSize size : vossa::domain::allCases<WidgetSize>()) {
      SCOPED_TRACE(std::string(rawValue(look)) + " " + std::string(rawValue(size)));
      const QImage image = rendered(look, size);
      // Takes fractions of the image and truncates to a pixel: on the small widget, 340 pixels
      // wide, 0.37 lands on column 125. A fraction of 1 would fall outside the image.
      const auto at = [&image](double x, double y) {
        return image.pixel(static_cast<int>(x * image.width()), static_cast<int>(y * image.height()));
      };
      EXPECT_TRUE(near(at(0.37, 0.02), dusk ? Palette::surface2.pair.dusk : Palette::surface2.pair.dawn));
      EXPECT_TRUE(near(at(0.63, 0.98), dusk ? Palette::bg.pair.dusk : Palette::bg.pair.dawn));
      // These corners lie beyond the gradient's start and end points, so they show that the colour
      // continues past both ends.
      for (const QPoint corner : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 255);
      // Rows start at 20 and 422 points; the second ends at 804, which leaves the last gap of 20.
      onSheet.drawImage(QPointF(x, gap + row * (382 + gap)), image);
      x += static_cast<int>(WidgetSizes::points(size).width()) + gap;
    }
    ++row;
  }
  onSheet.end();
  // QImage::save does not create folders, so without this the save below would fail on a first
  // run.
  QDir().mkpath("review");
  EXPECT_TRUE(sheet.save("review/widget-backgrounds.png"));

  for (WidgetLook look : {WidgetLook::mono, WidgetLook::clear}) {
    const QImage image = rendered(look, WidgetSize::large);
    bool anyPixel = false;
    // Both loop conditions test the flag, so the scan stops at the first pixel that is not
    // transparent.
    for (int y = 0; y < image.height() && !anyPixel; ++y)
      for (int x = 0; x < image.width() && !anyPixel; ++x) anyPixel = qAlpha(image.pixel(x, y)) != 0;
    EXPECT_FALSE(anyPixel) << rawValue(look);
  }
}

// The view paints what its look asks for, and follows a new look.
TEST(WidgetBackgroundTests, TheViewDrawsItsLook) {
  WidgetBackground view(WidgetLook::mono);
  view.resize(WidgetSizes::points(WidgetSize::small).toSize());
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // Passing only DrawChildren leaves out the window background that render() draws by default;
  // with it, the centre pixel could not stay transparent.
  view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(qAlpha(image.pixel(85, 85)), 0);

  view.setLook(WidgetLook::dawn);
  // render() paints over what the image already holds, so it is cleared again between the two
  // looks.
  image.fill(Qt::transparent);
  view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  // The image has one pixel per point here, so the gradient's end is at 0.63 * 170 = 107 and 0.98
  // * 170 = 166.
  EXPECT_TRUE(near(image.pixel(107, 166), Palette::bg.pair.dawn));
}

}  // namespace VOSSA_FILE
}  // namespace
