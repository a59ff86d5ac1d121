/*
 * Checks the orb's poses, its painting and repainting, the progress ring and the menu-bar glyph
 * against known numbers and sampled pixels. The pose and keyframe tests feed in a progress, a date
 * or a time and compare the values that come back. The painting tests draw into a cleared,
 * transparent image and read chosen pixels, so an alpha above zero shows that something was drawn
 * there. The widget tests place an orb in a parent, because a grown disc or a pool reaches past
 * the orb's own frame. The last test changes the process-wide system settings and must put them
 * back.
 */
#include <VossaDesign/Environment.h>
#include <VossaDesign/MenuBarOrbGlyph.h>
#include <VossaDesign/Orb.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/SystemSettings.h>
#include <VossaDesign/Typography.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vossa::design {
namespace {
namespace VOSSA_FILE {

// Blended poses come out of floating-point arithmetic, so the four fields are compared within 1e-9
// and not exactly. A failure is reported at the line in this helper, not at the call that led to
// it.
void expectPose(const OrbPose& actual, const OrbPose& expected) {
  EXPECT_NEAR(actual.scale, expected.scale, 1e-9);
  EXPECT_NEAR(actual.brightness, expected.brightness, 1e-9);
  EXPECT_NEAR(actual.poolScale, expected.poolScale, 1e-9);
  EXPECT_NEAR(actual.poolOpacity, expected.poolOpacity, 1e-9);
}

// Progress below 0 or above 1 is held at the nearer end of the motion, and NaN counts as its
// start, so a bad clock reading still gives a drawable pose.
TEST(OrbPose, BreathingFollowsTheCurveAndClampsProgress) {
  // Half progress gives the midpoint of the two end poses: the scale runs from 0.94 exhaled to
  // 1.04 inhaled, and (0.94 + 1.04) / 2 = 0.99.
  expectPose(OrbPose::breathing(BreathMotion::inhale, 0.5), OrbPose{0.99, 0.95, 0.95, 0.775});
  expectPose(OrbPose::breathing(BreathMotion::inhale, 0), OrbPose::exhaled);
  expectPose(OrbPose::breathing(BreathMotion::inhale, -0.5), OrbPose::exhaled);
  expectPose(OrbPose::breathing(BreathMotion::inhale, 1.5), OrbPose::inhaled);
  expectPose(OrbPose::breathing(BreathMotion::inhale, std::numeric_limits<double>::quiet_NaN()), OrbPose::exhaled);
  expectPose(OrbPose::breathing(BreathMotion::exhale, 0), OrbPose::inhaled);
  // The first inhale ends in the very pose in which the top-up starts, and the top-up ends fully
  // inhaled, so a double inhale runs through without a jump.
  expectPose(OrbPose::breathing(BreathMotion::firstInhale, 1), OrbPose::firstInhale);
  expectPose(OrbPose::breathing(BreathMotion::topUp, 0), OrbPose::firstInhale);
  expectPose(OrbPose::breathing(BreathMotion::topUp, 1), OrbPose::inhaled);
  expectPose(OrbPose::breathing(BreathMotion::holdIn, 0.5), OrbPose{1.04, 1.06, 1.1, 1.0});
  EXPECT_NEAR(OrbPose::breathing(BreathMotion::holdOut, 1).brightness, 0.80, 1e-12);
  // The fraction is clamped here too: 2 gives the second pose and -1 the first, with no
  // extrapolation past either.
  expectPose(OrbPose::mix(OrbPose::rest, OrbPose::paused, 2), OrbPose::paused);
  expectPose(OrbPose::mix(OrbPose::rest, OrbPose::paused, -1), OrbPose::rest);
}

// The phase is the date's remainder within an 11 s cycle: exhaled at 0, inhaled at 5.5 s and
// exhaled again at 11 s. The large dates check that the remainder stays exact enough far from the
// reference date.
TEST(OrbPose, IdleBreathRunsOnTheElevenSecondCycle) {
  expectPose(OrbPose::idleBreath(Date(5.5)), OrbPose::inhaled);
  expectPose(OrbPose::idleBreath(Date(11)), OrbPose::exhaled);
  // Any later cycle is the same: 800000003 s is a multiple of 11.
  expectPose(OrbPose::idleBreath(Date(800'000'003)), OrbPose::exhaled);
  expectPose(OrbPose::idleBreath(Date(800'000'003 + 5.5)), OrbPose::inhaled);
  // In on the way up, out on the way down, symmetrically.
  const OrbPose rising = OrbPose::idleBreath(Date(800'000'003 + 2.75));
  // 2.75 s and 8.25 s lie equally far from the peak at 5.5 s, one before it and one after, so the
  // two poses must match.
  expectPose(OrbPose::idleBreath(Date(800'000'003 + 8.25)), rising);
  EXPECT_GT(rising.scale, OrbPose::exhaled.scale);
  EXPECT_LT(rising.scale, OrbPose::inhaled.scale);
  EXPECT_GT(rising.poolOpacity, OrbPose::exhaled.poolOpacity);

  // A date that is no moment rests.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), Date::distantFuture().timeIntervalSinceReferenceDate(),
                     Date::distantPast().timeIntervalSinceReferenceDate(), 1e300})
    EXPECT_EQ(OrbPose::idleBreath(Date(bad)), OrbPose::rest) << bad;
}

