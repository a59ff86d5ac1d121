// The application icons as views show them, in the light and the dark appearance on a card, written
// to review/app-icons.png for a person to look at: an icon of the desktop's theme, an icon file (a
// bitmap and a scalable one), the generic icon, the drawn stand-in and the placeholder of an
// application that is not installed, each at 20, 22 and 64 points.

#include <VossaFeatures/AppIcons.h>

#include <DomainModel/AppID.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/GenericAppIcon.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Rows.h>

#include <ComponentTesting.h>
#include <support/IconCatalog.h>

#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vossa::features;
namespace appcore = vossa::appcore;
namespace design = vossa::design;
using vossa::domain::AppID;

namespace {
namespace VOSSA_FILE {

constexpr int scale = 2;

// The first of these files that this computer has, or a path to none (which shows the generic icon).
std::string firstFile(std::initializer_list<const char*> paths) {
  for (const char* path : paths)
    if (QFileInfo(QString::fromUtf8(path)).isFile()) return path;
  return "/nonexistent.png";
}

class Card final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), design::Palette::surface1.resolve(design::environment(this)));
  }
};

TEST(AppIconsPictures, ThemedFileGenericDrawnAndMissingIconsInBothAppearances) {
  forgetAppIconImages();
  // The offscreen platform reads no icon theme: read the computer's, as a desktop session does.
  QIcon::setThemeSearchPaths({QStringLiteral("/usr/share/icons")});
  QIcon::setThemeName(QStringLiteral("Adwaita"));
  featuretest::IconCatalog catalog;
  catalog.add("org.chromium.Chromium", appcore::AppIcon{appcore::AppIcon::Kind::themeName, "chromium"});
  catalog.add("org.example.Bitmap", appcore::AppIcon{appcore::AppIcon::Kind::file,
                                                     firstFile({"/usr/share/icons/hicolor/48x48/apps/openjdk-17.png",
                                                                "/usr/share/icons/hicolor/64x64/apps/chromium.png"})});
  catalog.add("org.vim.GVim", appcore::AppIcon{appcore::AppIcon::Kind::file,
                                               firstFile({"/usr/share/icons/hicolor/scalable/apps/gvim.svg"})});
  catalog.add("org.example.Bare");
  const std::vector<design::AppIcon> icons = {
      appIcon(AppID("org.chromium.Chromium"), catalog),
      appIcon(AppID("org.example.Bitmap"), catalog),
      appIcon(AppID("org.vim.GVim"), catalog),
      appIcon(AppID("org.example.Bare"), catalog),
      design::AppIcon::image(QPixmap::fromImage(design::drawnAppIcon(64))),
      appIcon(AppID("org.example.Gone"), catalog),
  };
  ASSERT_TRUE(icons.back().isNotInstalled());

  std::vector<QImage> panels;
  for (const bool dark : {false, true}) {
    auto window = design::testing_support::host(dark);
    auto* card = new Card;
    card->setParent(window.get());
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setSpacing(14);
    int column = 0;
    for (const design::AppIcon& icon : icons) {
      int row = 0;
      for (const double side : {20.0, 22.0, 64.0})
        grid->addWidget(new AppIconImage(icon, side), row++, column, Qt::AlignCenter);
      ++column;
    }
    card->adjustSize();
    card->show();
    panels.push_back(design::testing_support::picture(*card, scale));
  }
  EXPECT_TRUE(design::testing_support::saveReview(panels[0], panels[1], QStringLiteral("app-icons.png")));
  forgetAppIconImages();
}

}  // namespace VOSSA_FILE
}  // namespace
