// Which icon an application shows (a catalogued icon, the generic icon, the placeholder), what bad
// icon references give, and how the icon view draws the placeholder.

#include <VossaFeatures/AppIcons.h>

#include <DomainModel/AppID.h>
#include <Foundation/Logger.h>
#include <VossaAppCore/AppCatalog.h>
#include <VossaAppCore/SeededEnvironment.h>
#include <VossaDesign/AccessibleElement.h>
#include <VossaDesign/Environment.h>
#include <VossaDesign/GenericAppIcon.h>
#include <VossaDesign/Palette.h>
#include <VossaDesign/Rows.h>

#include <ComponentTesting.h>
#include <support/IconCatalog.h>
#include <support/Scoped.h>
#include <support/TempFolder.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace vossa::features;
namespace appcore = vossa::appcore;
namespace design = vossa::design;
using vossa::domain::AppID;

namespace {
namespace VOSSA_FILE {

using design::testing_support::host;
using design::testing_support::near;
using design::testing_support::picture;
using design::testing_support::premultiplied;

using featuretest::IconCatalog;

appcore::AppIcon file(const std::string& path) { return {appcore::AppIcon::Kind::file, path}; }
appcore::AppIcon themed(const std::string& name) { return {appcore::AppIcon::Kind::themeName, name}; }

// A PNG of one colour.
std::string writePNG(const std::string& path, const QColor& color, int side = 16) {
  QImage image(side, side, QImage::Format_ARGB32);
  image.fill(color);
  // An EXPECT, because ASSERT macros return without a value and can't be used in a function that
  // returns a string.
  EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  return path;
}

std::string writeBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the path is handed back.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pixmap an icon shows; a null pixmap for the placeholder.
QPixmap shown(const design::AppIcon& icon) {
  // The placeholder holds no image, so the cast gives null and callers get a null pixmap instead
  // of a crash.
  const auto* image = icon.as<design::AppIcon::Image>();
  return image ? image->image : QPixmap();
}

// Compares cache keys, not pixels: copies of a pixmap share its key, while a second pixmap with
// the same picture has another. A true result therefore means the one shared generic icon.
bool isGeneric(const design::AppIcon& icon) {
  return !icon.isNotInstalled() && shown(icon).cacheKey() == design::genericAppIcon().cacheKey();
}

// Each test starts without remembered images.
class AppIcons : public testing::Test {
 protected:
  // Remembered images outlive a test's catalogue, so they are dropped before and after each test;
  // otherwise a test could be shown an image read by an earlier one.
  void SetUp() override { forgetAppIconImages(); }
  void TearDown() override { forgetAppIconImages(); }
  vossa::testsupport::TempFolder folder{{.prefix = "vossa-appicons"}};
};

TEST_F(AppIcons, OneRuleForKnownUnknownAndIconlessApplications) {
  IconCatalog catalog;
  catalog.add("com.example.Painted", file(writePNG(folder / "painted.png", QColor(220, 40, 30))));
  catalog.add("com.example.Themed", themed("vossa-no-theme-holds-this"));
  catalog.add("com.example.Bare");

  struct Case {
    const char* id;
    enum { painted, generic, notInstalled } expected;
  };
  const Case cases[] = {
      {"com.example.Painted", Case::painted},
      {"COM.EXAMPLE.painted", Case::painted},  // identity ignores letter case
      {"com.example.Themed", Case::generic},
      {"com.example.Bare", Case::generic},
      {"com.example.Missing", Case::notInstalled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const design::AppIcon icon = appIcon(AppID(c.id), catalog);
    switch (c.expected) {
      case Case::painted:
        ASSERT_FALSE(icon.isNotInstalled());
        // The middle of the 16 by 16 picture, where the colour shows that the file itself was read
        // and not replaced by the generic icon.
        EXPECT_EQ(shown(icon).toImage().pixelColor(8, 8), QColor(220, 40, 30));
        break;
      case Case::generic: EXPECT_TRUE(isGeneric(icon)); break;
      case Case::notInstalled: EXPECT_TRUE(icon.isNotInstalled()); break;
    }
  }
  // The same images again, not new ones.
  EXPECT_EQ(shown(appIcon(AppID("com.example.Bare"), catalog)).cacheKey(), design::genericAppIcon().cacheKey());
  // Two spellings of one identifier must lead to one remembered image; reading the file twice
  // would give two keys.
  EXPECT_EQ(shown(appIcon(AppID("com.example.Painted"), catalog)).cacheKey(),
            shown(appIcon(AppID("com.example.painted"), catalog)).cacheKey());
}

TEST_F(AppIcons, AReferenceIsReadOnceForTheRun) {
  IconCatalog catalog;
  const std::string path = writePNG(folder / "icon.png", Qt::red);
  catalog.add("com.example.App", file(path));
  const qint64 first = shown(appIcon(AppID("com.example.App"), catalog)).cacheKey();

  // The path and the reference stay the same while the file turns blue. The old key and the red
  // pixel then show that the file wasn't read again.
  writePNG(path, Qt::blue);
  const QPixmap again = shown(appIcon(AppID("com.example.App"), catalog));
  EXPECT_EQ(again.cacheKey(), first);
  EXPECT_EQ(again.toImage().pixelColor(0, 0), QColor(Qt::red));

  // Forgetting is what makes a changed file visible: the next lookup reads it afresh and finds
  // blue.
  forgetAppIconImages();
  EXPECT_EQ(shown(appIcon(AppID("com.example.App"), catalog)).toImage().pixelColor(0, 0), QColor(Qt::blue));
}

TEST_F(AppIcons, BadReferencesGiveTheGenericIconAndOneLogLineEach) {
  // Half of these bytes still start with the PNG signature, so the truncated case looks like a PNG
  // and fails only in decoding.
  const std::string png = readBytes(writePNG(folder / "whole.png", Qt::green, 64));
  std::filesystem::create_directory(folder / "folder.png");
  // The two links point at each other. The first can be made before its target exists, because a
  // symbolic link only stores a path.
  std::filesystem::create_symlink(folder / "loop-b.png", folder / "loop-a.png");
  std::filesystem::create_symlink(folder / "loop-a.png", folder / "loop-b.png");
  ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);  // opening it for reading would wait for a writer
  // 50 * 1024 * 1024 is 52,428,800 bytes. The fixed seed gives the same noise on every run, and
  // the cast keeps the low byte of each number drawn.
  std::string noise(50 * 1024 * 1024, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());

  // The files are written while this table is built, before a log capture exists, so the captures
  // see only the lookups.
  const std::vector<std::pair<const char*, appcore::AppIcon>> cases = {
      {"empty file", file(writeBytes(folder / "empty.png", ""))},
      {"truncated PNG", file(writeBytes(folder / "cut.png", png.substr(0, png.size() / 2)))},
      {"not an image", file(writeBytes(folder / "words.png", "[Desktop Entry]\nName=Not a picture\n"))},
      {"directory", file(folder / "folder.png")},
      {"symbolic link loop", file(folder / "loop-a.png")},
      {"named pipe", file(folder / "pipe.png")},
      {"missing file", file(folder / "gone.png")},
      {"50 MB of noise", file(writeBytes(folder / "noise.png", noise))},
      {"theme name with a slash", themed("../../../usr/share/icons/Adwaita/48x48/mimetypes/text-x-generic")},
      {"theme name with a slash only", themed("apps/firefox")},
      {"theme name with dots", themed("..")},
      {"empty theme name", themed("")},
  };
  for (const auto& [what, reference] : cases) {
    SCOPED_TRACE(what);
    IconCatalog catalog;
    // Each row uses the same identifier, and nothing is forgotten between rows. A result
    // remembered by application instead of by reference would leave the second row without its log
    // line.
    catalog.add("com.example.App", reference);
    vossa::LogCapture log;
    EXPECT_TRUE(isGeneric(appIcon(AppID("com.example.App"), catalog)));
    // The second lookup must repeat the result without a second log line, so failures are
    // remembered as well as images.
    EXPECT_TRUE(isGeneric(appIcon(AppID("com.example.App"), catalog)));
    // An ASSERT, since the next line reads the first message and must not run on an empty list.
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.messages()[0].find(reference.value), std::string::npos) << log.messages()[0];
  }
}

TEST_F(AppIcons, SeededSampleAppsAllShowTheGenericIcon) {
  const auto catalog = appcore::AppEnvironment::seeded(appcore::Seed::firm, std::nullopt, 1.0).catalog;
  ASSERT_TRUE(catalog);
  const auto apps = catalog->installedApps();
  // With no applications the loop below would pass without checking anything.
  ASSERT_FALSE(apps.empty());
  for (const auto& app : apps) EXPECT_TRUE(isGeneric(appIcon(app.id, *catalog))) << app.name;
}

// Without any icon theme (as in offscreen runs), the drawn icon stands in. Each test runs in a
// process of its own, so this one makes the generic icon.
TEST_F(AppIcons, WithoutAnIconThemeTheGenericIconIsTheDrawnOne) {
  // The environment, the search paths and the fallback paths all have to lead away from the
  // computer's themes before the first call to genericAppIcon, because that icon is made once and
  // then kept.
  vossa::testsupport::ScopedEnv dataDirs("XDG_DATA_DIRS", folder.path());
  vossa::testsupport::ScopedEnv dataHome("XDG_DATA_HOME", folder.path());
  QIcon::setThemeSearchPaths({QString::fromStdString(folder.path())});
  QIcon::setFallbackSearchPaths({});
  // Guards the setup: if a theme still offered this icon, the comparison with the drawn one would
  // say nothing.
  ASSERT_TRUE(QIcon::fromTheme(QStringLiteral("application-x-executable")).isNull());

  const QPixmap& generic = design::genericAppIcon();
  ASSERT_FALSE(generic.isNull());
  EXPECT_EQ(generic.size(), QSize(64, 64));
  // QImage equality also compares formats, so the pixmap's image is converted to the drawn icon's
  // premultiplied format first.
  EXPECT_EQ(generic.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), design::drawnAppIcon(64));
  EXPECT_EQ(design::genericAppIcon().cacheKey(), generic.cacheKey());

