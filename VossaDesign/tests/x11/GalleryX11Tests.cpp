// The component gallery on the private X server: vossa-gallery opens its window there and takes a
// filter typed with xdotool; the same gallery in a window of this process, typed into the same way,
// keeps exactly the groups the text names under the palette. And vossa-gallery refuses arguments it
// cannot use with its usage and status 64.

#include <VossaDesign/ComponentGallery.h>

#include "X11Testing.h"

#include <support/TestAppProcess.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QImageReader>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace vossa::design;
using namespace vossa::design::x11_testing;

namespace {
namespace VOSSA_FILE {

// The program's environment: this display, and no leak report (Qt's X libraries trip it).
QProcessEnvironment programEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QString::fromLatin1(vossa::testsupport::kTestAppAsanOptions));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  return environment;
}

// What xdotool prints for these arguments, trimmed; empty when it fails.
QString xdotoolOutput(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  if (!tool.waitForFinished(30000) || tool.exitCode() != 0) return {};
  return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

void saveReview(const QPixmap& shot, const char* name) {
  QDir().mkpath(QStringLiteral("review"));
  EXPECT_TRUE(shot.save(QStringLiteral("review/") + QString::fromLatin1(name) + QStringLiteral(".png"))) << name;
}

// The gallery in a window of this process, with `filter` typed into its field as a person types.
void typeFilter(ComponentGallery& gallery, const char* filter) {
  gallery.setWindowTitle(QStringLiteral("Vossa components"));
  gallery.resize(gallery.sizeHint());
  gallery.show();
  ASSERT_TRUE(xdotool({"windowactivate", "--sync", std::to_string(gallery.winId())}));
  ASSERT_TRUE(eventually([&] { return gallery.isActiveWindow(); }));
  EXPECT_GE(gallery.width(), 820);
  EXPECT_GE(gallery.height(), 560);
  EXPECT_EQ(gallery.builtSectionTitles().front(), QStringLiteral("Orb"));

  QAccessibleInterface* field = findByName(QAccessible::queryAccessibleInterface(&gallery), QStringLiteral("Filter"));
  ASSERT_NE(field, nullptr);
  const QPoint centre = field->rect().center();
  ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y())}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(eventually([&] { return gallery.filterField()->hasFocus(); }));
  ASSERT_TRUE(xdotool({"type", "--delay", "60", filter}));
  ASSERT_TRUE(eventually([&] { return gallery.filter() == QString::fromUtf8(filter); }));
}

TEST(GalleryX11, TypedFilterLeavesTheTwoNowGroupsUnderThePalette) {
  ComponentGallery gallery;
  typeFilter(gallery, "now");
  EXPECT_EQ(gallery.filteredGroups(), (std::vector<QString>{"NowCard", "NowRow"}));
  EXPECT_EQ(gallery.builtSectionTitles().front(), QStringLiteral("NowCard"));
  EXPECT_EQ(gallery.swatchNames().size(), 37u);
  QApplication::processEvents();
  saveReview(gallery.grab(), "gallery-now");
}

TEST(GalleryX11, TypedRowShowsTheRowSamplesAndScrollingBuildsTheRest) {
  ComponentGallery gallery;
  typeFilter(gallery, "row");
  EXPECT_EQ(gallery.filteredGroups(), (std::vector<QString>{"NowRow", "BlockRow", "ListRow", "ListEditorRows"}));
  QApplication::processEvents();
  saveReview(gallery.grab(), "gallery-row");

  // The wheel over the column scrolls it as far as it goes; every section on the way gets built.
  const QPoint middle = gallery.mapToGlobal(gallery.rect().center());
  ASSERT_TRUE(xdotool({"mousemove", "--sync", std::to_string(middle.x()), std::to_string(middle.y())}));
  EXPECT_TRUE(eventually([&] {
    xdotool({"click", "--repeat", "5", "--delay", "20", "5"});
    QApplication::processEvents();
    return gallery.builtSectionTitles().size() == 4;
  }));
  EXPECT_EQ(gallery.builtSectionTitles(), gallery.filteredGroups());
  QApplication::processEvents();
  saveReview(gallery.grab(), "gallery-row-scrolled");
}

