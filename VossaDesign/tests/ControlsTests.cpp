/*
 * Checks the look of buttons, keycaps, chips and symbols, mostly as plain values. A body is built
 * directly from flags such as pressed and enabled plus a preview state, then asked for its fill,
 * opacity, height or underline, so no pointer or shown window is needed. Colours are compared by
 * resolving the same palette entry in the same environment. Label wrapping is measured through the
 * size hints of real buttons. The symbol tests compare the name table with the manifest on disk,
 * then paint and look at pixels.
 */
#include <VossaDesign/Buttons.h>
#include <VossaDesign/Chips.h>
#include <VossaDesign/Symbols.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

namespace vossa::design {
namespace {
namespace VOSSA_FILE {

TEST(CapsuleButton, SizesGrowWithTheirLabelType) {
  // Just the style is given, so the pressed, enabled, preview and text size members keep their own
  // defaults; 40 is the height under those defaults.
  const CapsuleButtonBody standard{ButtonStyle::vossaCapsule()};
  EXPECT_EQ(standard.style.size, CapsuleSize::extraLarge);
  EXPECT_FALSE(standard.style.shortcut || standard.style.width);
  EXPECT_DOUBLE_EQ(standard.minimumHeight(), 40);

  // The text step and the system scale are spelled out here, so 24 is the height with no
  // enlargement. One step up then gives 26 on the same body, which shows that the height is worked
  // out when asked for.
  CapsuleButtonBody regular{ButtonStyle::vossaCapsule(CapsuleSize::regular), false, true, false,
                            InteractionPreview::none, BiggerText(0), 1.0};
  EXPECT_DOUBLE_EQ(regular.minimumHeight(), 24);
  regular.bigger = BiggerText(1);
  EXPECT_DOUBLE_EQ(regular.minimumHeight(), 26);
  EXPECT_EQ(CapsuleSizes::labelRole(CapsuleSize::pause), MacTypeRole::veilButton);
  EXPECT_DOUBLE_EQ(CapsuleSizes::horizontalPadding(CapsuleSize::pause), 24);
  EXPECT_DOUBLE_EQ(CapsuleSizes::height(CapsuleSize::pause), 44);
}

TEST(CapsuleButton, FillsByStateAndIgnoresHover) {
  using Fill = CapsuleButtonBody::Fill;
  struct Case {
    bool pressed, enabled;
    InteractionPreview preview;
    Fill fill;
  };
  // Disabled wins over pressed, whether the press comes from the flag or from the preview, as the
  // last two rows show. A press from either source darkens an enabled button, while hover and
  // focus keep the accent fill.
  const Case cases[] = {
      {false, true, InteractionPreview::none, Fill::accent},   {false, true, InteractionPreview::hover, Fill::accent},
      {false, true, InteractionPreview::focused, Fill::accent}, {true, true, InteractionPreview::none, Fill::pressed},
      {false, true, InteractionPreview::pressed, Fill::pressed}, {false, false, InteractionPreview::pressed, Fill::disabled},
      {true, false, InteractionPreview::none, Fill::disabled},
  };
  for (const Case& c : cases) {
    CapsuleButtonBody b{ButtonStyle::vossaCapsule(), c.pressed, c.enabled, false, c.preview};
    EXPECT_EQ(b.fill(), c.fill);
  }
  // Focus leaves the fill alone, as the table shows, so it has to be reported separately. Here the
  // preview brings it about without the widget having keyboard focus.
  CapsuleButtonBody focused{ButtonStyle::vossaCapsule(), false, true, false, InteractionPreview::focused};
  EXPECT_TRUE(focused.focusedLook());
}

TEST(CapsuleButton, FixedWidthWrapsTheLabelAndGrows) {
  CapsuleButton natural(QStringLiteral("Begin a long breathing session now"), ButtonStyle::vossaCapsule(CapsuleSize::regular));
  // The same text and size as the natural button, with a width of 90 as the one difference, so a
  // taller hint can come from nothing but the label breaking into lines.
  CapsuleButton narrow(QStringLiteral("Begin a long breathing session now"),
                       ButtonStyle::vossaCapsule(CapsuleSize::regular, std::nullopt, 90.0));
  EXPECT_EQ(narrow.sizeHint().width(), 90);
  EXPECT_GT(narrow.sizeHint().height(), natural.sizeHint().height());
  CapsuleButton withShortcut(QStringLiteral("Begin"), ButtonStyle::vossaCapsule(CapsuleSize::regular, QStringLiteral("⌘B")));
  CapsuleButton plain(QStringLiteral("Begin"), ButtonStyle::vossaCapsule(CapsuleSize::regular));
  // The margin of 8 asks for more than a rounding difference: the shortcut has to take up real
  // room beside the label.
  EXPECT_GT(withShortcut.sizeHint().width(), plain.sizeHint().width() + 8);
}

TEST(LinkButton, UnderlinesOnlyWhenHotAndDimsWhilePressed) {
  const auto style = ButtonStyle::vossaLink();
  EXPECT_EQ(style.role, MacTypeRole::body);
  // The preview stands in for a real hover, since the flags passed with it say neither pressed nor
  // hovered.
  LinkButtonBody hoverPreview{style, false, true, false, false, InteractionPreview::hover};
  EXPECT_TRUE(hoverPreview.underlined());
  // Disabled beats a real hover for the underline, and it also moves the text to the secondary
  // colour, which is checked further down.
  LinkButtonBody disabledHover{style, false, false, false, true, InteractionPreview::none};
  EXPECT_FALSE(disabledHover.underlined());
  LinkButtonBody pressed{style, true, true, false, false, InteractionPreview::none};
  EXPECT_DOUBLE_EQ(pressed.opacity(), 0.6);
  EXPECT_FALSE(pressed.underlined());
  // Unlike the capsule's fill, the opacity follows a pressed preview even when the button is
  // disabled: 0.6 in both cases.
  LinkButtonBody disabledPressedPreview{style, false, false, false, false, InteractionPreview::pressed};
  EXPECT_DOUBLE_EQ(disabledPressedPreview.opacity(), 0.6);
  EnvironmentValues e;
  EXPECT_EQ(disabledHover.foreground(e), Palette::textSecondary.resolve(e));
  // A press dims through opacity alone. The colour stays the plain accent text, so a change that
  // also altered the colour would dim the label twice.
  EXPECT_EQ(pressed.foreground(e), Palette::accentText.resolve(e));
}

TEST(Keycap, KeepsItsMinimumSquareAndGrowsForWideKeys) {
  // A one-letter key may be wider than the square if its glyph needs it, so the width has a lower
  // bound while the height is exact.
  const QSizeF small = Keycap::size(QStringLiteral("B"), BiggerText(0), 1.0);
  EXPECT_GE(small.width(), 16);
  EXPECT_DOUBLE_EQ(small.height(), 16);
  const QSizeF large = Keycap::size(QStringLiteral("B"), BiggerText(4), 1.0);
  EXPECT_GE(large.width(), 24);
  EXPECT_GE(large.height(), 24);
  EXPECT_GT(Keycap::size(QStringLiteral("return"), BiggerText(0), 1.0).width(), 30);
  EnvironmentValues e;
  // The border's alpha is a share of the text colour's own alpha. If the palette colour had alpha
  // 1, the border would have 0.4.
  EXPECT_NEAR(Keycap::borderColor(Keycap::Tone::accent, e).alphaF(), 0.4 * Palette::accentText.resolve(e).alphaF(), 0.01);
  EXPECT_EQ(Keycap::borderColor(Keycap::Tone::quiet, e), Palette::line.resolve(e));
}

TEST(VossaChip, SizesFollowContentAndTextSize) {
  EnvironmentValues e;
  e.vossaSystemTextScale = 1.0;
  const QSizeF plain = VossaChip::size(QStringLiteral("Gentle"), VossaChip::Style::mode, std::nullopt, e);
  EXPECT_GE(plain.height(), 20);
  e.vossaBiggerText = BiggerText(4);
  EXPECT_GE(VossaChip::size(QStringLiteral("Gentle"), VossaChip::Style::mode, std::nullopt, e).height(), 28);
  // Back to step 0 before measuring the notice chip, because its width is compared with the plain
  // chip measured before the text grew. At step 4 the label itself would be wider and the
  // difference of 6 + 5 = 11 would not hold.
  e.vossaBiggerText = BiggerText(0);
  const QSizeF notice = VossaChip::size(QStringLiteral("Gentle"), VossaChip::Style::notice, std::nullopt, e);
  EXPECT_DOUBLE_EQ(notice.width(), plain.width() + 6 + 5);
  // A quiet chip has no fill at all, and its border is what sets it off from the ground.
  EXPECT_FALSE(VossaChip::fill(VossaChip::Style::quiet, e));
  EXPECT_EQ(VossaChip::border(VossaChip::Style::quiet, e), Palette::line.resolve(e));
  EXPECT_EQ(VossaChip::border(VossaChip::Style::notice, e), Palette::noticeLine.resolve(e));
}

TEST(BlockSymbolChip, SymbolSizeAndColours) {
  EXPECT_DOUBLE_EQ(BlockSymbolChip::symbolPointSize(BlockSymbolChip::row), 12.6);
  EXPECT_DOUBLE_EQ(BlockSymbolChip::symbolPointSize(BlockSymbolChip::detail), 18);
  EnvironmentValues e;
  // Without a tone the symbol and its circle take neutral palette colours. With one, the symbol
  // takes the tone at its own strength and the circle has an alpha of about 0.18.
  EXPECT_EQ(BlockSymbolChip::symbolColor(std::nullopt, e), Palette::textSecondary.resolve(e));
  EXPECT_EQ(BlockSymbolChip::circleColor(std::nullopt, e), Palette::surface2.resolve(e));
  const QColor sage = IdentityTones::color(IdentityTone::sage).resolve(e);
  EXPECT_EQ(BlockSymbolChip::symbolColor(IdentityTone::sage, e), sage);
  EXPECT_NEAR(BlockSymbolChip::circleColor(IdentityTone::sage, e).alphaF(), 0.18, 0.005);
}

TEST(Symbols, EveryNameOfTheManifestIsInTheTableAndInTheBundle) {
  const char* source = std::getenv("VOSSA_TEST_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // The manifest is read from the source tree, whose path comes from the environment, so the test
  // stops early when the variable is unset.
  QFile manifest(QString::fromLocal8Bit(source) + "/Resources/symbols.sha256");
  ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
  std::set<std::string> listed;
  // Captures what stands between "Symbols/" and ".svg". A row without such a path, such as the
  // empty one after a final newline, adds nothing.
  const QRegularExpression line(QStringLiteral("Symbols/(\\S+)\\.svg"));
  for (const QByteArray& row : manifest.readAll().split('\n')) {
    const auto m = line.match(QString::fromUtf8(row));
    if (m.hasMatch()) listed.insert(m.captured(1).toStdString());
  }
  std::set<std::string> table;
  for (std::string_view name : Symbols::names()) table.insert(std::string(name));
  // Comparing sets catches a name missing on either side and ignores order. The loop below then
  // asks for the file behind each name, which the table alone does not prove.
  EXPECT_EQ(listed, table);
  for (const auto& name : table) EXPECT_TRUE(Symbols::file(name)) << name;
}

TEST(Symbols, DrawInTheGivenColourAndUnknownNamesDrawNothing) {
  QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  EXPECT_FALSE(Symbols::paint(p, QRectF(0, 0, 48, 48), "no.such.symbol", Qt::red));
  EXPECT_FALSE(Symbols::paint(p, QRectF(0, 0, 48, 48), "../Grain", Qt::red));
  EXPECT_FALSE(Symbols::paint(p, QRectF(0, 0, 48, 48), "", Qt::red));
  // A false result is not enough: the picture must also be untouched, so it is compared whole with
  // a fresh clear one.
  EXPECT_EQ(img, [] {
    QImage empty(48, 48, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    return empty;
  }());
  EXPECT_TRUE(Symbols::paint(p, QRectF(0, 0, 48, 48), "play.fill", QColor(0, 0, 255)));
  p.end();
  int blue = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const QRgb px = img.pixel(x, y);
      // Pixels on a smoothed edge are partly clear and hold a premultiplied blend, so the exact
      // colour is asked of fully opaque ones alone.
      if (qAlpha(px) == 255) {
        EXPECT_EQ(px, qRgb(0, 0, 255));
        ++blue;
      }
    }
  EXPECT_GT(blue, 200);
}

TEST(Symbols, AnImageIsServedAgainOnlyForTheSameSymbolWeightSizeAndColour) {
  struct Ask {
    const char* what;
    std::string_view name;
    double side;
    double ratio;
    QColor color;
    FontWeight weight;
  };
  // Every row after the first differs from it in exactly one argument. If the lookup left that
  // argument out, the row would get the first image back and fail the comparison with made[0].
  const std::vector<Ask> asks{
      {"first", "clock", 20, 2, QColor(200, 0, 0), FontWeight::regular},
      {"another colour", "clock", 20, 2, QColor(0, 0, 200), FontWeight::regular},
      {"another weight", "clock", 20, 2, QColor(200, 0, 0), FontWeight::bold},
      {"another symbol", "timer", 20, 2, QColor(200, 0, 0), FontWeight::regular},
      {"another side", "clock", 20.5, 2, QColor(200, 0, 0), FontWeight::regular},
      {"another ratio", "clock", 20, 1, QColor(200, 0, 0), FontWeight::regular},
  };
  std::vector<QImage> made;
  // All six are made before any is asked for again, so the second round meets whatever the other
  // requests left behind.
  for (const Ask& a : asks) made.push_back(Symbols::image(a.name, a.side, a.ratio, a.color, a.weight));
  for (std::size_t i = 0; i < asks.size(); ++i) {
    const Ask& a = asks[i];
    const QImage again = Symbols::image(a.name, a.side, a.ratio, a.color, a.weight);
    // Two null images compare equal, so without this stop a failure to draw would pass the next
    // check.
    ASSERT_FALSE(again.isNull()) << a.what;
    EXPECT_EQ(again, made[i]) << a.what;
    // QImage equality looks at size, format and pixels but not at the ratio, which therefore needs
    // its own check.
    EXPECT_DOUBLE_EQ(again.devicePixelRatio(), made[i].devicePixelRatio()) << a.what;
    if (i > 0) {
      EXPECT_NE(again, made[0]) << a.what;
    }
    int inColour = 0;
    for (int y = 0; y < again.height(); ++y) {
      for (int x = 0; x < again.width(); ++x) {
        if (qAlpha(again.pixel(x, y)) != 255) continue;
        EXPECT_EQ(again.pixel(x, y), a.color.rgb()) << a.what;
        ++inColour;
      }
    }
    // Guards the loop above, which would pass without checking anything if the image had no opaque
    // pixel.
    EXPECT_GT(inColour, 0) << a.what;
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::design
