/*
 * Checks the widget views at two levels: the geometry and styles computed by the static look()
 * functions, and the pixels, child widgets and accessibility elements of real views. content()
 * turns a fixture state into what a view shows, and rendered() draws a view off screen at two
 * pixels per point for at() to sample. The orb's image cache is shared by the whole process, so
 * the test that counts its renders has to run before others that draw a clear orb. The last tests
 * go through renderWidget() and save sheets in a review folder.
 */
#include <VossaWidgetsUI/WidgetContent.h>
#include <VossaWidgetsUI/WidgetFixtures.h>
#include <VossaWidgetsUI/WidgetLook.h>
#include <VossaWidgetsUI/WidgetOrb.h>
#include <VossaWidgetsUI/WidgetSize.h>
#include <VossaWidgetsUI/WidgetType.h>
#include <VossaWidgetsUI/WidgetViews.h>

#include <SharedState/WidgetSnapshot.h>

#include <DomainModel/RawValue.h>

#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/EnvironmentEntry.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Typography.h>

#include <Foundation/Calendar.h>
#include <Foundation/Locale.h>

#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <ComponentTesting.h>
#include <support/Calendars.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace VOSSA_FILE {

using namespace vossa;
using namespace vossa::widgets;
using design::testing_support::descendant;
using design::testing_support::descendants;
using design::testing_support::near;
using design::testing_support::premultiplied;
using design::testing_support::readElements;
using State = WidgetContent::State;
namespace Palette = design::Palette;

constexpr double ratio = 2;  // device pixels per point in the pictures
const QColor tint(90, 200, 255);  // the host's primary colour in the tinted pictures

const Locale enGB("en_GB");
// The fixtures and the contents built from them use this one calendar, so both agree on where a
// day starts.
const Calendar berlin = testsupport::zonedCalendar("Europe/Berlin");

WidgetContent content(State state) {
  const shared::WidgetMoment moment = WidgetFixtures::moment(state, berlin);
  // The breathe fixture is the same moment as the one for now, so without this branch the state
  // would produce the ordinary running content.
  if (state == State::breathe) return WidgetContent::breathe(moment.breathe);
  return WidgetContent(moment, enGB, berlin);
}

