/*
 * Lays banners, fix lines, footers, toasts and now views out in a host window at chosen widths,
 * then checks what a user meets: geometry, painted pixels, the button's action and what assistive
 * technologies read. Most tests run a table of cases through one body, so a new style or view is
 * mainly a new row. The helpers find the sentence through its accessible role and measure corner
 * roundness from a picture, which keeps the checks off the widgets' private parts. Views need a
 * `lay` call before their geometry or picture means anything.
 */
#include <VossaDesign/Notices.h>
#include <VossaDesign/NowCard.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Symbols.h>
#include <VossaDesign/Typography.h>

#include "ComponentTesting.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vossa::design;
using namespace vossa::design::testing_support;

namespace {
namespace VOSSA_FILE {

// Short enough for one line at a width of 400, which the banner heights below count on; the long
// one is there to wrap.
const QString sentence = QStringLiteral("Vossa can't see which app is in front.");
const QString longSentence = QStringLiteral(
    "Wind Down is in Ultra Hard mode until 7:00, and its apps, sites and schedule stay as they are until then.");

// The action keeps the bare pointer, so the counter must still exist whenever the button can be
// clicked.
NowAction counting(int* clicks, const QString& label = QStringLiteral("Fix")) {
  return NowAction{label, [clicks] { ++*clicks; }};
}

// The sentence of a notice: the first child that reads as static text.
QWidget* sentenceOf(QWidget& notice) {
  // Direct children only, so static text nested inside another part is not taken for the sentence.
  // Returns null when no child has that role.
  for (QWidget* child : notice.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (QAccessible::queryAccessibleInterface(child)->role() == QAccessible::StaticText) return child;
  return nullptr;
}

// Along the picture's diagonal from its top-left corner, the first pixel that is mostly covered.
int cornerDepth(const QImage& image) {
  // The walk is in device pixels. A rounder corner leaves more clear pixels on the diagonal, so
  // the index grows with the radius; the threshold of 128 settles the half-covered pixels of a
  // smooth edge, and -1 means nothing on the diagonal was covered.
  for (int i = 0; i < std::min(image.width(), image.height()); ++i)
    if (qAlpha(image.pixel(i, i)) > 128) return i;
  return -1;
}
// The same walk over the ideal outline, as the figure to hold a picture against. Each step is one
// device pixel tested at its centre and turned back into points: with a scale of 2, step 3 tests
// the point 1.75, 1.75.
int cornerDepth(const QSize& size, double radius) {
  const QPainterPath plate = CardShape(radius).path(QRectF(QPointF(0, 0), QSizeF(size)));
  for (int i = 0; i < std::min(size.width(), size.height()) * scale; ++i)
    if (plate.contains(QPointF((i + 0.5) / scale, (i + 0.5) / scale))) return i;
  return -1;
}

TEST(NoticeBanner, EachPlacementHasItsMarginsRadiusAndAlignment) {
  struct Case {
    NoticeStyle style;
    int vertical, horizontal;
    double radius;
    MacTypeRole role;
    bool firstBaseline;
  };
  const Case cases[] = {{NoticeStyle::settings, 10, 12, 14, MacTypeRole::callout, false},
                        {NoticeStyle::window, 12, 14, 16, MacTypeRole::body, true}};
  // Declared ahead of the banners, which live on the stack: they go first and leave their parent.
  // A window destroyed earlier would delete them as its children.
  auto window = host();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << int(c.style));
    const auto placement = NoticeStyles::placement(c.style);
    EXPECT_EQ(placement.verticalMargin, c.vertical);
    EXPECT_EQ(placement.horizontalMargin, c.horizontal);
    EXPECT_EQ(placement.radius, c.radius);
    EXPECT_EQ(placement.firstBaseline, c.firstBaseline);
    const TypeMetrics type = metrics(c.role, BiggerText::actualSize, 1.0);

    // Without a fix: no button, the sentence across the width inside the margins.
    NoticeBanner plain({"info.circle", sentence, std::nullopt, c.style}, window.get());
    lay(plain, 400);
    QWidget* text = sentenceOf(plain);
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(descendant<QPushButton>(plain)->isVisible());
    EXPECT_EQ(readElements(plain), QStringList{sentence});
    EXPECT_EQ(text->geometry().top(), c.vertical);
    EXPECT_EQ(plain.height(), 2 * c.vertical + int(type.lineHeight));
    // QRect::right() is the last column inside, one less than left plus width, hence the extra 1.
    // A text from 30 to 387 in a width of 400 leaves 12.
    EXPECT_EQ(plain.width() - text->geometry().right() - 1, c.horizontal);
    const double symbol = Symbols::side(type.font());
    EXPECT_NEAR(text->geometry().left(), c.horizontal + symbol + NoticeBanner::gap, 1);
    // The plate's corners have the placement's radius.
    const int depth = cornerDepth(picture(plain));
    EXPECT_NEAR(depth, cornerDepth(plain.size(), c.radius), 1);
    // Makes sure the check above can tell the placements apart: the other placement's radius, 16
    // for 14 and 14 for 16, must miss by more than the tolerance of one pixel.
    EXPECT_GT(std::abs(depth - cornerDepth(plain.size(), c.radius == 14 ? 16 : 14)), 1);

    // With a fix: the button against the trailing margin; its label on the first baseline of a
    // sentence of two lines (window), or the two centred on each other (settings).
    int clicks = 0;
    NoticeBanner fixed({"info.circle", longSentence, counting(&clicks), c.style}, window.get());
    lay(fixed, 400);
    auto* button = descendant<BorderedButton>(fixed);
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_EQ(fixed.width() - button->geometry().right() - 1, c.horizontal);
    text = sentenceOf(fixed);
    // Two lines are needed for the alignment checks to mean something: beside a single line, a
    // centred button and one on the first baseline would sit almost alike.
    EXPECT_GE(text->height(), 2 * int(type.lineHeight));
    const QFontMetricsF fm(type.font());
    // The line is taller than the font, and the spare height is split evenly above and below. With
    // a line of 18, an ascent of 12 and a descent of 3, the baseline lies 1.5 + 12 = 13.5 below
    // the top of the text.
    const double textBaseline = text->y() + (type.lineHeight - fm.ascent() - fm.descent()) / 2 + fm.ascent();
    if (c.firstBaseline) {
      EXPECT_NEAR(button->y() + button->labelBaseline(), textBaseline, 1);
    } else {
      EXPECT_NEAR(button->geometry().center().y(), text->geometry().center().y(), 1);
    }
    EXPECT_EQ(readElements(fixed), (QStringList{longSentence, QStringLiteral("Fix")}));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&fixed);
    EXPECT_EQ(element->role(), QAccessible::StaticText);
    EXPECT_EQ(element->childCount(), 2);
  }
}