TEST(GalleryX11, ProgramOpensItsWindowAndTakesATypedFilter) {
  QProcess program;
  program.setProcessEnvironment(programEnvironment());
  program.start(QString::fromLocal8Bit(VOSSA_GALLERY_PROGRAM), {});
  ASSERT_TRUE(program.waitForStarted(30000));
  // The program ends with the test, whatever the test finds.
  struct Stop {
    QProcess& program;
    ~Stop() {
      program.terminate();
      program.waitForFinished(30000);
    }
  } stop{program};

  QString window;
  ASSERT_TRUE(eventually([&] {
    window = xdotoolOutput({"search", "--onlyvisible", "--name", "^Vossa components$"}).section('\n', 0, 0);
    return !window.isEmpty();
  }, std::chrono::seconds(60)));
  // WIDTH=… and HEIGHT=… lines among the window's geometry.
  const QStringList geometry = xdotoolOutput({"getwindowgeometry", "--shell", window}).split('\n');
  int width = 0;
  int height = 0;
  for (const QString& line : geometry) {
    if (line.startsWith(QStringLiteral("WIDTH="))) width = line.mid(6).toInt();
    if (line.startsWith(QStringLiteral("HEIGHT="))) height = line.mid(7).toInt();
  }
  EXPECT_GE(width, 820);
  EXPECT_GE(height, 560);

  // The filter has the keyboard when the window opens.
  ASSERT_TRUE(xdotool({"windowactivate", "--sync", window.toStdString()}));
  // The column under the header bar (the filter's blinking caret stays out of it), as it settles
  // once drawn: two grabs a moment apart that agree.
  const auto column = [&] {
    const QImage shot = QApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage();
    return shot.copy(0, 100, shot.width(), std::max(0, shot.height() - 100));
  };
  QImage before;
  ASSERT_TRUE(eventually([&] {
    const QImage first = column();
    QThread::msleep(300);
    before = column();
    return !before.isNull() && first == before;
  }));
  ASSERT_TRUE(xdotool({"type", "--delay", "60", "now"}));
  EXPECT_TRUE(eventually([&] { return column() != before; }));
  const QPixmap after = QApplication::primaryScreen()->grabWindow(window.toULongLong());
  saveReview(after, "vossa-gallery-now");
}

TEST(GalleryX11, ProgramCapturesTheWholeColumnToAPicture) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath(QStringLiteral("gallery.png"));
  QProcess program;
  program.setProcessEnvironment(programEnvironment());
  program.start(QString::fromLocal8Bit(VOSSA_GALLERY_PROGRAM), {QStringLiteral("--capture"), file});
  ASSERT_TRUE(program.waitForFinished(120000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  // The whole column at twice the size is larger than Qt decodes by default: its header will do.
  QImageReader reader(file);
  const QSize picture = reader.size();
  ASSERT_TRUE(picture.isValid()) << reader.errorString().toStdString();
  // Every group is in it: as tall as this process's picture of the whole column.
  ComponentGallery gallery;
  gallery.setAttribute(Qt::WA_DontShowOnScreen);
  gallery.resize(gallery.sizeHint());
  gallery.show();
  const QImage same = gallery.captureContent(2);
  EXPECT_EQ(gallery.builtSectionTitles().size(), 23u);
  // The program lays text out in its bundle's faces, so a line may wrap elsewhere: within a twentieth.
  EXPECT_EQ(picture.width(), same.width());
  EXPECT_NEAR(picture.height(), same.height(), same.height() / 20);
}

TEST(GalleryX11, ProgramRefusesWhatItCannotUseWithItsUsage) {
  const std::vector<QStringList> refused = {
      {"--colour", "dark"},
      {"--filter", "sample"},
      {"--filter", QString(10000, QChar('x'))},
      {"--capture"},
  };
  for (const QStringList& arguments : refused) {
    QProcess program;
    program.setProcessEnvironment(programEnvironment());
    program.start(QString::fromLocal8Bit(VOSSA_GALLERY_PROGRAM), arguments);
    ASSERT_TRUE(program.waitForFinished(60000)) << arguments.first().toStdString();
    EXPECT_EQ(program.exitCode(), 64) << arguments.first().toStdString();
    EXPECT_TRUE(program.readAllStandardError().contains("usage: vossa-gallery")) << arguments.first().toStdString();
  }
}

}  // namespace VOSSA_FILE
}  // namespace