TEST(OrbDisc, CapsLitChannelsAtOne) {
  // The dark core is #FFF7EA: lifting 0.9686 by 1.08 caps at 1.
  const auto stops = OrbDisc::stops(true, 1.08);
  // The lifted red would be 0.9686 × 1.08 ≈ 1.046 for green and more for red, so both channels
  // have to stop at 1.
  EXPECT_DOUBLE_EQ(stops[0].second.redF(), 1.0);
  EXPECT_DOUBLE_EQ(stops[0].second.greenF(), 1.0);
  // Alpha is held in a QColor's 16-bit channel, so 0.62 is compared with a tolerance. The sixth
  // stop is fully transparent, which lets the gradient fade out.
  EXPECT_NEAR(stops[3].second.alphaF(), 0.62, 1e-3);
  EXPECT_NEAR(stops[5].second.alphaF(), 0.0, 1e-9);
  // A negative brightness draws black, not garbage.
  EXPECT_EQ(OrbDisc::stops(false, -2)[0].second.red(), 0);
}

// Alpha of a pixel 0.8 of the orb's size to the right of its centre: inside the pool, outside the disc.
int poolAlpha(bool showsPool, const EnvironmentValues& env, const OrbPose& pose = OrbPose::rest) {
  // With a size of 56 the sampled pixel is 44 to the right of the centre, as 0.8 × 56 = 44.8 is
  // cut to a whole number. The resting disc's nominal radius is 28, so the sample lies well
  // outside it.
  constexpr double size = 56;
  QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it has finished with the image before the pixel
    // is read.
    QPainter p(&img);
    Orb::paint(p, QPointF(100, 100), size, pose, showsPool, OrbLook::from(env));
  }
  return qAlpha(img.pixel(100 + static_cast<int>(0.8 * size), 100));
}

TEST(Orb, DrawsNoPoolWithoutOneOrUnderReducedTransparency) {
  EnvironmentValues env;
  EXPECT_GT(poolAlpha(true, env), 0);
  EXPECT_EQ(poolAlpha(false, env), 0);
  // Copies keep the two switches apart: the record's and the system's are turned on one at a time,
  // and either alone must remove the pool.
  EnvironmentValues record = env;
  record.vossaAccessibility.reduceTransparency = true;
  EXPECT_EQ(poolAlpha(true, record), 0);
  EnvironmentValues system = env;
  system.accessibilityReduceTransparency = true;
  EXPECT_EQ(poolAlpha(true, system), 0);
}

TEST(Orb, ADiscGrownPastItsFrameIsDrawnWholeInItsParent) {
  // A 100 pt orb in its breath's top pose: the disc reaches 2 pt past its frame, unless motion is reduced.
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "motion");
    QWidget parent;
    parent.resize(200, 200);
    // The loop varies the first field of the record, reduced motion. With it set, the inhaled pose
    // must not grow the disc past the frame.
    setVossaAccessibility(&parent, VossaAccessibility{reduced, false, false, false});
    Orb orb(100, OrbPose::inhaled, false, &parent);
    orb.move(50, 50);
    parent.show();
    QImage image(parent.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Rendering the children alone leaves out the parent's own background, so pixels that no child
    // touches keep alpha 0. The frame covers x from 50 to 149, and a disc of radius 52 around 100
    // reaches from 48 to 152, which puts both samples below in the overhang.
    parent.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(qAlpha(image.pixel(151, 100)) > 0, !reduced);
    EXPECT_EQ(qAlpha(image.pixel(48, 98)) > 0, !reduced);
    EXPECT_GT(qAlpha(image.pixel(100, 100)), 0);
  }
}