TEST(Notices, FixButtonsArePushButtonsAtTheirSizeAndRunTheirFixOnceInBothControlForms) {
  struct Case {
    const char* name;
    // A factory per view, so that one body can build each of them under the window with a fresh
    // counter.
    std::function<QWidget*(QWidget*, NowAction)> make;
    BorderedButton::ControlSize size;
    int height;
    int pixelSize;
    FontWeight weight;
  };
  const Case cases[] = {
      {"banner",
       [](QWidget* parent, NowAction fix) {
         return new NoticeBanner({"info.circle", sentence, std::move(fix), NoticeStyle::window}, parent);
       },
       BorderedButton::ControlSize::regular, 24, 12, FontWeight::medium},
      {"fix line",
       [](QWidget* parent, NowAction fix) {
         return new FixLine({sentence, std::move(fix)}, parent);
       },
       BorderedButton::ControlSize::small, 20, 11, FontWeight::semibold},
      {"sidebar footer",
       [](QWidget* parent, NowAction fix) {
         return new SidebarFooter({sentence, std::move(fix)}, parent);
       },
       BorderedButton::ControlSize::small, 20, 11, FontWeight::semibold},
  };
  // Size, font and behaviour are held to the same numbers in both forms, so switching the setting
  // must not move the layout.
  for (bool native : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (native ? " native" : " drawn"));
      auto window = host();
      setVossaRendersNativeControls(window.get(), native);
      int clicks = 0;
      QWidget* view = c.make(window.get(), counting(&clicks));
      lay(*view, 360);
      auto* button = descendant<BorderedButton>(*view);
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->controlSize(), c.size);
      EXPECT_EQ(button->height(), c.height);
      EXPECT_EQ(button->font().pixelSize(), c.pixelSize);
      EXPECT_EQ(button->font().weight(), qtWeight(c.weight));
      const QRect before = button->geometry();
      button->click();
      EXPECT_EQ(clicks, 1);
      // Lets events queued by the click run first; a hide or a new layout that was only posted
      // would otherwise escape the next two checks.
      QApplication::processEvents();
      EXPECT_TRUE(button->isVisible());  // the notice neither hides nor changes
      EXPECT_EQ(button->geometry(), before);
    }
  }
}

