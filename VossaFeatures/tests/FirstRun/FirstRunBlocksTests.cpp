// The first run's building blocks: texts that grow instead of being cut, the card's hairlines, the
// two columns, the keycap row and what it says, and the browser icon or its globe; with a sheet of
// them in both appearances written to review/first-run-blocks.png for a person to look at.
#include <VossaFeatures/FirstRun/FirstRunBlocks.h>

#include <ComponentTesting.h>

#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/FakeAppCatalog.h>
#include <VossaBlocking/HotKey.h>
#include <VossaBlocking/KnownBrowser.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>
#include <VossaDesign/Typography.h>

#include <support/TempFolder.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using blocking::HotKey;
using design::testing_support::DesignTest;
using design::testing_support::host;
using design::testing_support::lay;
using design::testing_support::picture;

// Adds nothing to DesignTest: the empty subclass gives the tests below a suite name of their own
// while they keep that fixture's set-up.
class FirstRunBlocks : public DesignTest {};

// A plain row of a fixed height, nothing drawn.
QWidget* row(int height) {
  // Made without a parent, so the row belongs to nobody until the card that asked for it takes it
  // in.
  auto* widget = new QWidget;
  widget->setFixedHeight(height);
  return widget;
}

// How many separate runs of pixels unlike the card's fill lie down the card's middle, between its
// padding: the hairlines, since the rows draw nothing.
int drawnLines(FirstRunCard& card) {
  // The picture is in device pixels and the card's measures are in points, so the padding is
  // multiplied by the scale wherever the two meet below.
  const QImage image = picture(card);
  const int x = image.width() / 2;
  // Sampled halfway down the top padding, where no hairline can lie, so the fill is read from the
  // picture itself and no colour has to be known here.
  const QRgb fill = image.pixel(x, int(FirstRunCard::verticalPadding * design::testing_support::scale / 2));
  int lines = 0;
  bool inLine = false;
  for (int y = 0; y < image.height(); ++y) {
    // A tolerance of 3 keeps slight rounding in the drawn fill from counting as a line.
    const bool differs = !design::testing_support::near(image.pixel(x, y), fill, 3);
    // Pixels in the top or bottom padding never start a line, so something drawn along the card's
    // edge is not mistaken for a hairline.
    const bool inPadding = y < FirstRunCard::verticalPadding * design::testing_support::scale ||
                           y >= image.height() - FirstRunCard::verticalPadding * design::testing_support::scale;
    // A run counts at its first pixel, so a hairline several device pixels thick is still one
    // line. Because inLine is kept up to date in the padding too, a run that starts there and
    // reaches into the rows is not counted either.
    if (differs && !inLine && !inPadding) ++lines;
    inLine = differs;
  }
  return lines;
}

// One row is the edge case, with no hairline at all; three rows need two. The test checks the
// geometry the card reports and then the pixels it really draws, since either could be right
// without the other.
TEST_F(FirstRunBlocks, ACardDrawsAHairlineBetweenRowsOnly) {
  for (const int rows : {1, 3}) {
    SCOPED_TRACE(rows);
    auto window = host();
    // The card is given a function that makes its rows, not the rows themselves. The count is
    // captured by value, so the function does not depend on the loop variable staying alive.
    auto* card = new FirstRunCard(
        [rows] {
          std::vector<QWidget*> made;
          for (int i = 0; i < rows; ++i) made.push_back(row(30));
          return made;
        },
        window.get());
    lay(*card, 300, 20, 20);
    // The 4 at either end is the vertical padding, and a hairline takes a point of its own between
    // two rows: three rows make 4 + 90 + 2 + 4 = 100, and one row makes 38.
    EXPECT_EQ(card->height(), 4 + rows * 30 + (rows - 1) + 4);
    const std::vector<QRectF> lines = card->hairlines();
    ASSERT_EQ(lines.size(), std::size_t(rows - 1));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The added i makes room for the hairlines further up: with three rows they lie at 4 + 30 =
      // 34 and at 4 + 60 + 1 = 65. Both ends are inset by 16, which leaves 268 of the 300.
      EXPECT_EQ(lines[i], QRectF(16, 4 + 30 * (i + 1) + i, 300 - 32, 1));
    }
    EXPECT_EQ(drawnLines(*card), rows - 1);
  }
}

// The card's label names the group, and its rows stay separate elements inside it. A card read as
// one merged element would fail the last check, as would one whose own label turned up among the
// rows.
TEST_F(FirstRunBlocks, ACardIsOneElementHoldingItsRows) {
  auto window = host();
  auto* card = new FirstRunCard(
      [] {
        return std::vector<QWidget*>{new FirstRunNote({QStringLiteral("Follow windows")}),
                                     new FirstRunNote({QStringLiteral("Websites")})};
      },
      window.get());
  card->setAccessibleLabel(QStringLiteral("What Vossa needs"));
  lay(*card, 300);
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(card);
  ASSERT_NE(iface, nullptr);
  EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("What Vossa needs"));
  EXPECT_EQ(design::testing_support::readElements(*card), (QStringList{"Follow windows", "Websites"}));
}

