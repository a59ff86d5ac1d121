/*
 * Checks the scale values and the column built from them, the background light and surface, and
 * the glide of an orb from one step to the next. Settings reach the widgets through the
 * environment of a host widget, so a test sets them on the parent and reads the effect on the
 * child. Drawing is judged from images rendered over transparency, mostly by their alpha. The
 * glide test swaps steps through a small host class and moves time by hand, so the orb's position
 * can be checked at chosen moments.
 */
#include <VossaDesign/Orb.h>
#include <VossaDesign/VeilScale.h>

#include <Foundation/ManualExecutor.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "ComponentTesting.h"

#include <functional>
#include <memory>

using namespace vossa::design;

namespace {
namespace VOSSA_FILE {

// Leaving out DrawWindowBackground keeps the widget's window background out of the image, so a
// pixel's alpha tells whether something was painted there.
QImage picture(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

bool nearPoint(const QPointF& a, const QPointF& b, double tolerance = 0.01) {
  return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

using VeilScaleTest = vossa::design::testing_support::DesignTest;

TEST_F(VeilScaleTest, ScalesDifferInAnyFieldAndTheColumnWidensWithBiggerTextUpTo600) {
  EXPECT_EQ(VeilScale::veil, VeilScale::veil);
  EXPECT_NE(VeilScale::veil, VeilScale::tab);
  const std::function<void(VeilScale&)> changes[] = {
      [](VeilScale& s) { s.captionRole = MacTypeRole::roomCaption; },
      [](VeilScale& s) { s.buttonSize.setHeight(45); },
      [](VeilScale& s) { s.tile = LengthTileSize::breatheWindow; },
      [](VeilScale& s) { s.endedOrb += 1; },
  };
  // Each change starts from a fresh copy, so one field alone has to make the two scales unequal.
  for (const auto& change : changes) {
    VeilScale other = VeilScale::veil;
    change(other);
    EXPECT_NE(other, VeilScale::veil);
  }

  struct Case {
    VeilScale scale;
    int steps;
    int width;
  };
  const Case cases[] = {{VeilScale::tab, 0, 520}, {VeilScale::tab, 3, 600}, {VeilScale::room, 0, 600},
                        {VeilScale::veil, 1, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale.columnWidth << " at " << c.steps << " steps");
    QWidget host;
    // Scale and text size are in place before the column is built, so its first width already
    // depends on both: the tab scale gives 520 at 0 steps and 600 at 3.
    setEnvironmentEntry(&host, vossaVeilScale, c.scale);
    setVossaBiggerText(&host, BiggerText(c.steps));
    auto* title = new QLabel(QStringLiteral("Take a breath first"));
    auto* column = new VeilColumn([&](QVBoxLayout& stack) { stack.addWidget(title); }, &host);
    EXPECT_EQ(column->width(), c.width);
    EXPECT_EQ(column->layout()->spacing(), int(c.scale.gap));
    EXPECT_TRUE(title->alignment() & Qt::AlignHCenter);
  }
  // The column follows a host that changes its scale later.
  QWidget host;
  auto* column = new VeilColumn(nullptr, &host);
  EXPECT_EQ(column->width(), 520);
  setEnvironmentEntry(&host, vossaVeilScale, VeilScale::room);
  EXPECT_EQ(column->width(), 600);
}

TEST_F(VeilScaleTest, LightPlacesItsPoolByTheWidthAndDrawsNothingUnderReducedTransparency) {
  // Only the height varies. The pool must stay 720 by 720 around (400, 160), while the gradient's
  // centre moves to y = 120 for a height of 400 and y = 480 for 1600.
  for (double height : {400.0, 1600.0}) {
    const auto g = VeilLight::geometry(QSizeF(800, height), VeilLight::Placement::window);
    ASSERT_TRUE(g.pool);
    EXPECT_EQ(g.pool->size(), QSizeF(720, 720));
    EXPECT_TRUE(nearPoint(g.pool->center(), QPointF(400, 160)));
    EXPECT_TRUE(nearPoint(g.centre, QPointF(400, 0.3 * height)));
  }
  const auto room = VeilLight::geometry(QSizeF(800, 500), VeilLight::Placement::room);
  EXPECT_FALSE(room.pool);
  EXPECT_TRUE(nearPoint(room.centre, QPointF(400, 230)));

  // Lit at the gradient's centre, clear in the far corner.
  QWidget host;
  host.resize(400, 300);
  VeilLight light(VeilLight::Placement::room, &host);
  light.resize(host.size());
  const QImage lit = picture(light);
  // The room centre checked above lies at 230 of 500, which is 0.46 of the height; here 0.46 * 300
  // gives row 138, and half of 400 gives column 200.
  EXPECT_GT(qAlpha(lit.pixel(200, 138)), 100);
  EXPECT_EQ(qAlpha(lit.pixel(399, 299)), 0);

  // Either reduce-transparency flag: the light leaves every pixel clear, and a surface is its fill
  // and border only.
  VeilSurface surface({24}, &host);
  surface.resize(host.size());
  for (int flag = 0; flag < 2; ++flag) {
    SCOPED_TRACE(flag == 0 ? "the application's flag" : "the system's setting");
    // Fresh overrides on each pass, so exactly one of the two flags is set and each must be enough
    // by itself.
    EnvironmentOverrides overrides;
    if (flag == 0) overrides.vossaAccessibility = VossaAccessibility{false, true, false, false};
    else overrides.accessibilityReduceTransparency = true;
    setEnvironmentOverrides(&host, overrides);
    for (VeilLight::Placement placement : {VeilLight::Placement::window, VeilLight::Placement::room}) {
      light.set(placement);
      const QImage image = picture(light);
      bool clear = true;
      for (int y = 0; y < image.height() && clear; ++y)
        for (int x = 0; x < image.width() && clear; ++x) clear = qAlpha(image.pixel(x, y)) == 0;
      EXPECT_TRUE(clear);
    }
    const QImage card = picture(surface);
    const QRgb fill = card.pixel(200, 100);
    // The expected colour goes through a one-pixel image of the same premultiplied format, so both
    // sides of the comparison are rounded alike.
    QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Palette::veil.resolve(&surface));
    EXPECT_EQ(fill, expected.pixel(0, 0));
    bool even = true;
    // Samples every third pixel, starting 26 in from the sides and 2 from the top, which keeps the
    // border and the corners out of the comparison.
    for (int y = 2; y < 298 && even; y += 3)
      for (int x = 26; x < 374 && even; x += 3) even = card.pixel(x, y) == fill;
    EXPECT_TRUE(even);
    EXPECT_NE(card.pixel(0, 150), fill);  // the border
  }
  // Without the flag the light shows on the surface.
  setEnvironmentOverrides(&host, {});
  EXPECT_NE(picture(surface).pixel(200, 90), picture(surface).pixel(200, 280));
}

// A host that shows one step at a time, each an orb at a place of its own.
class StepHost {
 public:
  // The hand-off object exists either way; without the environment entry the orbs cannot find it,
  // which is how a host turns the glide off.
  explicit StepHost(bool withNamespace) {
    host.resize(600, 700);
    handoff = new OrbHandoff(&host);
    if (withNamespace) setEnvironmentEntry(&host, vossaVeilOrbNamespace, QPointer<OrbHandoff>(handoff));
    host.show();
  }

  // Replaces the step with one whose orb of `size` is centred at `centre`.
  Orb* show(double size, QPointF centre) {
    // The old step and its orb are gone before the new orb exists, so a glide can only start from
    // a position the hand-off has kept.
    delete step;
    step = new QWidget(&host);
    step->setGeometry(host.rect());
    auto* orb = new Orb(size, OrbPose::rest, false, step);
    // Moves by the top-left corner: a 196 pt orb centred at (300, 450) goes to (202, 352).
    orb->move((centre - QPointF(size / 2, size / 2)).toPoint());
    veilOrbHandoff(orb);
    step->show();
    return orb;
  }

  // Whether the orb's disc covers a point of the host's picture.
  bool drawnAt(QPointF point) {
    // Posted events are delivered first, so that pending changes are in the picture.
    QCoreApplication::sendPostedEvents();
    return qAlpha(picture(host).pixel(point.toPoint())) > 128;
  }

  QWidget host;
  OrbHandoff* handoff;
  QWidget* step = nullptr;
};

TEST_F(VeilScaleTest, NextStepsOrbGlidesFromThePreviousOrbsCentreKeepingItsOwnDiameter) {
  vossa::ManualExecutor executor;
  setMotionExecutor(&executor);
  const QPointF pickerPlace(300, 150), playerPlace(300, 450);

  StepHost veil(true);
  const Orb* picker = veil.show(VeilScale::veil.pickerOrb, pickerPlace);
  ASSERT_EQ(veil.handoff->orb(), picker);
  ASSERT_TRUE(veil.handoff->orbCentre());
  EXPECT_TRUE(nearPoint(*veil.handoff->orbCentre(), pickerPlace));

  Orb* player = nullptr;
  // The callback has run by the time animateChange returns; the checks below use the orb it stores
  // in player.
  veil.handoff->animateChange(Animation::orbHandoff(false),
                              [&] { player = veil.show(VeilScale::veil.playerOrb, playerPlace); });
  ASSERT_EQ(veil.handoff->glidingOrb(), player);
  EXPECT_EQ(player->orbSize(), 196);
  ASSERT_TRUE(veil.handoff->glidePosition());
  EXPECT_TRUE(nearPoint(*veil.handoff->glidePosition(), pickerPlace));
  EXPECT_TRUE(veil.drawnAt(pickerPlace));
  EXPECT_FALSE(veil.drawnAt(playerPlace));
  // The 196 pt disc is drawn whole at the old centre: 90 pt out it still shows.
  EXPECT_TRUE(veil.drawnAt(pickerPlace + QPointF(60, 0)));

  // Halfway through, the orb is midway between y = 150 and y = 450. The extra microsecond takes
  // the total of both advances just past 1.2 s, where the glide has ended.
  executor.advance(0.6 + 1e-6);
  ASSERT_TRUE(veil.handoff->glidePosition());
  EXPECT_TRUE(nearPoint(*veil.handoff->glidePosition(), QPointF(300, 300)));
  EXPECT_TRUE(veil.drawnAt(QPointF(300, 300)));

  executor.advance(0.6);
  EXPECT_FALSE(veil.handoff->glidePosition());
  EXPECT_TRUE(veil.drawnAt(playerPlace));
  EXPECT_FALSE(veil.drawnAt(pickerPlace));

  // Under reduce motion the host leaves the namespace empty: the orb is simply in its place.
  StepHost still(false);
  still.show(VeilScale::veil.pickerOrb, pickerPlace);
  EXPECT_EQ(still.handoff->orb(), nullptr);
  still.handoff->animateChange(Animation::orbHandoff(true),
                               [&] { still.show(VeilScale::veil.playerOrb, playerPlace); });
  EXPECT_FALSE(still.handoff->glidePosition());
  EXPECT_TRUE(still.drawnAt(playerPlace));
  EXPECT_FALSE(still.drawnAt(pickerPlace));
}

}  // namespace VOSSA_FILE
}  // namespace