TEST(SidebarFooter, LineIsAtMost220PointsWideAndCentred) {
  struct Case {
    int offered, x, width;
  };
  // Wider than the limit, the line is centred: (300 - 220) / 2 = 40. Narrower, it takes the whole
  // width; 220 is the edge where both rules agree.
  const Case cases[] = {{300, 40, 220}, {180, 0, 180}, {220, 0, 220}};
  auto window = host();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    int clicks = 0;
    SidebarFooter footer({QStringLiteral("Vossa needs permission."), counting(&clicks)}, window.get());
    lay(footer, c.offered);
    auto* line = descendant<FixLine>(footer);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->geometry().left(), c.x);
    EXPECT_EQ(line->width(), c.width);
    EXPECT_EQ(footer.height(), line->height());
  }
}

TEST(Toast, IsOneStaticTextElementReadAsItsSentenceAndHugsIt) {
  auto window = host();
  Toast toast({QStringLiteral("Deep Work was updated")}, window.get());
  lay(toast, toast.sizeHint().width());
  QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&toast);
  EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Deep Work was updated"));  // no check mark
  EXPECT_EQ(element->role(), QAccessible::StaticText);
  // No children: the text and the check mark must not turn up as separate stops beside the toast
  // itself.
  EXPECT_EQ(element->childCount(), 0);
  // One line of body text with 8 pt above and below; as wide as its content, not as offered.
  EXPECT_EQ(toast.height(), 8 + 18 + 8);
  EXPECT_LT(toast.sizeHint().width(), 300);
  // Maximum lets a layout make the toast narrower than its size hint but not wider.
  EXPECT_EQ(toast.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
}

TEST(Notices, ALongSentenceWrapsInEveryViewAndNoneGrowsWiderThanOffered) {
  struct Case {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
    int offered;  // the card's first row keeps its badge, chip and link whole
  };
  // Does nothing when run, since this test only measures.
  const NowAction fix{QStringLiteral("Open Settings"), [] {}};
  const Case cases[] = {
      {"window banner",
       [&](QWidget* p) {
         return new NoticeBanner({"info.circle", longSentence, fix, NoticeStyle::window}, p);
       },
       200},
      {"settings banner",
       [&](QWidget* p) {
         return new NoticeBanner({"info.circle", longSentence, fix, NoticeStyle::settings}, p);
       },
       200},
      {"fix line",
       [&](QWidget* p) {
         return new FixLine({longSentence, fix}, p);
       },
       200},
      {"sidebar footer",
       [&](QWidget* p) {
         return new SidebarFooter({longSentence, fix}, p);
       },
       200},
      {"toast", [&](QWidget* p) { return new Toast({longSentence}, p); }, 200},
      {"now card",
       [&](QWidget* p) {
         return new NowCard({NowLead::focus(0.5), longSentence, longSentence, QStringLiteral("Firm"), fix, 0.5,
                             UnlockLine::Value{longSentence, QStringLiteral("9:58")}, longSentence, true},
                            p);
       },
       300},
      {"now row",
       [&](QWidget* p) {
         return new NowRow({NowLead::quiet("moon"), longSentence, longSentence, QStringLiteral("Firm"), 0.5,
                            UnlockLine::Value{longSentence, QStringLiteral("9:58")}, longSentence, longSentence},
                           p);
       },
       200},
  };
  auto window = host();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* view = c.make(window.get());
    const int offered = c.offered;
    EXPECT_LE(view->minimumSizeHint().width(), offered);
    // Shows that the text wraps: if it were cut or elided, the narrow view would be no taller than
    // the one at 2000.
    EXPECT_GT(view->heightForWidth(offered), view->heightForWidth(2000));
    lay(*view, offered);
    // The search goes through all levels, so each part is mapped into the view's coordinates
    // before it is held against the edges. Hidden parts are passed over, as they take no room.
    for (QWidget* part : view->findChildren<QWidget*>()) {
      if (!part->isVisible()) continue;
      const QRect r(part->mapTo(view, QPoint()), part->size());
      EXPECT_GE(r.left(), 0);
      // The last column inside a width of 200 is 199, since QRect counts its right edge as part of
      // the rectangle.
      EXPECT_LE(r.right(), offered - 1);
      EXPECT_LE(r.bottom(), view->height() - 1);
    }
    // The cases share one window, so each view is removed before the next is added.
    delete view;
  }
}

