// The first run's pictures and their miniature parts: the parts' geometry (the arrow's path, the
// window's lines and overlay at any size, the icon's proportions, the switch's knob), the pictures
// in both appearances with their icons always dark, the fixed frame of the access picture, and
// what assistive technologies read of them. The pictures and the breath pages are written to
// review/ for a person to look at.
#include <VossaFeatures/FirstRun/FirstRunBreathSteps.h>
#include <VossaFeatures/FirstRun/FirstRunIllustrations.h>
#include <VossaFeatures/FirstRun/FirstRunModel.h>

#include <support/BreathKit.h>

#include <ComponentTesting.h>

#include <VossaAppCore/AppModel.h>
#include <VossaCopy/Copy.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Surfaces.h>

#include <QApplication>
#include <QImage>
#include <QPainterPath>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

namespace ts = design::testing_support;

// Width and height scale on their own, so a point keeps its share of each side: the start's x is 8
// of 120 here and 4 of 60 in the moved rectangle below, while its y is 6 in both because both are
// 30 high.
TEST(CurvedArrow, StretchesItsGridSeparatelyInWidthAndHeight) {
  const QPainterPath path = CurvedArrow{}.path(QRectF(0, 0, 120, 30));
  using E = QPainterPath::ElementType;
  struct Expected {
    E type;
    QPointF point;
  };
  // A cubic curve takes up three elements: its first control point, its second, and its end. The
  // two strokes of the arrowhead each start again from the tip at (76, 24).
  const std::vector<Expected> expected{
      {E::MoveToElement, {8, 6}},  {E::CurveToElement, {36, 6}}, {E::CurveToDataElement, {60, 12}},
      {E::CurveToDataElement, {76, 24}}, {E::MoveToElement, {76, 24}}, {E::LineToElement, {74, 16}},
      {E::MoveToElement, {76, 24}}, {E::LineToElement, {60, 22}},
  };
  // Stops the test on a different count, since the loop uses the path's count to index the
  // expected points.
  ASSERT_EQ(path.elementCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < path.elementCount(); ++i) {
    EXPECT_EQ(path.elementAt(i).type, expected[i].type) << i;
    EXPECT_EQ(QPointF(path.elementAt(i)), expected[i].point) << i;
  }
  // Moved with its rectangle.
  EXPECT_EQ(CurvedArrow{}.path(QRectF(212, 196, 60, 30)).elementAt(0), QPointF(216, 202));
}

// The overlay starts 22 below the top and takes the rest, 80 - 22 = 58. In a window 10 high that
// would be -12, so it is held at 0, and the line widths are held the same way.
TEST(MiniWindow, SizesItsLinesAndOverlayFromItsSizeAndNeverGoesNegative) {
  const MiniWindow::Look window = MiniWindow::look(QRectF(0, 0, 124, 80));
  EXPECT_EQ(window.lines[0].width(), 70);
  EXPECT_EQ(window.lines[1].width(), 86);
  EXPECT_EQ(window.lines[2].width(), 54);
  EXPECT_EQ(window.lines[0].topLeft(), QPointF(12, 35));
  EXPECT_EQ(window.overlay, QRectF(0, 22, 124, 58));

  const MiniWindow::Look tiny = MiniWindow::look(QRectF(0, 0, 20, 10));
  for (const QRectF& r : {tiny.frame, tiny.hairline, tiny.overlay, tiny.lines[0], tiny.lines[1], tiny.lines[2]}) {
    EXPECT_GE(r.width(), 0);
    EXPECT_GE(r.height(), 0);
  }
  EXPECT_EQ(tiny.overlay.height(), 0);
  EXPECT_EQ(tiny.lines[1].width(), 0);

  // Drawn at that size, the overlay is laid where the look puts it.
  auto window20 = ts::host();
  auto* small = new MiniWindow(QSizeF(20, 10), [] { return new QWidget; }, window20.get());
  EXPECT_EQ(small->size(), QSize(20, 10));
  EXPECT_EQ(small->overlay()->height(), 0);
  EXPECT_FALSE(ts::picture(*small).isNull());
}