// The same header is laid with a short detail and then given a long one through set(), so this
// also covers a text that changes after the first layout. Heights are compared with the font's own
// metrics, not with fixed numbers, because they depend on the fonts at hand.
TEST_F(FirstRunBlocks, LongTextsGrowTheirViewsInsteadOfBeingCut) {
  auto window = host();
  const QString shortDetail = QStringLiteral("Kurz.");
  const QString longDetail = QStringLiteral(
      "Vossa braucht ein paar Dinge von diesem Rechner. Jedes wird erklärt, bevor danach gefragt wird, und jedes "
      "lässt sich später ändern, ohne dass etwas verloren geht oder neu eingerichtet werden muss.");
  auto* header = new FirstRunHeader({QStringLiteral("Jetzt dieser Rechner."), shortDetail}, window.get());
  lay(*header, 420);
  // The height of the whole header, title included, while its detail takes a single line.
  const int oneLine = header->height();
  header->set({QStringLiteral("Jetzt dieser Rechner."), longDetail});
  lay(*header, 420);

  const double bodyLine = design::metrics(design::MacTypeRole::body, header).leading();
  const int lines = header->detail()->lineCount(header->detail()->width());
  EXPECT_GE(lines, 3);
  // The 6 is the gap between title and detail. Line heights can be fractions while a widget's
  // height is a whole number, so the text's height is rounded up; rounding down would cut the last
  // line.
  EXPECT_EQ(header->height(), header->title()->height() + 6 + std::ceil(lines * bodyLine));
  EXPECT_GT(header->height(), oneLine);
  EXPECT_EQ(header->detail()->height(), header->detail()->heightForWidth(header->detail()->width()));

  // The detail stays within its measure on a wide page.
  lay(*header, 900);
  EXPECT_LE(header->detail()->width(), FirstRunHeader::detailWidth);
  EXPECT_EQ(header->detail()->x(), 0);
}

// Role, colour and label are there as soon as the views are made, so neither view needs a window
// or a layout here.
TEST_F(FirstRunBlocks, TheTitleIsAHeadingAndTheNoteQuietText) {
  FirstRunTitle title({QStringLiteral("Before anything, one breath.")});
  FirstRunNote note({QStringLiteral("Optional")});
  const auto titleElement = design::accessibleElement(&title);
  ASSERT_TRUE(titleElement);
  EXPECT_TRUE(titleElement->traits.isHeader);
  EXPECT_EQ(titleElement->label, QStringLiteral("Before anything, one breath."));
  EXPECT_EQ(title.role(), design::MacTypeRole::hero);
  EXPECT_EQ(title.color(), design::Palette::textPrimary);
  EXPECT_EQ(note.role(), design::MacTypeRole::callout);
  EXPECT_EQ(note.color(), design::Palette::textSecondary);
}

TEST_F(FirstRunBlocks, TwoColumnsGiveThePictureItsColumnAndTheTextTheRest) {
  auto window = host();
  auto* picture = new QWidget;
  picture->setFixedSize(200, 120);
  auto* text = new FirstRunNote({QStringLiteral("Vossa reads where windows are, never what’s in them.")});
  auto* columns = new FirstRunTwoColumns(picture, text, window.get());
  columns->setGeometry(0, 0, 800, 400);
  columns->show();
  // Lets the layout place both columns before their positions are read.
  QApplication::processEvents();
  // The picture is 200 by 120, so (400 - 120) / 2 = 140 is left above it and (280 - 200) / 2 = 40
  // beside it. Positions go through mapTo because the picture need not be a direct child of the
  // columns.
  EXPECT_EQ(picture->mapTo(columns, QPoint(0, 0)).y(), 140);  // centred in the height offered
  EXPECT_EQ(picture->mapTo(columns, QPoint(0, 0)).x(), 40);   // centred in its 280
  EXPECT_EQ(text->mapTo(columns, QPoint(0, 0)).x(), 280 + 36);
  // The text gets what the picture's column and the gap leave: 800 - 280 - 36 = 484, starting at
  // 316.
  EXPECT_EQ(text->width(), 800 - 280 - 36);
  EXPECT_TRUE(design::isAccessibilityHidden(picture));
}

