// An installed application's own icon, from its desktop entry through the live catalogue, shown in
// a real window on the private X server.

#include <VossaFeatures/AppIcons.h>

#include <DomainModel/AppID.h>
#include <Foundation/ManualExecutor.h>
#include <Platform/ApplicationDirectory.h>
#include <Platform/FakeWorkspace.h>
#include <VossaAppCore/SystemAppCatalog.h>

#include <support/Scoped.h>
#include <support/TempFolder.h>
#include <x11/X11Testing.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vossa::features;
namespace appcore = vossa::appcore;
namespace platform = vossa::platform;
using vossa::design::x11_testing::eventually;

namespace {
namespace VOSSA_FILE {

// How close two colours are, channel by channel.
bool close(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

TEST(AppIconsX11, AnEntrysIconFileIsThePictureAShownIconImageDraws) {
  vossa::testsupport::TempFolder folder{{.prefix = "vossa-appicons-x11"}};
  const std::string share = folder / "share";
  std::filesystem::create_directories(share + "/applications");
  vossa::testsupport::ScopedEnv dataDirs("XDG_DATA_DIRS", share);
  vossa::testsupport::ScopedEnv dataHome("XDG_DATA_HOME", folder / "home");

  // A picture whose left half is orange and right half teal.
  const QColor left(240, 120, 20);
  const QColor right(20, 150, 140);
  QImage picture(32, 32, QImage::Format_RGB32);
  picture.fill(left);
  QPainter(&picture).fillRect(16, 0, 16, 32, right);
  const std::string png = folder / "sketch.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(png), "PNG"));
  std::ofstream(share + "/applications/org.example.Sketch.desktop")
      << "[Desktop Entry]\nType=Application\nName=Sketch\nExec=true\nIcon=" << png << "\n";

  // The workspace finds installed applications as the desktop's does, from the entries.
  vossa::ManualExecutor executor;
  platform::FakeWorkspace workspace;
  const auto directory = platform::ApplicationDirectory::current();
  const auto* entry = directory.installed("org.example.Sketch");
  ASSERT_NE(entry, nullptr);
  workspace.setInstalledPath("org.example.Sketch", entry->path);
  appcore::SystemAppCatalog catalog(workspace, executor);

  forgetAppIconImages();
  const vossa::domain::AppID id("org.example.Sketch");
  ASSERT_TRUE(catalog.isInstalled(id));
  const vossa::design::AppIcon icon = appIcon(id, catalog);
  ASSERT_FALSE(icon.isNotInstalled());

  QWidget window;
  window.setWindowTitle(QStringLiteral("App icon"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(20, 20, 20, 20);
  auto* image = new AppIconImage(icon, 64);
  column->addWidget(image);
  window.show();
  ASSERT_TRUE(eventually([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

  // The window on the server shows the picture: orange on the left of the square, teal on the right.
  const QPoint origin = image->mapTo(&window, QPoint(0, 0));
  QImage shot;
  EXPECT_TRUE(eventually([&] {
    QApplication::processEvents();
    shot = QApplication::primaryScreen()->grabWindow(window.winId()).toImage();
    return !shot.isNull() && close(shot.pixelColor(origin + QPoint(12, 32)), left) &&
           close(shot.pixelColor(origin + QPoint(52, 32)), right);
  })) << "left "
      << shot.pixelColor(origin + QPoint(12, 32)).name().toStdString() << ", right "
      << shot.pixelColor(origin + QPoint(52, 32)).name().toStdString();
  forgetAppIconImages();
}

}  // namespace VOSSA_FILE
}  // namespace