// A parent that gathers the regions it is asked to repaint.
class RepaintRecorder : public QWidget {
 public:
  QRegion painted;

 protected:
  // Regions are added up over all paint events, since one change may arrive as several repaints.
  // The recorder draws nothing itself.
  void paintEvent(QPaintEvent* event) override { painted += event->region(); }
};

// Repainting is bounded from both sides: too large an area wastes work in an animation, and too
// small a one leaves stale pixels of the earlier pose.
TEST(Orb, ABreathsFrameRepaintsOnlyWhereTheOrbDraws) {
  // A 100 pt orb with its frame at (150, 150) in a 400 pt parent.
  const QRect frame(150, 150, 100, 100);
  // Scale and brightness equal those of the exhaled pose, so the change touches nothing that an
  // orb without a pool draws.
  const OrbPose poolOnly{OrbPose::exhaled.scale, OrbPose::exhaled.brightness, 1.05, 0.9};
  struct Case {
    const char* name;
    bool showsPool;
    OrbPose from, to;
    QRect within;   // every repainted pixel lies here
    QRect covered;  // and these are repainted
  };
  // The margins follow from the drawn sizes. A 104 pt disc overhangs a 100 pt frame by 2 pt on
  // each side, and a 257 pt pool by 78.5 pt, which falls between the 78 that must be covered and
  // the 80 allowed.
  const Case cases[] = {
      {"a disc within its frame", false, OrbPose::exhaled, OrbPose::rest, frame, frame},
      // The grown disc (104 pt) is drawn by the companion: its square and a pixel of antialiasing.
      {"a disc grown past its frame", false, OrbPose::exhaled, OrbPose::inhaled, frame.adjusted(-4, -4, 4, 4),
       frame.adjusted(-2, -2, 2, 2)},
      {"a disc shrinking back into its frame", false, OrbPose::inhaled, OrbPose::exhaled,
       frame.adjusted(-4, -4, 4, 4), frame.adjusted(-2, -2, 2, 2)},
      {"only the pool's values, without a pool", false, OrbPose::exhaled, poolOnly, QRect(), QRect()},
      // The pool (233 pt wide, 257 pt at its 1.1 scale) repaints its own square.
      {"a breathing pool", true, OrbPose::exhaled, OrbPose::inhaled, frame.adjusted(-80, -80, 80, 80),
       frame.adjusted(-78, -78, 78, 78)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepaintRecorder parent;
    parent.resize(400, 400);
    auto* orb = new Orb(100, c.from, c.showsPool, &parent);
    orb->move(frame.topLeft());
    parent.show();
    // The first show causes paint events of its own. They are worked off and then cleared from the
    // record, so that what remains afterwards comes from setPose.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    parent.painted = QRegion();
    orb->setPose(c.to);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    const QRect bounds = parent.painted.boundingRect();
    // Subtracting the allowed square must leave nothing. Where that square is empty, this demands
    // that no repaint happens at all.
    EXPECT_TRUE((parent.painted - QRegion(c.within)).isEmpty())
        << "repainted " << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
    EXPECT_EQ(parent.painted.isEmpty(), c.covered.isEmpty());
    // The reverse subtraction finds holes, which the bounding rectangle would hide.
    EXPECT_TRUE((QRegion(c.covered) - parent.painted).isEmpty());
  }
}

TEST(Orb, KeepsItsSizeUnderReducedMotionButStillDims) {
  auto discEdge = [](bool reduceMotion, const OrbPose& pose) {
    EnvironmentValues env;
    env.accessibilityReduceMotion = reduceMotion;
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      Orb::paintDisc(p, QPointF(50, 50), 80, pose, OrbLook::from(env));
    }
    return img;
  };
  // Just inside the nominal rim (radius 40): the shrunken exhaled disc (radius 37.6) leaves it empty.
  EXPECT_EQ(qAlpha(discEdge(false, OrbPose::exhaled).pixel(50 + 39, 50)), 0);
  EXPECT_GT(qAlpha(discEdge(true, OrbPose::exhaled).pixel(50 + 37, 50)), 0);
  // Channels are whole numbers, so "less than rest + 1" means "at most rest": red may stay equal,
  // while green on the next line has to fall.
  EXPECT_LT(qRed(discEdge(true, OrbPose::exhaled).pixel(50, 50)), qRed(discEdge(true, OrbPose::rest).pixel(50, 50)) + 1);
  EXPECT_LT(qGreen(discEdge(true, OrbPose::exhaled).pixel(50, 50)), qGreen(discEdge(true, OrbPose::rest).pixel(50, 50)));
}