QImage rendered(QWidget& widget) {
  // Set before show(), so that the widget goes through showing and layout without a window
  // appearing. The tint is also in place before that.
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  design::setEnvironmentEntry(&widget, widgetPrimary, tint);
  widget.show();
  QImage image((QSizeF(widget.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  // The background starts clear and render() gets only DrawChildren, so an opaque pixel in the
  // result was painted by the widget or one of its children.
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Takes points and returns the stored pixel, which in this format is premultiplied by alpha. The
// point must lie inside the image: in a 40 point picture, 40 maps to pixel 80, one past the last.
QRgb at(const QImage& image, QPointF point) { return image.pixel((point * ratio).toPoint()); }

// Listed first: the cache is the process's, and no other test draws a clear orb before it.
TEST(WidgetOrb, ClearLookRendersEachDiameterOnceAndReusesIt) {
  // Counts are compared with this starting value, so the test depends on which diameters are still
  // uncached and not on the counter being zero.
  const int before = WidgetOrb::clearImageRenders();
  QWidget window;
  // Three orbs but two diameters, so two renders are expected. The window owns the orbs.
  for (double diameter : {40.0, 40.0, 56.0}) new WidgetOrb(diameter, WidgetLook::clear, &window);
  window.resize(60, 60);
  rendered(window);
  EXPECT_EQ(WidgetOrb::clearImageRenders(), before + 2);
  EXPECT_EQ(WidgetOrb::clearImage(40).size(), QSize(80, 80));
  EXPECT_EQ(WidgetOrb::clearImage(56).size(), QSize(112, 112));
  // QImage gives different contents different cache keys, so an unchanged key later on proves that
  // the image was kept and not drawn again.
  const qint64 first = WidgetOrb::clearImage(40).cacheKey();
  WidgetOrb later(40, WidgetLook::clear);
  rendered(later);
  EXPECT_EQ(WidgetOrb::clearImageRenders(), before + 2);
  EXPECT_EQ(WidgetOrb::clearImage(40).cacheKey(), first);
  // The orb is drawn: its centre is lit, its corner clear.
  EXPECT_GT(qAlpha(WidgetOrb::clearImage(56).pixel(56, 56)), 200);
  EXPECT_EQ(qAlpha(WidgetOrb::clearImage(56).pixel(0, 0)), 0);
  // A diameter no bitmap can hold keeps an empty image instead; one that is no number is not kept
  // (it would be equal to every key of the cache) and leaves the others alone.
  EXPECT_TRUE(WidgetOrb::clearImage(1e7).isNull());
  // Neither odd diameter may disturb the entry for 40, which is checked once more below.
  EXPECT_TRUE(WidgetOrb::clearImage(std::numeric_limits<double>::quiet_NaN()).isNull());
  EXPECT_EQ(WidgetOrb::clearImage(40).cacheKey(), first);
}

TEST(WidgetOrb, MonoFollowsTheTintAndThePoolSpillsFromTheCorner) {
  const WidgetOrb::MonoGradient g = WidgetOrb::monoGradient(40);
  // The centre sits slightly above the middle of the orb: 19.2 is 0.48 of the diameter, where the
  // middle would be 20.
  EXPECT_EQ(g.centre, QPointF(20, 19.2));
  EXPECT_NEAR(g.radius, 0.72 * 40, 0.1);

  // Mono has no colour of its own: every pixel is the tint at some opacity.
  WidgetOrb mono(40, WidgetLook::mono);
  const QImage image = rendered(mono);
  int lit = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = QColor::fromRgba(image.pixel(x, y));
      if (c.alpha() < 64) continue;  // fainter pixels round too coarsely to compare
      ++lit;
      // Dividing by alpha undoes the premultiplication. Red 90 at alpha 128 is stored as 45, and
      // 45 * 255 / 128 is about 89.6, well within the tolerance of 6.
      EXPECT_NEAR(c.red() * 255.0 / c.alpha(), tint.red(), 6);
      EXPECT_NEAR(c.blue() * 255.0 / c.alpha(), tint.blue(), 6);
    }
  // Guards the loop above, which would pass without a single comparison if the orb were blank or
  // very faint. The image has 6400 pixels.
  EXPECT_GT(lit, 800);

  // The pool's square from the orb's frame: -30 to 74 for 104, -30 to 90 for 120; its centre 2
  // points right of and below the orb's.
  EXPECT_EQ(WidgetOrbWithPool::poolRect(104), QRectF(-30, -30, 104, 104));
  EXPECT_EQ(WidgetOrbWithPool::poolRect(120).bottomRight(), QPointF(90, 90));
  EXPECT_EQ(WidgetOrbWithPool::poolRect(104).center() - QPointF(20, 20), QPointF(2, 2));
  QWidget parent;
  parent.resize(170, 170);
  auto* withPool = new WidgetOrbWithPool(40, 104, WidgetLook::dusk, &parent);
  // place() takes the top left of the orb, not of the pool. The widget itself covers the pool's
  // square, so it starts at 16 - 30 = -14 and reaches outside the parent, while frame() still
  // reports the orb.
  withPool->place(QPointF(16, 16));
  EXPECT_EQ(withPool->frame(), QRectF(16, 16, 40, 40));
  EXPECT_EQ(withPool->geometry(), QRect(-14, -14, 104, 104));
  EXPECT_TRUE(design::isAccessibilityHidden(withPool));

  // Clear has no pool colour of its own and shares the one of dusk; mono takes the tint at about a
  // tenth of full opacity.
  EXPECT_EQ(WidgetOrbWithPool::poolColor(WidgetLook::clear, tint), design::toQColor(Palette::orbPool.pair.dusk));
  EXPECT_EQ(WidgetOrbWithPool::poolColor(WidgetLook::dawn, tint), design::toQColor(Palette::orbPool.pair.dawn));
  EXPECT_NEAR(WidgetOrbWithPool::poolColor(WidgetLook::mono, tint).alphaF(), 0.1, 0.01);
}

TEST(WidgetStyle, LineHeightsAndTrackingByLanguage) {
  const design::LanguageFaces english{false, false};
  // The second flag is false in both languages, so the differences below come from the language
  // alone and not from a registered face.
  const design::LanguageFaces japanese{true, false};
  // The kicker is 11 points in size, so this tracking is 0.12 of the size. Japanese text gets
  // none.
  EXPECT_DOUBLE_EQ(widgetStyle(WidgetType::kicker, english).tracking, 1.32);
  EXPECT_NEAR(widgetStyle(WidgetType::kicker, english).font.letterSpacing(), 1.32, 1.0 / 64);  // Qt keeps 1/64 points
  EXPECT_EQ(widgetStyle(WidgetType::detail, english).tracking, 0);
  EXPECT_EQ(widgetStyle(WidgetType::kicker, japanese).tracking, 0);
  struct Case {
    WidgetType role;
    double english, japanese;
  };
  // Japanese raises the line height of the text roles, for example from 13 to 15 for the kicker,
  // while the number roles keep theirs.
  for (const Case& c : {Case{WidgetType::kicker, 13, 15}, Case{WidgetType::smallTitle, 19, 21},
                        Case{WidgetType::mediumTitle, 22, 25}, Case{WidgetType::numberMedium, 24, 24},
                        Case{WidgetType::numberLarge, 28, 28}, Case{WidgetType::buttonLarge, 16, 18}}) {
    EXPECT_EQ(widgetStyle(c.role, english).lineHeight, c.english);
    EXPECT_EQ(widgetStyle(c.role, japanese).lineHeight, c.japanese);
  }
}

TEST(WidgetPieces, RingAndBarClampWhatIsLeft) {
  // The circle is inset by 2 points on each side, which leaves a radius of 18, and a quarter of
  // 360 degrees is a sweep of 90.
  const WidgetRing::Look quarter = WidgetRing::look(0.25, QSizeF(40, 40));
  EXPECT_EQ(quarter.circle, QRectF(2, 2, 36, 36));
  EXPECT_EQ(quarter.sweep, 90);
  EXPECT_EQ(WidgetRing::look(1.3, QSizeF(40, 40)).sweep, 360);
  EXPECT_EQ(WidgetRing::look(-0.5, QSizeF(40, 40)).sweep, 0);
  // NaN compares false with both limits, so a plain clamp would let it through; it has to come out
  // as an empty ring.
  EXPECT_EQ(WidgetRing::look(std::nan(""), QSizeF(40, 40)).sweep, 0);
  EXPECT_EQ(WidgetProgressBar::look(0.5, 200).fill, QRectF(0, 0, 100, 4));
  EXPECT_EQ(WidgetProgressBar::look(1.7, 200).fill.width(), 200);
  EXPECT_EQ(WidgetProgressBar::look(-0.2, 200).fill.width(), 0);

  // The quarter arc runs from twelve o'clock to three: the upper right is filled, the rest track.
  WidgetRing ring(0.25, WidgetLook::dusk);
  ring.resize(40, 40);
  const QImage image = rendered(ring);
  // Angles run clockwise from the top, and y grows downwards, hence the minus before the cosine.
  // For example, 90 degrees gives (38, 20), the rightmost point of the circle's line.
  const auto onCircle = [](double degreesFromTwelve) {
    const double a = degreesFromTwelve * std::numbers::pi / 180;
    return QPointF(20 + 18 * std::sin(a), 20 - 18 * std::cos(a));
  };
  // at() returns premultiplied pixels, so the palette colours are converted the same way before
  // they are compared.
  const QRgb fill = premultiplied(design::toQColor(Palette::ringProgress.pair.dusk));
  const QRgb trackColour = premultiplied(design::toQColor(Palette::ringTrack.pair.dusk));
  // The probes stay at least 20 degrees from the ends of the arc at 0 and 90, where fill and track
  // meet and blended pixels would match neither colour.
  for (double angle : {20.0, 45.0, 70.0}) EXPECT_TRUE(near(at(image, onCircle(angle)), fill, 6)) << angle;
  for (double angle : {135.0, 225.0, 315.0}) EXPECT_TRUE(near(at(image, onCircle(angle)), trackColour, 6)) << angle;
}

TEST(WidgetPieces, WeekBarsAndToday) {
  // The fractions cover the lowest, middle and highest bar. A full bar is 44 points and half is
  // 22, while zero still gets a stub of 4 so that the day remains visible. The last bar is marked
  // as today.
  const std::vector<WidgetContent::Bar> bars{{"M", 0, false}, {"T", 0.5, false}, {"W", 1, true}};
  for (WidgetLook look : domain::allCases<WidgetLook>()) {
    SCOPED_TRACE(domain::rawValue(look));
    const WidgetWeek::Look week = WidgetWeek::look(bars, look, 200);
    ASSERT_EQ(week.columns.size(), 3u);
    EXPECT_EQ(week.columns[0].bar.height(), 4);
    EXPECT_EQ(week.columns[1].bar.height(), 22);
    EXPECT_EQ(week.columns[2].bar.height(), 44);
    for (const WidgetWeek::Column& column : week.columns) {
      // Labels stand on the bottom edge of the chart, and each bar ends 4 points above its label,
      // so the bars share a baseline.
      EXPECT_EQ(column.label.rect().bottom(), WidgetWeek::chartHeight);
      EXPECT_EQ(column.bar.bottom(), column.label.origin.y() - 4);
      // Of the 200 points, 16 go to spacing, and the three columns share the remaining 184
      // equally, about 61.3 each.
      EXPECT_DOUBLE_EQ(column.bar.width(), (200 - 16) / 3.0);
    }
    EXPECT_EQ(week.columns[2].label.style.font.weight(), QFont::Bold);
    EXPECT_NE(week.columns[1].label.style.font.weight(), QFont::Bold);
    EXPECT_EQ(week.columns[1].fill, WidgetLooks::weekBarStyle(look));
    const WidgetShapeStyle today = week.columns[2].fill;
    if (WidgetLooks::isSystemTinted(look)) {
      // A tinted look cannot use the accent colour for today, so the style names no colour and
      // today stands out by its higher opacity.
      EXPECT_EQ(today, (WidgetShapeStyle{std::nullopt, 0.92}));
    } else {
      EXPECT_EQ(today, (WidgetShapeStyle{Palette::accentText, 1}));
    }
  }
}

TEST(WidgetPieces, HeaderToneAndSymbol) {
  WidgetContent c = content(State::now);
  // This tone resolves to lavender, whereas sage below resolves to its own colour.
  c.tone = "coral";
  const WidgetHeader::Look dusk = WidgetHeader::look(c, WidgetLook::dusk, WidgetType::mediumTitle, 200);
  EXPECT_EQ(dusk.symbolColor, (WidgetShapeStyle{Palette::identity(design::IdentityTone::lavender), 1}));
  EXPECT_EQ(dusk.circleFill, (WidgetShapeStyle{Palette::identity(design::IdentityTone::lavender), 0.18}));
  c.tone = "sage";
  EXPECT_EQ(WidgetHeader::look(c, WidgetLook::dawn, WidgetType::mediumTitle, 200).symbolColor,
            (WidgetShapeStyle{Palette::identity(design::IdentityTone::sage), 1}));
  // Under clear the tone no longer matters: the style names no colour but keeps the opacity of
  // 0.18.
  EXPECT_EQ(WidgetHeader::look(c, WidgetLook::clear, WidgetType::mediumTitle, 200).circleFill,
            (WidgetShapeStyle{std::nullopt, 0.18}));

  // A symbol outside the table leaves the circle plain: only its fill inside the glyph's square.
  c.symbol = "no.such.symbol";
  WidgetHeader header(c, WidgetLook::dusk, WidgetType::mediumTitle, 200);
  // The widget needs its hinted size before it is drawn, so that the geometry from look(),
  // computed for the same width of 200, matches the picture.
  header.resize(header.sizeHint());
  const QImage image = rendered(header);
  const WidgetHeader::Look look = WidgetHeader::look(c, WidgetLook::dusk, WidgetType::mediumTitle, 200);
  // The centre pixel serves as the reference. It must not be transparent, or the comparison of the
  // nine points around it would also pass on an empty picture.
  const QRgb plain = at(image, look.glyph.center());
  EXPECT_NE(qAlpha(plain), 0);
  for (double dx : {-3.0, 0.0, 3.0})
    for (double dy : {-3.0, 0.0, 3.0}) EXPECT_TRUE(near(at(image, look.glyph.center() + QPointF(dx, dy)), plain, 1));
}

TEST(WidgetLayouts, SmallFigureAndTexts) {
  // look() works out the layout from content, look and size alone, so these checks need no widget.
  const SmallWidget::Look now = SmallWidget::look(content(State::now), WidgetLook::dusk, QSizeF(170, 170));
  EXPECT_FALSE(now.ring);
  EXPECT_EQ(now.figure, QRectF(16, 16, 40, 40));
  EXPECT_EQ(now.pool, 104);
  ASSERT_EQ(now.texts.size(), 3u);  // the kicker, upper-cased, then the title and the detail
  EXPECT_EQ(now.texts[0].lines.join(' '), QString::fromStdString(*content(State::now).kicker).toUpper());
  // The texts hang from the bottom margin: the last one ends at 154, and those above it are
  // stacked upwards.
  EXPECT_EQ(now.texts.back().rect().bottom(), 170 - 16);
  EXPECT_EQ(now.texts[1].origin.y(), now.texts[0].rect().bottom() + 1);

  const SmallWidget::Look breathe = SmallWidget::look(content(State::breathe), WidgetLook::dusk, QSizeF(170, 170));
  // The orb for breathe is larger, 56 instead of 40, and its pool grows with it from 104 to 120,
  // while the top left corner stays at the margin.
  EXPECT_EQ(breathe.figure, QRectF(16, 16, 56, 56));
  EXPECT_EQ(breathe.pool, 120);
  EXPECT_EQ(breathe.texts.size(), 2u);  // no kicker, and no line kept for one

  WidgetContent focus = content(State::focus);
  // Both conditions are needed for a ring. Clearing the progress below leaves showsRing set, and
  // the ring must disappear all the same.
  ASSERT_TRUE(focus.showsRing && focus.progress);
  EXPECT_TRUE(SmallWidget::look(focus, WidgetLook::mono, QSizeF(170, 170)).ring);
  focus.progress.reset();
  EXPECT_FALSE(SmallWidget::look(focus, WidgetLook::mono, QSizeF(170, 170)).ring);

  // A long title and detail keep one line each, cut.
  WidgetContent longer = content(State::now);
  // A single word of 2000 letters offers no place to break, so it can stay on one line only by
  // being cut.
  longer.smallTitle = std::string(2000, 'W');
  longer.smallDetail = "a detail far too long to stand on one line of the small widget at all";
  const SmallWidget::Look cut = SmallWidget::look(longer, WidgetLook::dawn, QSizeF(170, 170));
  EXPECT_EQ(cut.texts[1].lines.size(), 1);
  EXPECT_EQ(cut.texts[2].lines.size(), 1);
  // The character is the ellipsis, which marks that the detail was shortened.
  EXPECT_TRUE(cut.texts[2].lines[0].endsWith(QChar(0x2026)));

  // One element, read as the sentence.
  SmallWidget widget(content(State::now), WidgetLook::dusk);
  // The widget is one element whose children are ignored, so its texts are not read a second time
  // one by one.
  const auto element = design::accessibleElement(&widget);
  ASSERT_TRUE(element);
  EXPECT_EQ(element->label, QString::fromStdString(content(State::now).sentence));
  EXPECT_EQ(element->children, design::AccessibleElement::Children::ignore);
}

// A host function that wraps the label in a plain widget and counts its calls.
struct CountingButton {
  int calls = 0;
  BreatheButton function() {
    // The lambda keeps a pointer to this object, so the CountingButton has to outlive any view
    // that may still call it.
    return [this](QWidget* label) {
      ++calls;
      // The wrapper is created without a parent and handed to the caller, which has to adopt it;
      // the medium test checks that it did. The label in turn becomes the wrapper's child and is
      // deleted with it.
      auto* wrapper = new QWidget;
      wrapper->setObjectName("wrapper");
      label->setParent(wrapper);
      wrapper->resize(label->sizeHint());
      return wrapper;
    };
  }
};

TEST(WidgetLayouts, MediumShowsTheBarOrTheBreatheControl) {
  for (State state : domain::allCases<State>()) {
    SCOPED_TRACE(domain::rawValue(state));
    const WidgetContent c = content(state);
    CountingButton button;
    MediumWidget medium(c, WidgetLook::dawn, button.function());
    // The bar and the breathe control take the same place, so the presence of progress decides
    // which one exists. Among the fixtures only now and focus have progress.
    const bool breathe = !c.progress.has_value();
    EXPECT_EQ(state == State::now || state == State::focus, !breathe);
    EXPECT_EQ(button.calls, breathe ? 1 : 0);
    EXPECT_EQ(descendants<WidgetBreatheLabel>(medium).size(), breathe ? 1 : 0);
    EXPECT_EQ(descendants<WidgetProgressBar>(medium).size(), breathe ? 0 : 1);
    if (breathe) {
      // What the function returned stands where the label would, at the foot of the left column.
      auto* wrapper = medium.findChild<QWidget*>("wrapper");
      ASSERT_NE(wrapper, nullptr);
      EXPECT_EQ(wrapper->parentWidget(), &medium);
      // QRect::bottom() is the last row inside the rectangle, so one is added to compare it with
      // the margin's edge at 154.
      EXPECT_EQ(wrapper->geometry().bottom() + 1, 170 - 16);
      EXPECT_EQ(wrapper->x(), 18);
    }
    const MediumWidget::Look look = MediumWidget::look(c, WidgetLook::dawn, QSizeF(364, 170));
    // The left margin of 18, a left column of 207 and a gap of 14 put the line at x = 239. Its
    // height of 138 is what remains of 170 between margins of 16.
    EXPECT_EQ(look.hairline, QRectF(18 + 207 + 14, 16, 1, 138));
    if (state == State::breathe) continue;  // the breathe content has no numbers
    ASSERT_EQ(look.numbers.size(), 3u);
    EXPECT_EQ(look.numbers[0].left(), look.hairline.right() + 14);
    // The numbers start at 240 + 14 = 254, and a width of 92 takes them to 346, which leaves the
    // same margin of 18 on the right.
    EXPECT_EQ(look.numbers[0].width(), 92);
    EXPECT_EQ(look.numbers[1].top(), look.numbers[0].bottom() + 6);
    EXPECT_DOUBLE_EQ(look.numbers[0].top() - 16, 170 - 16 - look.numbers[2].bottom());  // centred
  }

  // Assistive technologies read the header's sentence and the breathe button; nothing else.
  const auto window = design::testing_support::host(true);
  // No host function is passed, so the widget's own breathe label is the one that gets read. The
  // window owns the widget.
  auto* shown = new MediumWidget(content(State::next), WidgetLook::dusk, {}, window.get());
  MediumWidget& medium = *shown;
  shown->show();
  EXPECT_EQ(readElements(medium), (QStringList{QString::fromStdString(content(State::next).sentence), "Breathe now"}));
  auto* label = descendant<WidgetBreatheLabel>(medium);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(design::accessibleElement(label)->role, QAccessible::Button);
}

TEST(WidgetLayouts, LargeWithoutProgressKeepsNumbersWeekAndBreathe) {
  const WidgetContent next = content(State::next);
  ASSERT_FALSE(next.progress);
  CountingButton button;
  LargeWidget large(next, WidgetLook::dusk, button.function());
  // Building the view is enough to call the host function, and it is called once.
  EXPECT_EQ(button.calls, 1);
  EXPECT_TRUE(descendants<WidgetProgressBar>(large).isEmpty());
  EXPECT_EQ(descendants<WidgetNumberCell>(large).size(), 3);
  EXPECT_NE(descendant<WidgetWeek>(large), nullptr);
  // The label is still found although the host function moved it into the wrapper, because the
  // search covers all descendants.
  auto* label = descendant<WidgetBreatheLabel>(large);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(design::accessibleElement(label)->label, "Breathe now · 1 min");

  const LargeWidget::Look without = LargeWidget::look(next, WidgetLook::dusk, QSizeF(364, 382));
  EXPECT_FALSE(without.bar);
  // Without a bar the hairline follows the header directly, so no empty space is kept where the
  // bar would be.
  EXPECT_EQ(without.hairline.top(), without.header.bottom() + 14);
  EXPECT_EQ(without.numbers[0].top(), without.hairline.top() + 12);
  EXPECT_NEAR(without.numbers[1].left() - without.numbers[0].right(), 10, 1e-9);
  EXPECT_EQ(without.week.height(), 60);
  EXPECT_EQ(without.week.top(), without.weekTitle.rect().bottom() + 6);
  EXPECT_EQ(without.breathe.top(), without.week.bottom() + 14);
  EXPECT_EQ(without.breathe.height(), 32);
  // The stack is laid out from the top, so this is the check that it still ends above the bottom
  // margin at 366.
  EXPECT_LE(without.breathe.bottom(), 382 - 16);

  const WidgetContent now = content(State::now);
  const LargeWidget::Look with = LargeWidget::look(now, WidgetLook::dusk, QSizeF(364, 382));
  ASSERT_TRUE(with.bar);
  // The bar spans the width between the side margins: 364 - 2 * 18 = 328.
  EXPECT_EQ(*with.bar, QRectF(18, with.header.bottom() + 8, 328, 4));
}

TEST(WidgetLayouts, BreatheLabelSizes) {
  const WidgetBreatheLabel::Look small = WidgetBreatheLabel::look("Breathe now", false, WidgetLook::dusk);
  EXPECT_EQ(small.size.height(), 28);
  // The orb is centred vertically: 5 + 18 + 5 = 28. The larger label has 6 + 20 + 6 = 32.
  EXPECT_EQ(small.orb, QRectF(6, 5, 18, 18));
  EXPECT_EQ(small.text.origin.x(), 6 + 18 + 7);
  // The width adds up from the left: inset, orb, gap, text and right inset. It follows the
  // measured text, so no fixed total is expected.
  EXPECT_EQ(small.size.width(), 6 + 18 + 7 + small.text.width + 12);
  const WidgetBreatheLabel::Look large = WidgetBreatheLabel::look("Breathe now", true, WidgetLook::mono);
  EXPECT_EQ(large.size.height(), 32);
  EXPECT_EQ(large.orb, QRectF(7, 6, 20, 20));
  EXPECT_EQ(large.size.width(), 7 + 20 + 8 + large.text.width + 14);
  EXPECT_EQ(large.fill, (WidgetShapeStyle{std::nullopt, 0.24}));
  // Too little room: the text is cut to fit.
  const WidgetBreatheLabel::Look narrow = WidgetBreatheLabel::look(std::string(300, 'x'), false, WidgetLook::dusk, 120);
  // The limit applies to the whole label. Orb, gaps and insets take 43 points, so 77 remain for
  // the text.
  EXPECT_EQ(narrow.size.width(), 120);
  EXPECT_EQ(narrow.text.lines.size(), 1);
}

// Every fixture state in the three sizes and four looks at two pixels per point, one sheet per look
// saved for review; the tinted looks leave the corner clear, dusk and dawn fill it.
TEST(WidgetRender, EveryStateSizeAndLook) {
  QDir().mkpath("review");
  for (WidgetLook look : domain::allCases<WidgetLook>()) {
    SCOPED_TRACE(domain::rawValue(look));
    const auto states = domain::allCases<State>();
    constexpr int gap = 12;
    // Each state takes a row of 382 + 12 = 394 points, and one more gap closes the sheet. The
    // factor of 2 must match the ratio set on the next line, or the points used for drawing would
    // not fit the pixels.
    QImage sheet(QSize(170 + 364 + 364 + 4 * gap, static_cast<int>(states.size()) * (382 + gap) + gap) * 2,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(ratio);
    // The tinted looks leave their backgrounds transparent, so this colour shows through them on
    // the sheet.
    sheet.fill(WidgetLooks::isSystemTinted(look) ? QColor(40, 44, 52) : QColor(128, 128, 128));
    QPainter onSheet(&sheet);
    int row = 0;
    for (State state : states) {
      int x = gap;
      for (WidgetSize size : domain::allCases<WidgetSize>()) {
        const QImage image = renderWidget(content(state), size, look, tint, ratio);
        const QSizeF points = WidgetSizes::points(size);
        // Fatal, because the corner below is addressed through the image's own size, and the
        // sheet's layout relies on the size being right.
        ASSERT_EQ(image.size(), (points * ratio).toSize());
        const int corner = qAlpha(image.pixel(image.width() - 1, image.height() - 1));
        EXPECT_EQ(corner, WidgetLooks::isSystemTinted(look) ? 0 : 255)
            << domain::rawValue(state) << " " << domain::rawValue(size);
        onSheet.drawImage(QPointF(x, gap + row * (382 + gap)), image);
        x += static_cast<int>(points.width()) + gap;
      }
      ++row;
    }
    onSheet.end();
    // The raw value of the look goes into the file name, so the sheets of different looks do not
    // overwrite each other.
    EXPECT_TRUE(sheet.save(QString("review/widgets-%1.png").arg(QString::fromStdString(std::string(domain::rawValue(look))))));
  }
}

TEST(WidgetRender, BadInputStaysSmall) {
  const WidgetContent c = content(State::now);
  // The last argument limits the size in pixels, and a limit of zero gives a null image.
  EXPECT_TRUE(renderWidget(c, WidgetSize::small, WidgetLook::dusk, tint, 2, QSize(0, 0)).isNull());
  // A generous limit does not enlarge the picture: it stays at 364 * 2 by 382 * 2. A smaller
  // limit, as in the next check, sets the size exactly, even when its proportions differ from the
  // widget's.
  EXPECT_EQ(renderWidget(c, WidgetSize::large, WidgetLook::dusk, tint, 2, QSize(10000, 10000)).size(),
            QSize(728, 764));
  EXPECT_EQ(renderWidget(c, WidgetSize::small, WidgetLook::dusk, tint, 2, QSize(100, 40)).size(), QSize(100, 40));
  struct Ratio {
    double given;
    int pixels;
  };
  // Zero, negative, NaN and infinite ratios count as 1, which gives 170 pixels for the small
  // widget. A finite ratio that is too large is capped: 20 becomes 4, and 170 * 4 = 680.
  for (const Ratio& r : {Ratio{0, 170}, Ratio{std::nan(""), 170}, Ratio{20, 680}, Ratio{-3, 170},
                         Ratio{std::numeric_limits<double>::infinity(), 170}}) {
    EXPECT_EQ(renderWidget(c, WidgetSize::small, WidgetLook::mono, tint, r.given).width(), r.pixels) << r.given;
  }
  WidgetContent longer = c;
  // Very long texts must be cut within the layout; the size of the picture depends only on the
  // widget size and the ratio.
  longer.title = std::string(2000, 'x');
  longer.kicker = std::string(2000, 'k');
  for (WidgetSize size : domain::allCases<WidgetSize>()) {
    EXPECT_EQ(renderWidget(longer, size, WidgetLook::dawn, tint, 2).size(), (WidgetSizes::points(size) * 2).toSize());
  }
}

}  // namespace VOSSA_FILE
}  // namespace
