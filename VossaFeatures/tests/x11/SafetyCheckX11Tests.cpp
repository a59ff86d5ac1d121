// The safety check on the private X server: a Block's sheet presented over a plain window as every
// sheet is, 520 points wide (its picture kept in review/); Return does nothing while the box is
// unticked, a real click on the box and then Return run `confirm` once, and nothing else of the
// presenter runs.

#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SafetyCheckSheet.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <VossaAppCoreTestKit/AppModelKit.h>
#include <x11/X11Testing.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;
namespace modeltest = vossa::appcore::modeltest;

// Takes screen coordinates, so callers map widget points first. `--sync` holds the first command
// until the pointer has moved, which keeps the click from landing at the old place; if the move
// fails, no click is sent.
bool clickAt(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}) &&
         xdotool({"click", "1"});
}

TEST(SafetyCheckX11, ARealClickOnTheBoxThenReturnConfirmsOnce) {
  modeltest::AppModelKit kit;
  vossa::appcore::AppEnvironment env = kit.environment();
  env.catalog = std::make_shared<vossa::appcore::FakeAppCatalog>(vossa::appcore::FakeAppCatalog::standard());
  auto model = kit.makeModel(std::move(env));
  const vossa::domain::AppList chat = modeltest::testList(
      {.name = "Chat",
       .apps = {vossa::domain::AppRef{vossa::domain::AppID("com.tinyspeck.slackmacgap"), "Slack"}},
       .websites = {"chat.example"}});
  // The Block below names this list only by `chat.id`, so the list is put in the model before the
  // sheet is built.
  vossa::appcore::AppModelTestAccess::setLists(*model, {chat});

  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(QStringLiteral("Beneath"));
  auto* column = new QVBoxLayout(window.get());
  column->addWidget(new QLabel(QStringLiteral("A plain window"), window.get()));
  window->setGeometry(40, 60, 700, 900);
  window->show();
  ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(*window));

  int confirms = 0, cancels = 0, dismissed = 0;
  auto* sheet = new SafetyCheckSheet(*model,
                                     SafetyCheckSheet::Subject::block(modeltest::testBlock({.name = "Evenings", .lists = {chat.id}})),
                                     [&] { ++cancels; }, [&] { ++confirms; }, false);
  auto* presentation =
      new SheetPresentation(sheet, window.get(), SafetyCheckSheet::sheetWidth, std::nullopt, [&] { ++dismissed; });
  presentation->present();
  ASSERT_TRUE(eventually([&] { return presentation->windowHandle() && presentation->windowHandle()->isExposed(); }));
  ASSERT_TRUE(eventually([&] { return presentation->isActiveWindow(); }));
  // The width was passed in as `sheetWidth`; comparing it with the plain number makes a change of
  // that constant fail here.
  EXPECT_EQ(presentation->width(), 520);
  // The condition is never true, so this waits out its 300 ms before the picture is taken; its
  // result is ignored on purpose.
  eventually([] { return false; }, std::chrono::milliseconds(300));
  // Saving an image does not create missing directories, so without this the save would return
  // false and fail the check.
  QDir().mkpath(QStringLiteral("review"));
  EXPECT_TRUE(QApplication::primaryScreen()->grabWindow(presentation->winId()).save(QStringLiteral("review/safety-check-x11.png")));

  ASSERT_TRUE(xdotool({"key", "Return"}));
  // A confirm that must not come gives nothing to wait for, so a wrong one gets 300 ms to arrive
  // before the count is read.
  eventually([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(confirms, 0);

  QWidget* box = sheet->checkbox()->formWidget();
  // Aims 8 pixels in from the left edge at half height, not at the widget's centre.
  ASSERT_TRUE(clickAt(box->mapToGlobal(QPoint(8, box->height() / 2))));
  ASSERT_TRUE(eventually([&] { return sheet->checked(); })) << "the click did not tick the box";
  EXPECT_TRUE(sheet->scaffold()->defaultButton()->isEnabled());
  ASSERT_TRUE(xdotool({"key", "Return"}));
  EXPECT_TRUE(eventually([&] { return confirms == 1; }));
  // The wait above stops at the first confirm; this one leaves time for a second to show.
  eventually([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(confirms, 1);
  EXPECT_EQ(cancels, 0);
  // The sheet closes nothing itself: the presenter decides.
  EXPECT_EQ(dismissed, 0);
  EXPECT_TRUE(presentation->isVisible());
  // Comes after the check that `dismissed` is 0, because dismissing the presentation runs that
  // callback itself.
  presentation->dismiss();
}

}  // namespace VOSSA_FILE
}  // namespace