// Times outside 0 to 1.6 s hold the first or last values. The bloom is invisible at both ends, but
// at the end its scale stays at 1.6 and does not return to 1.
TEST(BloomingOrb, KeyframesStartRestAndEnd) {
  EXPECT_EQ(BloomingOrb::values(0), (BloomingOrb::Values{1, 1, 0}));
  EXPECT_EQ(BloomingOrb::values(-3), (BloomingOrb::Values{1, 1, 0}));
  // The bloom appears at once: its opacity is 0 at time 0 and already 1 at 0.01 s, before it has
  // grown.
  const auto flash = BloomingOrb::values(0.01);
  EXPECT_NEAR(flash.bloomOpacity, 1, 1e-9);
  EXPECT_NEAR(flash.bloomScale, 1, 1e-9);
  EXPECT_NEAR(BloomingOrb::values(0.64).brightness, 1.2, 1e-9);
  const auto end = BloomingOrb::values(1.6);
  EXPECT_NEAR(end.brightness, 1, 1e-9);
  EXPECT_NEAR(end.bloomScale, 1.6, 1e-9);
  EXPECT_NEAR(end.bloomOpacity, 0, 1e-9);
  EXPECT_EQ(BloomingOrb::values(9), end);
  const auto middle = BloomingOrb::values(0.8);
  EXPECT_GT(middle.bloomScale, 1);
  EXPECT_LT(middle.bloomScale, 1.6);

  BloomingOrb orb(56);
  // An orb that has not been set off shows the values of time 0.
  EXPECT_EQ(orb.current(), (BloomingOrb::Values{1, 1, 0}));
}

// Progress above 1 fills the ring, while a negative value or NaN draws the same as 0.
TEST(ProgressRing, DrawsAFullCircleAboveOneAndOnlyTheTrackBelowZero) {
  EnvironmentValues env;
  env.colorScheme = ColorScheme::dark;
  auto leftOfRing = [&](double progress) {
    QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      QPainter p(&img);
      ProgressRing::paint(p, QRectF(0, 0, 60, 60), progress, 6, env);
    }
    // Pixel (3, 30) is the middle of a 6 wide band along the square's left edge. A QColor made
    // from a pixel value ignores its alpha, so colours alone are compared.
    return QColor(img.pixel(3, 30));
  };
  const QColor progress = Palette::ringProgress.resolve(env);
  const QColor full = leftOfRing(1.4);
  EXPECT_NEAR(full.red(), progress.red(), 2);
  EXPECT_NEAR(full.green(), progress.green(), 2);
  EXPECT_NE(leftOfRing(-0.2), full);
  EXPECT_EQ(leftOfRing(-0.2), leftOfRing(0));
  EXPECT_EQ(leftOfRing(std::numeric_limits<double>::quiet_NaN()), leftOfRing(0));
}

// ---- Menu-bar glyph

TEST(MenuBarOrbGlyph, ImageIsA22PointTemplateAt1xAnd2x) {
  const TemplateImage image = MenuBarOrbGlyph::image(MenuBarOrbState::idle());
  EXPECT_EQ(image.pointSize, QSize(22, 22));
  EXPECT_TRUE(image.isTemplate);
  // An assertion, not an expectation, because the lines below index into the list.
  ASSERT_EQ(image.representations.size(), 2u);
  EXPECT_EQ(image.representations[0].size(), QSize(22, 22));
  EXPECT_EQ(image.representations[0].devicePixelRatio(), 1);
  EXPECT_EQ(image.representations[1].size(), QSize(44, 44));
  EXPECT_EQ(image.representations[1].devicePixelRatio(), 2);
  EXPECT_FALSE(image.icon(Qt::white).isNull());
  // A scale that cannot give an image yields no value. At 1 << 28 the side would be 22 × 268435456
  // = 5905580032 pixels, more than an int can hold.
  EXPECT_FALSE(MenuBarOrbGlyph::bitmap(MenuBarOrbState::idle(), 0));
  EXPECT_FALSE(MenuBarOrbGlyph::bitmap(MenuBarOrbState::idle(), 1 << 28));
}