// The corner is a quarter of the side and the orb 0.62 of it: a side of 26 gives 6.5 and 16.12. A
// negative side gives 0 for both. The orb is compared with a tolerance because 0.62 has no exact
// binary form.
TEST(MiniAppIcon, TakesItsCornerAndOrbFromItsSide) {
  struct Case {
    double side, radius, orb;
  };
  for (const Case& c : {Case{26, 6.5, 16.12}, Case{18, 4.5, 11.16}, Case{-4, 0, 0}}) {
    const MiniAppIcon::Look look = MiniAppIcon::look(c.side);
    EXPECT_DOUBLE_EQ(look.cornerRadius, c.radius) << c.side;
    EXPECT_NEAR(look.orbSize, c.orb, 1e-9) << c.side;
  }
}

// The knob is 11 wide. Switched on it runs from 13 to 24, which puts the track's right end at 26;
// switched off it starts at 2.
TEST(MiniSwitch, PutsTheKnobTwoPointsFromTheEndItIsAt) {
  const MiniSwitch::Look on = MiniSwitch::look(true);
  const MiniSwitch::Look off = MiniSwitch::look(false);
  EXPECT_EQ(on.knob, QRectF(13, 2, 11, 11));
  EXPECT_EQ(on.track.right() - on.knob.right(), 2);
  EXPECT_EQ(on.trackColor.name(), design::Palette::toggleOn.name());
  EXPECT_EQ(off.knob, QRectF(2, 2, 11, 11));
  EXPECT_EQ(off.trackColor.name(), design::Palette::ringTrack.name());
}

// Each picture, made anew for a page.
struct Named {
  // Becomes part of the review image's name, so it has to differ from picture to picture.
  const char* file;
  // Makes a new picture at each call, since a widget can sit in one window only and every picture
  // is drawn in two.
  std::function<FirstRunPicture*()> make;
};
const std::vector<Named>& pictures() {
  static const std::vector<Named> all{
      {"access", [] { return new AccessIllustration; }},
      {"access-settings", [] { return new AccessSettingsIllustration; }},
      {"login", [] { return new LoginIllustration({QStringLiteral("Mon 09:41")}); }},
      {"notify", [] { return new NotifyIllustration; }},
      {"menu-bar", [] { return new MenuBarIllustration({QStringLiteral("Mon 09:41")}); }},
  };
  return all;
}