// The same hot key goes through both styles. The order of the caps changes with the style, not
// just their spelling: Shift comes before Command as glyphs, but after Ctrl as names.
TEST_F(FirstRunBlocks, TheKeycapRowShowsEachCapAndSpeaksTheWholeShortcut) {
  const struct {
    const char* name;
    KeyText::Style style;
    QStringList glyphs;
    QString spoken;
  } cases[] = {
      {"glyphs", KeyText::Style::glyphs, {"\u21E7", "\u2318", "S"}, "Press Shift Command S"},
      {"names", KeyText::Style::names, {"Ctrl", "Shift", "S"}, "Press Ctrl Shift S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = host();
    auto* keys = new ShortcutKeycaps({HotKey(1, 768), c.style}, window.get());
    lay(*keys, keys->sizeHint().width());
    const ShortcutKeycaps::Look look = keys->look();
    QStringList glyphs;
    for (const auto& cap : look.caps) {
      glyphs << cap.glyph;
      // These are lower bounds, because a cap grows with its text: a name such as Ctrl needs more
      // room than a single glyph.
      EXPECT_GE(cap.frame.width(), 28 + 8);
      EXPECT_GE(cap.frame.height(), 28);
      EXPECT_TRUE(QRectF(QPointF(0, 0), look.size).contains(cap.frame));
    }
    EXPECT_EQ(glyphs, c.glyphs);
    for (std::size_t i = 1; i < look.caps.size(); ++i)
      EXPECT_DOUBLE_EQ(look.caps[i].frame.left() - look.caps[i - 1].frame.right(), 6);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(keys);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), c.spoken);
    // Without children the row is read once as a whole shortcut, and its caps are not read out
    // again one by one.
    EXPECT_EQ(iface->childCount(), 0);
  }
}

// A catalogue that has an icon for every application: one image file.
class IconCatalog final : public appcore::AppCatalog {
 public:
  explicit IconCatalog(std::string file) : file_(std::move(file)) {}
  // The lookups find nothing and only icon() answers, so an icon that shows up cannot depend on
  // the browser being listed as installed.
  std::optional<appcore::InstalledApp> app(const domain::AppID&) override { return std::nullopt; }
  std::optional<appcore::AppIcon> icon(const domain::AppID&) override {
    return appcore::AppIcon{appcore::AppIcon::Kind::file, file_};
  }
  std::vector<appcore::InstalledApp> installedApps() override { return {}; }
  std::optional<appcore::InstalledApp> appAt(const std::string&) override { return std::nullopt; }

 private:
  std::string file_;
};

TEST_F(FirstRunBlocks, ABrowserShowsItsIconOrTheGlobeInTheSameFrame) {
  // Declared before the window, so it is destroyed after the icons that take their image from it.
  testsupport::TempFolder folder;
  const std::string file = folder.path() + "/icon.png";
  QImage red(64, 64, QImage::Format_ARGB32);
  red.fill(Qt::red);
  // Stops the test here if the file cannot be written; otherwise the missing icon would look like
  // a fault of the view.
  ASSERT_TRUE(red.save(QString::fromStdString(file)));
  const blocking::KnownBrowser chromium = *blocking::KnownBrowser::named("org.chromium.Chromium");

  auto window = host();
  auto* withIcon = new BrowserIcon({chromium, std::make_shared<IconCatalog>(file)}, window.get());
  auto* globe = new BrowserIcon(
      {chromium, std::make_shared<appcore::FakeAppCatalog>(std::vector<appcore::InstalledApp>{})}, window.get());
  // Nothing lays these two out, so they are given their preferred size by hand before they are
  // drawn.
  for (BrowserIcon* icon : {withIcon, globe}) {
    icon->resize(icon->sizeHint());
    icon->show();
  }
  ASSERT_TRUE(withIcon->currentLook().icon);
  EXPECT_FALSE(globe->currentLook().icon);
  EXPECT_EQ(withIcon->sizeHint(), QSize(28, 28));
  EXPECT_EQ(globe->sizeHint(), QSize(28, 28));
  EXPECT_TRUE(design::isAccessibilityHidden(withIcon));
  EXPECT_TRUE(design::isAccessibilityHidden(globe));

  const QImage icon = picture(*withIcon);
  EXPECT_TRUE(design::testing_support::near(icon.pixel(icon.width() / 2, icon.height() / 2), qRgb(255, 0, 0)));
  // The plate's corner is clear, its edge's middle is the plate.
  const QImage plate = picture(*globe);
  EXPECT_EQ(qAlpha(plate.pixel(0, 0)), 0);
  // The point is two device pixels below the top edge, halfway across, away from the rounded
  // corners and from the globe in the middle. The expected colour is premultiplied to match the
  // pixels of the picture.
  EXPECT_TRUE(design::testing_support::near(
      plate.pixel(plate.width() / 2, 2),
      design::testing_support::premultiplied(design::Palette::surface2.color(false, false, false))));
}

// ---- A sheet of the blocks for a person to look at