TEST(Notices, CallerTextsAreShownAndReadAsTheyStand) {
  auto window = host();
  int clicks = 0;
  // Has a tag and an ampersand, so that treating it as rich text or as a mnemonic would change
  // what is shown or read.
  const QString markup = QStringLiteral("<img src=\"/etc/passwd\"> & more");
  NoticeBanner banner({"info.circle", markup, counting(&clicks, QStringLiteral("Fix & go")), NoticeStyle::settings},
                      window.get());
  lay(banner, 400);
  // The reader gets the single "&" of the caller's label, although the button's own text holds it
  // doubled.
  EXPECT_EQ(readElements(banner), (QStringList{markup, QStringLiteral("Fix & go")}));
  auto* button = descendant<BorderedButton>(banner);
  EXPECT_EQ(button->text(), QStringLiteral("Fix && go"));  // the style shows a doubled "&" as one
  EXPECT_TRUE(button->shortcut().isEmpty());               // and makes no Alt shortcut of it
}

TEST(NoticeBanner, UnknownSymbolDrawsNothingWhereTheSymbolWouldBe) {
  auto window = host();
  // The plate's colour as the window's environment resolves it, premultiplied to compare with the
  // picture's pixels.
  const QRgb plate = premultiplied(Palette::noticeFill.resolve(environment(window.get())));
  for (const char* symbol : {"exclamationmark.circle", "no.such.symbol"}) {
    SCOPED_TRACE(symbol);
    NoticeBanner banner({symbol, sentence, std::nullopt, NoticeStyle::window}, window.get());
    lay(banner, 400);
    // The same height for both names: an unknown symbol must not change the banner's size.
    EXPECT_EQ(banner.height(), 12 + 18 + 12);
    // The symbol's square: 14 pt in, centred on the sentence's first line.
    const double side = Symbols::side(metrics(MacTypeRole::body, BiggerText::actualSize, 1.0).font());
    const QImage image = picture(banner);
    int marked = 0;
    // Steps of a quarter point can land on one pixel several times, so `marked` counts samples,
    // not pixels; what matters is whether it is zero. With a side of 14 the rows run from 12 + 2 =
    // 14 up to 28.
    for (double x = 14; x < 14 + side; x += 0.25)
      for (double y = 12 + (18 - side) / 2; y < 12 + (18 + side) / 2; y += 0.25)
        marked += !near(image.pixel(int(x * scale), int(y * scale)), plate, 3);
    // Symbols::isKnown decides which result is due, so the test follows the symbol table when a
    // name is added to it.
    if (Symbols::isKnown(symbol)) {
      EXPECT_GT(marked, 0);
    } else {
      EXPECT_EQ(marked, 0);
    }
  }
}

}  // namespace VOSSA_FILE
}  // namespace