// A picture laid at its preferred width on a window background of one appearance.
struct Drawn {
  std::unique_ptr<QWidget> window;
  // Owned by the window above through its layout, so it is valid as long as that window is kept.
  FirstRunPicture* picture;
  QImage image;
};
Drawn draw(const Named& named, bool dark) {
  Drawn d;
  d.window = std::make_unique<design::VossaBackground>();
  // The window is laid out and counts as shown without appearing on the desktop.
  d.window->setAttribute(Qt::WA_DontShowOnScreen);
  design::setColorScheme(d.window.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
  // A fixed text scale keeps the sizes independent of the system's own setting.
  design::setVossaSystemTextScale(d.window.get(), 1.0);
  auto* column = new QVBoxLayout(d.window.get());
  column->setContentsMargins(24, 24, 24, 24);
  d.picture = named.make();
  column->addWidget(d.picture);
  d.window->show();
  // The layout is settled once before its preferred size is read, and again after the resize, so
  // the picture is taken of the final arrangement.
  QApplication::processEvents();
  d.window->resize(d.window->sizeHint().width() + 10, d.window->sizeHint().height());
  QApplication::processEvents();
  d.image = ts::picture(*d.window, 2);
  return d;
}

TEST(FirstRunPictures, IconsStayDarkWhileEverythingAroundThemFollowsTheAppearance) {
  for (const Named& named : pictures()) {
    const Drawn dusk = draw(named, true);
    const Drawn dawn = draw(named, false);
    // Pixels are compared at the same coordinates further down, which needs images of equal size.
    ASSERT_EQ(dusk.image.size(), dawn.image.size()) << named.file;
    // Shows that the appearance really changed something. Without it, two identical images would
    // pass the icon check below.
    EXPECT_GT(ts::largestDifference(dusk.image, dawn.image), 40) << named.file;
    EXPECT_TRUE(ts::saveReview(dusk.image, dawn.image, QStringLiteral("first-run-%1.png").arg(named.file)));

    for (const QRectF& icon : dusk.picture->appIcons()) {
      // A dimmed notification lets its card show through its icon.
      if (auto* notify = dynamic_cast<NotifyIllustration*>(dusk.picture))
        if (icon.top() > NotifyIllustration::cards(notify->width(), design::environment(notify))[0].rect.bottom())
          continue;
      // The icons' frames are in the picture's coordinates, while the image shows the whole
      // window.
      const QRectF inWindow = icon.translated(dusk.picture->pos());
      // Every device pixel whose square lies wholly inside the icon's plate.
      const QPainterPath plate = design::CardShape(MiniAppIcon::look(icon.width()).cornerRadius).path(inWindow);
      int compared = 0;
      for (int y = 0; y < dusk.image.height(); ++y)
        for (int x = 0; x < dusk.image.width(); ++x) {
          // There are two device pixels to a point, so a pixel is a square of half a point. Pixels
          // the plate's edge runs through are left out, because they blend with a background that
          // does change.
          const QRectF pixel(x / 2.0, y / 2.0, 0.5, 0.5);
          if (!plate.contains(pixel)) continue;
          ++compared;
          // Ends the test at the first differing pixel, which keeps one wrong icon from reporting
          // hundreds of failures.
          ASSERT_EQ(dusk.image.pixel(x, y), dawn.image.pixel(x, y)) << named.file << " at " << x << ", " << y;
        }
      // Guards against a comparison of nothing, as when an icon's frame lies outside the image. An
      // 18-point icon spans 36 by 36 pixels, well above this limit.
      EXPECT_GT(compared, 200) << named.file;
    }
  }
}

// The layout offers far more than 280 by 230, and the picture must not take it: its arrow and
// outline have fixed places that suit this frame alone.
TEST(FirstRunPictures, TheAccessPictureKeepsItsFrameInALargerParent) {
  auto window = ts::host();
  window->resize(600, 400);
  auto* column = new QVBoxLayout(window.get());
  auto* access = new AccessIllustration;
  column->addWidget(access);
  QApplication::processEvents();
  EXPECT_EQ(access->size(), QSize(280, 230));
  // The arrow's right end and the outline's right edge lie inside it.
  EXPECT_LE(CurvedArrow{}.path(AccessIllustration::arrow).boundingRect().right(), 280);
  EXPECT_LE(AccessIllustration::outline.right(), 280);
}

// All the pictures share one window with a bare menu bar and a bare icon. A single element is
// read, so the other pictures are silent, and so are the miniature parts when they stand alone.
TEST(FirstRunPictures, OnlyTheMenuBarPictureIsReadAsOneImage) {
  auto window = ts::host();
  auto* column = new QVBoxLayout(window.get());
  for (const Named& named : pictures()) column->addWidget(named.make());
  column->addWidget(new MiniMenuBar({QStringLiteral("09:41"), 26}));
  column->addWidget(new MiniAppIcon({84}));
  QApplication::processEvents();
  EXPECT_EQ(ts::readElements(*window), QStringList{QString::fromStdString(copy::Copy::FirstRun::menuBarLabel())});
  auto* menuBar = ts::descendant<MenuBarIllustration>(*window);
  ASSERT_NE(menuBar, nullptr);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(menuBar)->role(), QAccessible::Graphic);
  EXPECT_EQ(menuBar->size(), QSize(420, 34));
}

// The two breath pages in both appearances, for review: the invitation and a breath breathing in.
TEST(FirstRunPictures, TheBreathPagesAreWrittenForReview) {
  // Filled in the order dark invitation, dark breath, light invitation, light breath.
  std::vector<QImage> pages;
  for (bool dark : {true, false}) {
    breathtest::BreathKit k;
    k.start();
    // Shared by both pages of one appearance, so the invitation has to be drawn first: the second
    // page begins the breath.
    FirstRunModel model(*k.model);
    for (int page = 0; page < 2; ++page) {
      auto window = std::make_unique<design::VossaBackground>();
      window->setAttribute(Qt::WA_DontShowOnScreen);
      design::setColorScheme(window.get(), dark ? design::ColorScheme::dark : design::ColorScheme::light);
      design::setVossaSystemTextScale(window.get(), 1.0);
      auto* column = new QVBoxLayout(window.get());
      if (page == 0) {
        // The idle breath is off, so the orb is drawn at rest and the image does not depend on the
        // moment it is taken.
        column->addWidget(new FirstRunBreathStep(model, false));
      } else {
        model.begin();
        column->addWidget(new FirstRunBreathingStep(model));
        // Virtual time, so the breath is at the same point of breathing in on every run.
        k.kit.exec.advance(3.5);
      }
      window->resize(640, 520);
      window->show();
      QApplication::processEvents();
      pages.push_back(ts::picture(*window, 2));
    }
  }
  EXPECT_TRUE(ts::saveReview(pages, QStringLiteral("first-run-breath.png")));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