TEST(MenuBarOrbGlyph, GeometryAndStates) {
  // Sizes are in device pixels and chosen for the scale, not simply doubled: the line goes from 1
  // to 3 and the standard dot from 8 to 14.
  EXPECT_EQ(MenuBarOrbGlyph::lineWidth(1), 1);
  EXPECT_EQ(MenuBarOrbGlyph::lineWidth(2), 3);
  EXPECT_EQ(MenuBarOrbGlyph::standardDot(1), 8);
  EXPECT_EQ(MenuBarOrbGlyph::standardDot(2), 14);
  EXPECT_EQ(MenuBarOrbGlyph::smallDot(1), 4);
  EXPECT_EQ(MenuBarOrbGlyph::smallDot(2), 8);

  // Dereferences the optional result, so it may be called only with a scale that gives a bitmap.
  auto bits = [](const MenuBarOrbState& s, int k) { return *MenuBarOrbGlyph::bitmap(s, k); };
  EXPECT_EQ(bits(MenuBarOrbState::active(0), 2), bits(MenuBarOrbState::active(-0.3), 2));
  EXPECT_EQ(bits(MenuBarOrbState::active(1), 2), bits(MenuBarOrbState::active(1.7), 2));
  EXPECT_NE(bits(MenuBarOrbState::active(0), 2), bits(MenuBarOrbState::active(1), 2));
  EXPECT_EQ(bits(MenuBarOrbState::focus(2), 2), bits(MenuBarOrbState::focus(1), 2));
  // The kind of state is part of the comparison, not just the progress it carries.
  EXPECT_NE(MenuBarOrbState::active(0.5), MenuBarOrbState::focus(0.5));
  EXPECT_EQ(MenuBarOrbState::focus(0.5), MenuBarOrbState::focus(0.5));

  // Only black: every pixel's colour channels are zero.
  const QImage fix = bits(MenuBarOrbState::fix(), 2);
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 44; ++x) ASSERT_EQ(fix.pixel(x, y) & 0xFFFFFF, 0u);
  // The badge at (36, 8) in the notch cut out of the ring's upper right.
  EXPECT_EQ(qAlpha(fix.pixel(36, 8)), 255);
  const QImage unlock = bits(MenuBarOrbState::unlock(), 2);
  // A point on the ring near the badge: drawn in the unlock glyph, cut away in the fix glyph.
  EXPECT_GT(qAlpha(unlock.pixel(32, 11)), 0);
  EXPECT_EQ(qAlpha(fix.pixel(32, 11)), 0);
  // A quarter countdown: the arc is opaque on the right, absent on the left.
  const QImage quarter = bits(MenuBarOrbState::focus(0.3), 1);
  // A progress of 0.3 sweeps 108 degrees clockwise from the top, which passes the right-hand side
  // at 90 degrees.
  EXPECT_GT(qAlpha(quarter.pixel(18, 11)), 200);
  EXPECT_LT(qAlpha(quarter.pixel(3, 11)), 128);
}

TEST(MenuBarOrbGlyph, TitleFontFollowsTheDesktopTextScaleLikeTheHeadlineRole) {
  // The settings are shared by the whole process. The checks in the loop are expectations, which
  // let the test run on after a failure and so reach the line that restores them.
  const SystemSettings saved = SystemSettings::current();
  struct Row {
    double scale;
    int steps;
    int pixels;  // steps × 2 + 13 × scale, to whole pixels (halves up)
  };
  const Row rows[] = {{1.0, 0, 13},  {1.0, 2, 17},  {1.0, 4, 21},  {1.25, 0, 16}, {1.25, 2, 20},
                      {1.25, 4, 24}, {1.5, 0, 20},  {1.5, 2, 24},  {1.5, 4, 28}};
  // One process, the scale changed between rows: each call reads the scale anew.
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "scale " << row.scale << ", steps " << row.steps);
    SystemSettings settings = saved;
    settings.textScale = row.scale;
    SystemSettings::setCurrent(settings);
    const QFont title = MenuBarOrbGlyph::titleFont(BiggerText(row.steps));
    const TypeMetrics headline = metrics(MacTypeRole::headline, BiggerText(row.steps), row.scale);
    // For scale 1.5 and 2 steps, 2 × 2 + 13 × 1.5 = 23.5, which rounds up to 24. The title is held
    // against the table as well as the headline role, so a shared error in both would still show.
    EXPECT_EQ(title.pixelSize(), row.pixels);
    EXPECT_EQ(title.pixelSize(), headline.nsFont().pixelSize());
    EXPECT_EQ(title.weight(), headline.nsFont().weight());  // the role's own weight: semibold
    EXPECT_EQ(title.weight(), QFont::DemiBold);
    EXPECT_EQ(title.families(), headline.nsFont().families());
  }
  SystemSettings::setCurrent(saved);
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::design
