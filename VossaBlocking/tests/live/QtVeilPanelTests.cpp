// The Qt veil panel and the pretend service's placeholder windows, drawn offscreen.

#include <VossaBlocking/QtScreens.h>
#include <VossaBlocking/QtVeilPanel.h>

#include <Platform/QtViewRecipe.h>

#include <QApplication>

#include <support/QtRunUntil.h>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace vossa::blocking {
namespace {
namespace VOSSA_FILE {

using testsupport::runEventsUntil;

TEST(QtVeilPanel, MadeHiddenWithAnEmptyContentForTheEmptyView) {
  QtVeilPanel panel(VeilPanel::Kind::veil, false, {}, std::make_shared<QtScreens>());
  EXPECT_FALSE(panel.isVisible());
  panel.restingSituation = BlockDecision::Resting::otherWindows;
  panel.setContent({});
  EXPECT_FALSE(panel.restingSituation);
  // The empty view still gives the panel a content widget to fade and focus.
  EXPECT_EQ(panel.widget().findChildren<QWidget*>().size(), 1);
  EXPECT_EQ(panel.contentOpacity(), 1.0);
}

TEST(QtVeilPanel, FadesOnlyTheContentFromZeroToOne) {
  QtVeilPanel panel(VeilPanel::Kind::room, false, {}, std::make_shared<QtScreens>());
  panel.setContent(platform::QtViewRecipe::view([](QWidget* parent) { return new QLabel("Pause", parent); }));
  panel.setAlpha(0.5);
  panel.fadeInContent(0.05);
  EXPECT_EQ(panel.contentOpacity(), 0.0);
  EXPECT_TRUE(runEventsUntil([&] { return panel.contentOpacity() == 1.0; }));
  EXPECT_NEAR(panel.alpha(), 0.5, 0.01);  // the panel's own alpha stays (kept in 8 bits)
}

TEST(QtVeilPanel, KeepsTheFrameItWasGivenAndSquareCornersOverAScreen) {
  auto screens = std::make_shared<QtScreens>();
  QtVeilPanel panel(VeilPanel::Kind::room, false, {}, screens);
  panel.place(platform::QuartzRect{10, 20, 600, 450}, 12, screens.get());
  EXPECT_EQ(panel.cornerRadius(), 12);
  EXPECT_EQ(panel.widget().geometry(), QRect(10, 20, 600, 450));
  auto screen = screens->screens().at(0);
  panel.place(screen, true);
  EXPECT_EQ(panel.cornerRadius(), 0);
  EXPECT_TRUE(panel.widget().mask().isEmpty());
}

// A placeholder window under its veil, saved for review next to the test binary.
TEST(QtStandInWindows, PlaceholderUnderItsVeilIsSavedForReview) {
  QtStandInWindows windows(std::make_shared<QtScreens>());
  auto standIn = windows.makeWindow({100, 100, 640, 480}, "Pictures");
  QWidget* window = QtStandInWindows::widgetOf(*standIn);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->objectName(), "vossa.standIn.Pictures");
  EXPECT_EQ(window->accessibleName(), "Pretend Pictures");
  EXPECT_EQ(window->windowTitle(), "Pictures");

  QtVeilPanel panel(VeilPanel::Kind::veil, false, {}, std::make_shared<QtScreens>());
  panel.setBackdrop(RGBA::hex(0x17152A, 0.88), true);
  panel.setContent(platform::QtViewRecipe::view([](QWidget* parent) {
    auto* label = new QLabel("Resting line", parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: white; font-size: 20px;");
    return label;
  }));
  panel.setCornerRadius(16);
  panel.widget().resize(window->size());

  QImage image(window->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  window->render(&image);
  const QImage bare = image.copy();
  {
    QPainter painter(&image);
    panel.widget().render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }
  // The placeholder rows show on the bare window and the veil's fill covers them.
  EXPECT_NE(bare.pixel(40, 28), bare.pixel(window->width() - 5, window->height() - 5));
  EXPECT_NE(image.pixel(40, 28), bare.pixel(40, 28));
  QDir().mkpath("review");
  EXPECT_TRUE(image.save("review/stand-in-under-veil.png"));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::blocking
