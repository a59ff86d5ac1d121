#include <VossaDesign/CardPictures.h>
#include <VossaDesign/Interaction.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Tokens.h>

#include "ComponentTesting.h"

#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace vossa::design {
namespace {
namespace VOSSA_FILE {

using testing_support::largestDifference;

EnvironmentValues appearance(bool dark, bool contrast = false) {
  EnvironmentValues e;
  e.colorScheme = dark ? ColorScheme::dark : ColorScheme::light;
  e.vossaAccessibility.increaseContrast = contrast;
  return e;
}

QImage canvas(int w, int h) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

TEST(CardShape, BecomesCapsuleOrKeepsContinuousCornersAndStaysConcentricWhenInset) {
  const auto capsule = CardShape(16).geometry(QRectF(0, 0, 100, 20));
  EXPECT_TRUE(capsule.capsule);
  EXPECT_DOUBLE_EQ(capsule.cornerRadius, 10);
  const auto rounded = CardShape(8).geometry(QRectF(0, 0, 100, 20));
  EXPECT_FALSE(rounded.capsule);
  EXPECT_DOUBLE_EQ(rounded.cornerRadius, 8);

  const auto inset = CardShape(10).inset(4).geometry(QRectF(0, 0, 100, 60));
  EXPECT_EQ(inset.rect, QRectF(4, 4, 92, 52));
  EXPECT_DOUBLE_EQ(inset.cornerRadius, 6);
  EXPECT_DOUBLE_EQ(CardShape(10).inset(12).geometry(QRectF(0, 0, 100, 60)).cornerRadius, 0);
  // Insetting a shape more than its rectangle holds leaves an empty shape, not a reversed one.
  const auto collapsed = CardShape(10).inset(80).geometry(QRectF(0, 0, 100, 60));
  EXPECT_GE(collapsed.rect.width(), 0);
  EXPECT_GE(collapsed.rect.height(), 0);
}

TEST(CardBackground, PicksLayersByEdgeAppearanceAndContrast) {
  const auto darkResting = CardBackground::layers(LitEdge::resting, appearance(true));
  EXPECT_TRUE(darkResting.topLight && darkResting.innerRing);
  EXPECT_TRUE(darkResting.dropShadows.empty());
  EXPECT_DOUBLE_EQ(darkResting.topLight->y, 1);
  EXPECT_DOUBLE_EQ(darkResting.innerRing->spread, 1);

  const auto lightResting = CardBackground::layers(LitEdge::resting, appearance(false));
  ASSERT_EQ(lightResting.dropShadows.size(), 1u);
  EXPECT_DOUBLE_EQ(lightResting.dropShadows[0].blur, 2);
  const auto lightActive = CardBackground::layers(LitEdge::active, appearance(false));
  ASSERT_EQ(lightActive.dropShadows.size(), 1u);
  EXPECT_DOUBLE_EQ(lightActive.dropShadows[0].y, 2);

  for (bool dark : {false, true}) {
    const auto none = CardBackground::layers(LitEdge::none, appearance(dark, true));
    EXPECT_FALSE(none.topLight || none.innerRing || none.outline || !none.dropShadows.empty());
    const auto contrast = CardBackground::layers(LitEdge::resting, appearance(dark, true));
    EXPECT_FALSE(contrast.topLight || contrast.innerRing || !contrast.dropShadows.empty());
    EXPECT_TRUE(contrast.outline);
  }
  // The system's increased contrast counts as well as the record's.
  EnvironmentValues system = appearance(false);
  system.colorSchemeContrast = ColorSchemeContrast::increased;
  EXPECT_TRUE(CardBackground::layers(LitEdge::active, system).outline);
  EXPECT_DOUBLE_EQ(CardBackground::topLightDepth(30, 16), 15);
  EXPECT_DOUBLE_EQ(CardBackground::topLightDepth(80, 16), 16);
}

TEST(CardBackground, OnlyTheLightCardCastsAShadowBelowIt) {
  for (bool dark : {false, true}) {
    QImage img = canvas(120, 80);
    {
      QPainter p(&img);
      CardBackground::paint(p, QRectF(10, 10, 100, 40), QColor(Qt::white), 16, LitEdge::resting, appearance(dark));
    }
    const int below = qAlpha(img.pixel(60, 51));
    if (dark)
      EXPECT_EQ(below, 0);
    else
      EXPECT_GT(below, 0);
    EXPECT_EQ(qAlpha(img.pixel(60, 30)), 255);  // the fill itself
  }
}

// A plain gaussian blur of an image's alpha, summed at every pixel (the kernel cut off at the
// picture's edges), in the colour, as the shadow of `image` is meant to be.
QImage plainShadow(const QImage& image, double sigma, const QColor& color) {
  const int w = image.width(), h = image.height();
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
  std::vector<double> kernel;
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) sum += kernel.emplace_back(std::exp(-(i * i) / (2 * sigma * sigma)));
  for (double& k : kernel) k /= sum;
  std::vector<double> across(static_cast<std::size_t>(w * h)), both(static_cast<std::size_t>(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int i = std::max(0, x - radius); i <= std::min(w - 1, x + radius); ++i)
        across[static_cast<std::size_t>(y * w + x)] += qAlpha(image.pixel(i, y)) / 255.0 * kernel[static_cast<std::size_t>(i - x + radius)];
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int i = std::max(0, y - radius); i <= std::min(h - 1, y + radius); ++i)
        both[static_cast<std::size_t>(y * w + x)] += across[static_cast<std::size_t>(i * w + x)] * kernel[static_cast<std::size_t>(i - y + radius)];
  QImage out = canvas(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double a = std::clamp(both[static_cast<std::size_t>(y * w + x)] * color.alphaF(), 0.0, 1.0);
      out.setPixel(x, y, qRgba(int(std::lround(color.redF() * a * 255)), int(std::lround(color.greenF() * a * 255)),
                               int(std::lround(color.blueF() * a * 255)), int(std::lround(a * 255))));
    }
  return out;
}

// Shadows are worked out only near changes and in bands of rows: the result must stay the plain
// gaussian of the whole picture, over flat runs, edges, a shape cut off by the picture's edge and
// a band's seams.
TEST(DropShadows, TheShadowIsThePlainBlurOfTheWholePictureWhateverItsHeight) {
  QImage shape = canvas(70, 300);
  {
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(CardShape(12).path(QRectF(8, 10, 50, 260)), QColor(255, 255, 255, 200));
    p.fillRect(QRectF(0, 280, 70, 20), Qt::black);  // reaches the picture's edges
    p.fillRect(QRectF(20.5, 120.25, 9, 3), Qt::transparent);
  }
  for (double sigma : {2.0, 5.5}) {
    SCOPED_TRACE(sigma);
    const QColor color(40, 30, 60, 150);
    EXPECT_LE(largestDifference(DropShadows::shadowOf(shape, sigma, color), plainShadow(shape, sigma, color)), 1);
  }

  // A tall card with two offset layers at two pixels a point, drawn three times with room above
  // it left clear by 0, 25 and 30.5 points: the picture's bands then part the card at other rows
  // each time, and what a band takes from the rows beyond it must leave no seam.
  const ShadowLayer layers[] = {{false, 0, 3, 4, 0, RGBA::hex(0x262236, 0.3)},
                                {false, -2, -1, 10, 0, RGBA::hex(0xE89A5E, 0.5)}};
  const QRectF card(12, 44, 60, 400);
  const auto content = [&card](QPainter& p) {
    p.fillPath(CardShape(16).path(card), QColor(250, 245, 240, 230));
    p.fillRect(QRectF(card.left(), 200, card.width(), 0.5), Qt::red);
  };
  const auto drawn = [&](double roomAbove) {
    QImage image(200, 1000, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter p(&image);
    DropShadows::paint(p, card.adjusted(0, -roomAbove, 0, 0), layers, content);
    return image;
  };
  const QImage plain = drawn(0);
  EXPECT_GT(qAlpha(plain.pixel(80, 2 * 444 + 6)), 0);  // a shadow below the card
  for (double room : {25.0, 30.5}) EXPECT_EQ(largestDifference(drawn(room), plain), 0) << room;
}

// Rows alike in the content come out alike: worked out once, the picture stays the one made row
// by row, whatever the card's height, radius, edge and scale.
TEST(DropShadows, ACardsAlikeRowsAreWorkedOutOnceAndLookTheSame) {
  struct Card {
    const char* name;
    QRectF rect;
    double radius;
    LitEdge edge;
    double dpr;
  };
  const Card cards[] = {
      {"tall, resting, 2x", QRectF(12, 30.5, 300, 700), 16, LitEdge::resting, 2},
      {"tall, active, 1x", QRectF(10, 10, 200, 600), 22, LitEdge::active, 1},
      {"a capsule", QRectF(10, 20, 60, 800), 999, LitEdge::active, 2},
      {"too short for alike rows", QRectF(10, 20, 200, 60), 16, LitEdge::resting, 2},
  };
  const EnvironmentValues light = appearance(false);
  const QColor fill = Palette::surface1.resolve(light);
  for (const Card& c : cards) {
    SCOPED_TRACE(c.name);
    const auto drawn = [&](const std::function<void(QPainter&)>& paint) {
      QImage image(static_cast<int>(340 * c.dpr), static_cast<int>(860 * c.dpr), QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(c.dpr);
      image.fill(Qt::transparent);
      QPainter p(&image);
      paint(p);
      return image;
    };
    const QImage card = drawn([&](QPainter& p) { CardBackground::paint(p, c.rect, fill, c.radius, c.edge, light); });
    // The same colour as a gradient: a card that cannot tell its rows are alike. Qt blends a
    // gradient's pixels a level apart from a plain colour's at most.
    QLinearGradient same(0, 0, 0, 1);
    same.setColorAt(0, fill);
    same.setColorAt(1, fill);
    const QImage rowByRow =
        drawn([&](QPainter& p) { CardBackground::paint(p, c.rect, QBrush(same), c.radius, c.edge, light); });
    EXPECT_LE(largestDifference(card, rowByRow), 1);
    EXPECT_GT(qAlpha(card.pixel(static_cast<int>(c.rect.center().x() * c.dpr),
                                static_cast<int>((c.rect.bottom() + 2) * c.dpr))),
              0);  // the shadow below

    // Told of alike rows or not, the shadows' picture is the same to the level.
    const ShadowLayer layers[] = {{false, 0, 3, 6, 0, RGBA::hex(0x262236, 0.3)}};
    const auto content = [&](QPainter& p) { CardBackground::paint(p, c.rect, fill, c.radius, LitEdge::none, light); };
    const DropShadows::AlikeRows alike{c.rect.top() + 1.6 * std::min(c.radius, c.rect.width() / 2),
                                       c.rect.bottom() - 1.6 * std::min(c.radius, c.rect.width() / 2)};
    EXPECT_EQ(drawn([&](QPainter& p) { DropShadows::paint(p, c.rect, layers, content, alike); }),
              drawn([&](QPainter& p) { DropShadows::paint(p, c.rect, layers, content); }));
  }
}

// A card's kept picture is laid down only for a card that looks the same: painted after cards that
// differ in one thing each, or at another place, a card comes out as it does first thing.
TEST(CardBackground, AKeptPictureServesOnlyACardThatLooksTheSame) {
  struct Card {
    const char* name;
    QSizeF size;
    double radius;
    LitEdge edge;
    bool dark;
    const VossaColor* fill;
  };
  const Card base{"base", QSizeF(180, 320), 16, LitEdge::resting, false, &Palette::surface1};
  std::vector<Card> cards{base};
  const auto vary = [&](const char* name, auto change) {
    Card c = base;
    c.name = name;
    change(c);
    cards.push_back(c);
  };
  vary("taller", [](Card& c) { c.size.rheight() += 0.5; });
  vary("wider", [](Card& c) { c.size.rwidth() += 1; });
  vary("rounder", [](Card& c) { c.radius = 22; });
  vary("active", [](Card& c) { c.edge = LitEdge::active; });
  vary("dark", [](Card& c) { c.dark = true; });
  vary("another colour", [](Card& c) { c.fill = &Palette::surface2; });
  const auto drawn = [](const Card& c, QPointF at, double dpr) {
    QImage image(static_cast<int>(260 * dpr), static_cast<int>(420 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const EnvironmentValues e = appearance(c.dark);
    CardBackground::paint(p, QRectF(at, c.size), c.fill->resolve(e), c.radius, c.edge, e);
    return image;
  };
  // Each card drawn first thing, at three places: then drawn again after every card was drawn at
  // the first place, so that its picture, and every other card's, is kept.
  const QPointF places[] = {QPointF(30, 40), QPointF(37, 45), QPointF(30.5, 40.25)};
  for (const double dpr : {1.0, 2.0}) {
    SCOPED_TRACE(testing::Message() << dpr << "x");
    std::vector<std::vector<QImage>> first(cards.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
      for (const QPointF at : places) {
        CardBackground::forgetCachedPictures();
        first[i].push_back(drawn(cards[i], at, dpr));
      }
    }
    CardBackground::forgetCachedPictures();
    for (const Card& c : cards) drawn(c, places[0], dpr);
    for (std::size_t i = 0; i < cards.size(); ++i) {
      for (std::size_t place = 0; place < std::size(places); ++place) {
        SCOPED_TRACE(testing::Message() << cards[i].name << " at " << places[place].x() << "," << places[place].y());
        EXPECT_EQ(largestDifference(drawn(cards[i], places[place], dpr), first[i][place]), 0);
      }
    }
  }
  EXPECT_GT(CardBackground::cachedPictureBytes(), 0u);
}

TEST(CardBackground, KeptPicturesStayWithinTheirBudget) {
  CardBackground::forgetCachedPictures();
  const EnvironmentValues light = appearance(false);
  QImage image(1600, 1200, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  QPainter p(&image);
  // A window being resized: cards from 300 to 700 points wide, at two device pixels a point
  // (2.5 MB and more each, well over the budget in all).
  for (int width = 300; width <= 700; width += 25)
    CardBackground::paint(p, QRectF(20, 20, width, 500), Palette::surface1.resolve(light), 16, LitEdge::resting, light);
  EXPECT_GT(CardBackground::cachedPictureBytes(), CardBackground::pictureBudget / 2);
  EXPECT_LE(CardBackground::cachedPictureBytes(), CardBackground::pictureBudget);
  CardBackground::forgetCachedPictures();
  EXPECT_EQ(CardBackground::cachedPictureBytes(), 0u);
}

TEST(Surfaces, HairlineAndFocusRingSitWhereTheyShould) {
  QImage img = canvas(80, 60);
  {
    QPainter p(&img);
    paintFocusRing(p, QRectF(20, 20, 40, 20), CardShape(10), Qt::black);
  }
  // Left middle of the control at x = 20: the ring covers 2 to 5 points outside.
  EXPECT_EQ(qAlpha(img.pixel(19, 30)), 0);
  EXPECT_GT(qAlpha(img.pixel(16, 30)), 200);
  EXPECT_EQ(qAlpha(img.pixel(14, 30)), 0);

  QImage line = canvas(40, 40);
  {
    QPainter p(&line);
    paintHairline(p, QRectF(0, 0, 40, 40), 0, Qt::black);
  }
  EXPECT_EQ(qAlpha(line.pixel(0, 20)), 255);
  EXPECT_EQ(qAlpha(line.pixel(1, 20)), 0);
}

TEST(VossaCard, LiesUnderTheViewsChildrenAndFollowsTheViewIntoALaterParent) {
  // Made before the view has a parent (as a caller does before adding it to a layout): the card
  // is the view's own child, under the view's other children.
  QWidget parent;
  QWidget view;
  view.resize(120, 40);
  auto* content = new QWidget(&view);
  QWidget* card = vossaCard(&view, Palette::surface1, MacRadius::tile, LitEdge::resting);
  ASSERT_EQ(card->parentWidget(), &view);
  EXPECT_LT(view.children().indexOf(card), view.children().indexOf(content));

  // Put into a parent, the view takes its card along, under itself, and keeps one card.
  view.setParent(&parent);
  view.move(30, 20);
  EXPECT_EQ(card->parentWidget(), &parent);
  EXPECT_EQ(vossaCard(&view, Palette::surface1, MacRadius::tile, LitEdge::active), card);
  EXPECT_TRUE(card->geometry().contains(view.geometry()));
  EXPECT_LT(parent.children().indexOf(card), parent.children().indexOf(&view));
  EXPECT_TRUE(view.children().indexOf(card) < 0);
  view.setParent(nullptr);  // the view is the test's, not the parent's
}

TEST(FocusRingStyle, TakesThePlatformAccentOnlyForAPersonalAccent) {
  EnvironmentValues e = appearance(false);
  EXPECT_EQ(FocusRingStyle::resolve(e), Palette::focusRing.resolve(e));
  e.vossaAccessibility.usesPersonalAccent = true;
  EXPECT_EQ(FocusRingStyle::resolve(e), FocusRingStyle::platformAccent());
}

TEST(VossaBackground, ShowsGrainOnlyWhenTexturesAreShown) {
  ASSERT_FALSE(Grain::image().isNull()) << "the build writes the grain into the design bundle";
  auto distinct = [](const EnvironmentValues& e) {
    QImage img = canvas(64, 64);
    {
      QPainter p(&img);
      VossaBackground::paint(p, QRectF(0, 0, 64, 64), Palette::bg, e);
    }
    std::set<QRgb> colors;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) colors.insert(img.pixel(x, y));
    return colors.size();
  };
  for (bool dark : {false, true}) {
    EXPECT_GT(distinct(appearance(dark)), 10u);
    EnvironmentValues reduced = appearance(dark);
    reduced.vossaAccessibility.reduceTransparency = true;
    EXPECT_EQ(distinct(reduced), 1u);
    EXPECT_EQ(distinct(appearance(dark, true)), 1u);
  }
}

// A ground painted again comes from a kept picture: it must give the very pixels of its first,
// direct paint, wherever it lies, over whatever lies behind and under a clip.
TEST(VossaBackground, AGroundPaintedAgainHasThePixelsOfItsFirstPaint) {
  struct Case {
    QSize size;
    QPoint offset;
  };
  // Sizes no other test paints, so that the first paint of each is a direct one.
  const Case cases[] = {{{97, 61}, {0, 0}}, {{131, 43}, {7, 5}}, {{53, 89}, {3, 0}}};
  for (const bool dark : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << c.size.width() << "x" << c.size.height());
      const QRect clip(c.offset + QPoint(10, 8), QSize(30, 20));
      const auto paintOver = [&](const QColor& behind, bool clipped) {
        QImage image(c.size + QSize(c.offset.x(), c.offset.y()) + QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
        image.fill(behind);
        QPainter p(&image);
        if (clipped) p.setClipRect(clip);
        p.translate(c.offset);
        VossaBackground::paint(p, QRectF(QPointF(0, 0), c.size), Palette::bg, appearance(dark));
        return image;
      };
      const QRect ground(c.offset, c.size);
      const QImage first = paintOver(Qt::magenta, false);
      const QImage second = paintOver(Qt::black, false);
      EXPECT_EQ(second.copy(ground), first.copy(ground));
      const QImage third = paintOver(Qt::white, true);
      EXPECT_EQ(third.copy(clip), first.copy(clip));
      EXPECT_EQ(third.pixel(clip.topLeft() - QPoint(1, 1)), QColor(Qt::white).rgba());
    }
  }
}

TEST(RowHighlight, SelectionWinsOverPressAndPressOverHover) {
  struct Case {
    bool selected, pressed, forcesHover, hovering;
    InteractionPreview preview;
    RowLook look;
  };
  const Case cases[] = {
      {true, true, true, true, InteractionPreview::none, RowLook::selected},
      {false, true, true, true, InteractionPreview::none, RowLook::pressed},
      {false, false, false, true, InteractionPreview::none, RowLook::hover},
      {false, false, true, false, InteractionPreview::none, RowLook::hover},
      {false, false, false, false, InteractionPreview::focused, RowLook::hover},
      {false, false, false, false, InteractionPreview::pressed, RowLook::pressed},
      {true, false, false, false, InteractionPreview::pressed, RowLook::selected},
      {false, false, false, false, InteractionPreview::none, RowLook::none},
  };
  for (const Case& c : cases) {
    RowHighlightState s{c.selected, c.pressed, c.forcesHover, c.hovering, c.preview};
    EXPECT_EQ(s.look(), c.look);
  }
  EXPECT_EQ(rowFill(RowLook::selected), Palette::selectionFill);
  EXPECT_EQ(rowFill(RowLook::pressed), Palette::pressedFill);
  EXPECT_EQ(rowFill(RowLook::hover), Palette::hoverFill);
  EXPECT_FALSE(rowFill(RowLook::none));
}

TEST(RowHighlight, FadesTheHoverFillInAndOut) {
  QWidget row;
  row.resize(100, 28);
  RowHighlight* h = vossaRowHighlight(&row, 10, false, false, false);
  EXPECT_EQ(h->currentFill().alpha(), 0);
  h->setForcesHover(true);
  // The fade has begun, not jumped: the full fill arrives over 0.12 s.
  EXPECT_LT(h->currentFill().alpha(), Palette::hoverFill.resolve(&row).alpha());
  h->setSelected(true);
  EXPECT_EQ(h->currentFill(), Palette::selectionFill.resolve(&row));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::design