std::unique_ptr<QWidget> sheet(bool dark) {
  auto window = host(dark);
  // Only the width matters. The height is a starting value, and the test below measures how far
  // down the children really reach.
  window->resize(720, 100);
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(32, 28, 32, 28);
  column->setSpacing(22);
  column->addWidget(new FirstRunHeader(
      {QStringLiteral("Nice. Now, this Mac."),
       QStringLiteral("Vossa needs a few things from macOS. Each one is explained before Apple asks, and each can "
                      "be changed later.")}));
  auto* card = new FirstRunCard([] {
    std::vector<QWidget*> rows;
    for (const char* text : {"Follow windows", "Websites", "Open at login"}) {
      auto* r = new QWidget;
      auto* line = new QHBoxLayout(r);
      // With 10 above and below a 28-point icon, a row is at least 48 points high.
      line->setContentsMargins(0, 10, 0, 10);
      line->setSpacing(10);
      line->addWidget(
          new BrowserIcon({*blocking::KnownBrowser::named("org.chromium.Chromium"),
                           std::make_shared<appcore::FakeAppCatalog>(std::vector<appcore::InstalledApp>{})}));
      // The stretch gives the note the width the icon leaves, which is the width its text wraps
      // to.
      line->addWidget(new FirstRunNote({QString::fromUtf8(text)}), 1, Qt::AlignVCenter);
      rows.push_back(r);
    }
    return rows;
  });
  column->addWidget(card);
  auto* keys = new QWidget;
  auto* keyRow = new QHBoxLayout(keys);
  keyRow->setContentsMargins(0, 0, 0, 0);
  keyRow->setSpacing(24);
  keyRow->addWidget(new ShortcutKeycaps({HotKey::breatheNow(), KeyText::Style::glyphs}));
  keyRow->addWidget(new ShortcutKeycaps({HotKey::breatheNow(), KeyText::Style::names}));
  keyRow->addStretch();
  column->addWidget(keys);
  auto* picture = new QWidget;
  picture->setFixedSize(220, 120);
  design::vossaCard(picture, design::Palette::surface2, 14, design::LitEdge::resting);
  auto* text = new QWidget;
  auto* textColumn = new QVBoxLayout(text);
  textColumn->setContentsMargins(0, 0, 0, 0);
  textColumn->setSpacing(12);
  textColumn->addWidget(new FirstRunTitle({QStringLiteral("Let Vossa follow windows")}));
  textColumn->addWidget(
      new FirstRunNote({QStringLiteral("Vossa reads where windows are, never what’s in them. macOS will ask next.")}));
  auto* columns = new FirstRunTwoColumns(picture, text);
  // Higher than the 120-point picture, so that the sheet shows it centred, with 30 points above
  // and below.
  columns->setFixedHeight(180);
  column->addWidget(columns);
  // The caller measures the children at once, so the layout has to be settled before the window is
  // handed back.
  QApplication::processEvents();
  return window;
}

TEST_F(FirstRunBlocks, ASheetInBothAppearances) {
  std::vector<QImage> panels;
  for (const bool dark : {false, true}) {
    auto window = sheet(dark);
    // A note lower than its text needs at its width would be cut, so this is checked as well as
    // left to the eye.
    for (FirstRunNote* note : design::testing_support::descendants<FirstRunNote>(*window))
      EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    // The window's ground under its children, as far down as they reach.
    int bottom = 0;
    // Direct children only, because geometry() is relative to the parent and deeper widgets would
    // be measured from another origin. QRect's bottom() is the last row inside, hence the 1: a
    // child at 28 that is 40 high has its bottom at 67 and ends at 68.
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      bottom = std::max(bottom, child->geometry().bottom() + 1);
    QImage panel(720 * 2, (bottom + 28) * 2, QImage::Format_ARGB32_Premultiplied);
    panel.setDevicePixelRatio(2);
    // The render below draws the children without the window's own background, so the ground is
    // filled in first.
    panel.fill(design::Palette::bg.color(dark, false, false));
    window->render(&panel, QPoint(), QRegion(0, 0, 720, bottom + 28), QWidget::DrawChildren);
    panels.push_back(panel);
  }
  QImage out(panels[0].width(), panels[0].height() + panels[1].height(), QImage::Format_ARGB32_Premultiplied);
  out.setDevicePixelRatio(2);
  out.fill(Qt::white);
  {
    // The painter has to be finished before the image is saved, which the block's end sees to.
    QPainter painter(&out);
    painter.drawImage(QPointF(0, 0), panels[0]);
    // The painter works in points on an image with two pixels to a point, so the first panel's
    // height in pixels is halved to find where the second starts.
    painter.drawImage(QPointF(0, panels[0].height() / 2.0), panels[1]);
  }
  // The path is relative to the working directory. An existing folder counts as success, so
  // repeated runs overwrite the sheet.
  ASSERT_TRUE(QDir().mkpath(QStringLiteral("review")));
  EXPECT_TRUE(out.save(QStringLiteral("review/first-run-blocks.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