  IconCatalog catalog;
  catalog.add("com.example.Themed", themed("firefox"));
  catalog.add("com.example.Bare");
  for (const char* id : {"com.example.Themed", "com.example.Bare"})
    EXPECT_FALSE(shown(appIcon(AppID(id), catalog)).isNull()) << id;
}

TEST(AppIconImage, PlaceholderIsADashedQuarterRoundedSquareHiddenFromAssistiveTechnologies) {
  const design::EnvironmentValues environment;
  struct Case {
    double side;
    double radius;
  };
  // The radius is a quarter of the side: 20 / 4 = 5 and 22 / 4 = 5.5, so it isn't rounded to whole
  // points.
  for (const Case c : {Case{20, 5}, Case{22, 5.5}}) {
    const auto look = AppIconImage::placeholder(QRectF(0, 0, c.side, c.side), environment);
    EXPECT_EQ(look.rect, QRectF(0, 0, c.side, c.side));
    EXPECT_DOUBLE_EQ(look.radius, c.radius);
    EXPECT_DOUBLE_EQ(look.pen.widthF(), 1.0);
    EXPECT_EQ(look.pen.style(), Qt::CustomDashLine);
    // Qt counts dash lengths in pen widths, so 2 and 2 mean 2 pt only while the pen is 1 pt wide.
    EXPECT_EQ(look.pen.dashPattern(), (QList<qreal>{2, 2}));
    // Square or round caps would add half a pen width to each end of a dash, turning 2 on and 2
    // off into 3 and 1.
    EXPECT_EQ(look.pen.capStyle(), Qt::FlatCap);
    EXPECT_EQ(look.pen.joinStyle(), Qt::MiterJoin);
    EXPECT_DOUBLE_EQ(look.pen.miterLimit(), 10.0);
    EXPECT_EQ(look.pen.color(), design::Palette::textSecondary.resolve(environment));
  }
  auto window = host();
  // Declared after its window so that it is destroyed first and leaves the parent's children;
  // otherwise the window would try to delete an object on the stack.
  AppIconImage image(design::AppIcon::notInstalled(), 20, window.get());
  EXPECT_TRUE(design::isAccessibilityHidden(&image));
  EXPECT_EQ(image.size(), QSize(20, 20));
}

