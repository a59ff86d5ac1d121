// The focus sheet on the private X server, presented over a plain window as the main window
// presents its sheets (its picture kept in review/), used with the pointer: with no list chosen
// "Start Focus" is disabled and a real click on it starts nothing; a real click on the lists field's
// add menu and on a list in it chooses the list, and a real click on "Start Focus" then starts the
// focus once and closes the sheet.

#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/FocusSheet.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SheetScaffold.h>

#include <support/FocusKit.h>
#include <x11/X11Testing.h>

#include <VossaCopy/Copy.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

using namespace vossa::features;

namespace {
namespace VOSSA_FILE {

using namespace vossa::design::x11_testing;
using Duration = vossa::domain::FocusSession::Duration;

QAccessibleInterface* findIn(QWidget* widget, const QString& name) {
  return findByName(QAccessible::queryAccessibleInterface(widget), name);
}

bool clickAt(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())}) &&
         xdotool({"click", "1"});
}

bool clickOn(QWidget* widget) { return clickAt(widget->mapToGlobal(widget->rect().center())); }

TEST(FocusSheetX11, RealClicksChooseAListAndStartTheFocusOnce) {
  focustest::FocusKit k;
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(QStringLiteral("Beneath"));
  auto* column = new QVBoxLayout(window.get());
  column->addWidget(new QLabel(QStringLiteral("A plain window"), window.get()));
  window->setGeometry(40, 60, 900, 800);
  window->show();
  ASSERT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
  ASSERT_TRUE(activate(*window));

  int closed = 0;
  QPointer<SheetPresentation> presentation;
  auto* sheet = new FocusSheet(k.model(),
                               [&] {
                                 ++closed;
                                 if (presentation) presentation->dismiss();
                               },
                               vossa::domain::FocusSetup(Duration::medium, {}, vossa::domain::Mode::firm, false, false));
  presentation = new SheetPresentation(sheet, window.get(), FocusSheet::width, std::nullopt, [] {});
  presentation->present();
  ASSERT_TRUE(eventually([&] { return presentation->windowHandle() && presentation->windowHandle()->isExposed(); }));
  ASSERT_TRUE(eventually([&] { return presentation->isActiveWindow(); }));
  EXPECT_EQ(presentation->width(), FocusSheet::width);

  // Disabled, Start takes the click and does nothing.
  SheetDefaultButton* start = sheet->startButton();
  ASSERT_FALSE(start->isEnabled());
  ASSERT_TRUE(clickOn(start));
  eventually([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_TRUE(k.started.empty());
  EXPECT_EQ(closed, 0);

  // The add menu, then "Notes only" in it.
  auto* tool = dynamic_cast<QToolButton*>(sheet->listsField()->addMenu()->formWidget());
  ASSERT_NE(tool, nullptr);
  bool clickedItem = false;
  WhenShown choose(tool->menu(), [&] {
    QAccessibleInterface* item = findIn(tool->menu(), QStringLiteral("Notes only"));
    clickedItem = item && clickAt(item->rect().center());
  });
  ASSERT_TRUE(clickOn(tool));
  ASSERT_TRUE(eventually([&] { return sheet->setup().listIDs == std::vector<vossa::UUID>{k.oneApp.id}; }))
      << "the clicks did not choose the list";
  EXPECT_TRUE(clickedItem);
  ASSERT_TRUE(eventually([&] { return start->isEnabled(); }));
  // The dialog follows the sheet, whose reason line went.
  ASSERT_TRUE(eventually([&] { return presentation->height() == sheet->heightForWidth(FocusSheet::width); }));
  eventually([] { return false; }, std::chrono::milliseconds(300));
  QDir().mkpath(QStringLiteral("review"));
  EXPECT_TRUE(
      QApplication::primaryScreen()->grabWindow(presentation->winId()).save(QStringLiteral("review/focus-sheet-x11.png")));

  ASSERT_TRUE(clickOn(start));
  ASSERT_TRUE(eventually([&] { return closed == 1; }));
  eventually([] { return false; }, std::chrono::milliseconds(300));
  ASSERT_EQ(k.started.size(), 1u);
  EXPECT_EQ(k.started[0].listIDs, std::vector<vossa::UUID>{k.oneApp.id});
  EXPECT_EQ(k.started[0].duration, Duration::medium);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(presentation->isVisible());
  delete presentation.data();
}

}  // namespace VOSSA_FILE
}  // namespace
