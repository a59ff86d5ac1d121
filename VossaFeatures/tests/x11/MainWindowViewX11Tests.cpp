// The main window's root view in a real top-level window on the private X server with openbox,
// driven by xdotool: the split's hairline handle dragged with the pointer stops at the sidebar's
// bounds; a sheet is a window transient for the main window that takes every click meant for the
// window beneath, and leaves on Escape or on the window manager's close with the router's sheet
// and the Focus prefill cleared, the keyboard back in the main window.

#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/SheetPresentation.h>
#include <VossaFeatures/SidebarView.h>

#include "../support/SeededModel.h"

#include <DomainModel/FocusSession.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/Environment.h>

#include <support/OtherXClient.h>
#include <x11/X11Testing.h>

#include <QApplication>
#include <QPoint>
#include <QPushButton>
#include <QSizePolicy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace design::x11_testing;
using Sheet = appcore::Router::Sheet;

bool moveTo(const QPoint& global) {
  return xdotool({"mousemove", "--sync", std::to_string(global.x()), std::to_string(global.y())});
}

class MainWindowViewX11 : public ::testing::Test {
 protected:
  // The root in a shown 1100 x 740 top-level window; its Today section a button that counts clicks.
  MainWindowView* show() {
    SectionViews sections = SectionViews::standard();
    sections.today = [this](appcore::AppModel&, appcore::Router&, MainWindowState&) {
      auto* button = new QPushButton(QStringLiteral("Below"));
      button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);  // the whole section
      QObject::connect(button, &QPushButton::clicked, button, [this] { ++sectionClicks; });
      return button;
    };
    window = std::make_unique<QWidget>();
    design::setVossaSystemTextScale(window.get(), 1.0);
    auto* view = new MainWindowView(*seeded.model, router, std::move(sections));
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    window->resize(1100, 740);
    window->move(40, 40);
    window->show();
    EXPECT_TRUE(eventually([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    EXPECT_TRUE(activate(*window));
    return view;
  }

  featuretest::SeededModel seeded{appcore::Seed::running, "UTC", 10, 0};
  appcore::Router router;
  std::unique_ptr<QWidget> window;
  int sectionClicks = 0;
};

TEST_F(MainWindowViewX11, TheHairlineHandleDragsWithThePointerAndStopsAtTheSidebarsBounds) {
  MainWindowView* view = show();
  ASSERT_EQ(view->sidebar()->width(), MainWindowView::sidebarIdeal);
  QSplitterHandle* handle = view->splitter()->handle(1);
  const int y = handle->height() / 2;

  // Pressed on the one-pixel line, dragged well past each bound.
  for (const auto& [dx, expected] : {std::pair{-200, MainWindowView::sidebarMinimum},
                                     std::pair{400, MainWindowView::sidebarMaximum}}) {
    SCOPED_TRACE(dx);
    const QPoint on = view->splitter()->mapToGlobal(QPoint(view->sidebar()->width(), y));
    ASSERT_TRUE(moveTo(on));
    ASSERT_TRUE(xdotool({"mousedown", "1"}));
    ASSERT_TRUE(moveTo(on + QPoint(dx / 2, 0)));
    ASSERT_TRUE(moveTo(on + QPoint(dx, 0)));
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(eventually([&] { return view->sidebar()->width() == expected; }))
        << "the sidebar is " << view->sidebar()->width() << " wide";
  }
}

TEST_F(MainWindowViewX11, ASheetTakesTheWindowsClicksAndLeavesOnEscapeOrTheWindowManagersClose) {
  struct Case {
    const char* name;
    std::function<bool(SheetPresentation&)> close;
  };
  const Case cases[] = {
      {"Escape", [](SheetPresentation&) { return xdotool({"key", "Escape"}); }},
      {"the window manager",
       [](SheetPresentation& sheet) {
         testsupport::OtherXClient other;
         other.closeThroughWindowManager(static_cast<std::uint32_t>(sheet.winId()));
         return other.isConnected();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sectionClicks = 0;
    MainWindowView* view = show();
    auto* below = view->content()->view();
    ASSERT_NE(below, nullptr);
    // Near the section's bottom left corner, away from the sheet over the window's middle, where
    // the window is now.
    const auto onBelow = [below] { return below->mapToGlobal(QPoint(24, below->height() - 24)); };
    view->state().focusPrefill.set(
        domain::FocusSetup(domain::FocusSession::Duration::long_, {}, domain::Mode::firm, false, false));
    router.sheet.set(Sheet::focus());
    SheetPresentation* sheet = view->sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(eventually([&] { return sheet->windowHandle() && sheet->windowHandle()->isExposed(); }));
    EXPECT_EQ(sheet->windowHandle()->transientParent(), window->windowHandle());
    ASSERT_TRUE(eventually([&] { return sheet->isActiveWindow(); }));

    // A click on the section beside the sheet reaches nothing.
    ASSERT_FALSE(sheet->frameGeometry().contains(onBelow()));
    ASSERT_EQ(QApplication::widgetAt(onBelow()), below);
    ASSERT_TRUE(moveTo(onBelow()));
    ASSERT_TRUE(xdotool({"click", "1"}));
    eventually([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(sectionClicks, 0);
    EXPECT_TRUE(view->sheet()) << "a click beside the sheet closed it";

    ASSERT_TRUE(activate(*sheet));
    ASSERT_TRUE(c.close(*sheet));
    EXPECT_TRUE(eventually([&] { return !router.sheet.get() && !view->state().focusPrefill.get(); }));
    EXPECT_EQ(view->sheet(), nullptr);
    EXPECT_TRUE(eventually([&] { return window->isActiveWindow(); })) << "the keyboard is not back in the window";

    // The window takes clicks again.
    ASSERT_EQ(QApplication::widgetAt(onBelow()), below);
    ASSERT_TRUE(moveTo(onBelow()));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(eventually([&] { return sectionClicks == 1; }));
    window.reset();
    QApplication::processEvents();
  }
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