TEST(AppIconImage, PlaceholderDashesAlternateAlongTheTopAndLeaveTheInsideClear) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    auto window = host(dark);
    AppIconImage image(design::AppIcon::notInstalled(), 20, window.get());
    // At scale 2 the 20 pt icon gives 40 pixels, and its 1 pt line covers two pixel rows; row 1,
    // read below, is the inner one.
    const QImage drawn = picture(image, 2);
    ASSERT_EQ(drawn.size(), QSize(40, 40));
    const QRgb line = premultiplied(design::Palette::textSecondary.resolve(design::environment(&image)));

    // Along the top edge's straight part (the corners end 5 pt in), runs of the line colour and of
    // nothing take turns, each 2 pt (4 pixels) long; the dashes' ends may be softened by a pixel.
    std::vector<int> runs;
    bool painted = false;
    // The 5 pt corners take 10 pixels at either end, so pixels 10 to 29 are the straight part.
    for (int x = 10; x < 30; ++x) {
      const QRgb pixel = drawn.pixel(x, 1);
      const bool here = qAlpha(pixel) > 128;
      // Only fully opaque pixels are compared with the line colour, as a softened end of a dash is
      // partly transparent and would differ.
      if (qAlpha(pixel) == 255) {
        EXPECT_TRUE(near(pixel, line)) << x;
      }
      // The first pixel opens a run whatever it holds, since there is no earlier pixel to compare
      // it with.
      if (x == 10 || here != painted) runs.push_back(0);
      painted = here;
      ++runs.back();
    }
    EXPECT_GE(runs.size(), 4u);
    // The first and last runs may be cut by the ends of the scan, so only those between are
    // measured. A scan of 2, 4, 4, 4, 4, 2 fills the 20 pixels and passes.
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], 4, 1) << i;

    // Inside the line (away from the rounded corners): nothing.
    for (int y = 2; y < 38; ++y) {
      for (int x = 2; x < 38; ++x) {
        // Leaves out four blocks of 14 by 14 pixels, so what is checked is a cross with arms 8
        // pixels wide, from 16 to 23 in each direction.
        const bool corner = (x < 16 || x >= 24) && (y < 16 || y >= 24);  // continuous corners reach further in
        if (!corner) {
          // An ASSERT stops at the first painted pixel instead of reporting hundreds.
          ASSERT_EQ(qAlpha(drawn.pixel(x, y)), 0) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace VOSSA_FILE
}  // namespace
