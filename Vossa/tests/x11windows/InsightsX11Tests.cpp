// The Insights section in the program's own main window on a real X server: a person opens the
// main window, presses Ctrl+5 (View > Insights) and then picks 30 days in the toolbar's range
// picker; the window holds the bar chart "insights.chart", read as one image named by the chart
// sentence of the range shown.

#include "MainMenuController.h"
#include "windows/WindowFixture.h"

#include <support/OtherXClient.h>

#include <DomainModel/LocalDay.h>
#include <DomainModel/ScreenTime.h>
#include <VossaAppCoreTestKit/AppModelKit.h>
#include <VossaData/StoredKey.h>
#include <VossaFeatures/AlertPresenter.h>
#include <VossaFeatures/Insights/InsightsContent.h>
#include <VossaFeatures/Insights/InsightsView.h>
#include <VossaFeatures/MainWindowView.h>
#include <VossaFeatures/NativeControls.h>
#include <VossaFeatures/SidebarView.h>

#include <QAccessible>

#include <gtest/gtest.h>

#include <string>

namespace vossa::app {
namespace {
namespace VOSSA_FILE {

using appcore::Router;

// The first descendant of that type (the views are no QObject subclasses of their own, so
// findChild cannot tell them).
template <class T>
T* find(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

class InsightsX11Test : public ::testing::Test, public windowtest::WindowFixture {
 protected:
  InsightsX11Test() {
    // A user of three weeks with some screen time today, and the program's own window contents.
    kit.store->set(data::StoredKey<Date>("firstUse"), kit.wall() - 21 * 86'400.0);
    model->start(false);
    domain::ScreenTime record;
    record.days[domain::LocalDay(kit.wall(), model->env().calendar())][domain::AppID("com.example.mail")] = 5400;
    appcore::AppModelTestAccess::assign(model->screenTime, record);
    coordinator.reset();
    coordinator = std::make_unique<WindowCoordinator>(*model, router, nullptr, defaults, WindowContents::application());
    menu = std::make_unique<MainMenuController>(*model, router, coordinator.get(), nullptr, alerts);
    menu->build();
    menu->attachTo(*coordinator);
  }
  ~InsightsX11Test() override { menu.reset(); }

  // The shown bar chart of the main window, and what assistive technologies read of it.
  QWidget* chart() const {
    QWidget* main = coordinator->mainWindow();
    QWidget* found = main ? main->findChild<QWidget*>(QStringLiteral("insights.chart")) : nullptr;
    return found && found->isVisible() ? found : nullptr;
  }
  std::string chartName() const {
    QAccessibleInterface* element = chart() ? QAccessible::queryAccessibleInterface(chart()) : nullptr;
    return element ? element->text(QAccessible::Name).toStdString() : std::string();
  }

  features::MessageBoxAlertPresenter alerts;
  std::unique_ptr<MainMenuController> menu;
};

TEST_F(InsightsX11Test, aPersonOpensInsightsAndSwitchesTheRange) {
  router.show(Router::Window::main());
  QWidget* main = coordinator->mainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(testsupport::xdotool({"windowactivate", "--sync", std::to_string(main->winId())}));
  ASSERT_TRUE(eventually([&] { return main->isActiveWindow(); }));
  ASSERT_TRUE(testsupport::xdotool({"key", "ctrl+5"}));
  ASSERT_TRUE(eventually([&] { return *router.section == Router::Section::insights; }));
  auto* shown = find<features::InsightsView>(main);
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(eventually([&] { return chart() != nullptr; }))
      << static_cast<int>(shown->content().phase) << " " << shown->isVisible();
  const std::string week = features::InsightsContent(*model, domain::InsightsRange::week).chartSentence();
  EXPECT_TRUE(eventually([&] { return chartName() == week; })) << chartName();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(chart())->role(), QAccessible::Graphic);
  EXPECT_NE(week.find("about 1 h 30 m a day"), std::string::npos) << week;

  // The range picker's second option, clicked where it shows.
  auto* view = find<features::MainWindowView>(main);
  ASSERT_NE(view, nullptr);
  QWidget* picker = view->toolbar()->rangePicker();
  ASSERT_TRUE(picker->isVisible());
  const QPoint option = picker->mapToGlobal(QPoint(picker->width() * 3 / 4, picker->height() / 2));
  ASSERT_TRUE(testsupport::xdotool(
      {"mousemove", "--sync", std::to_string(option.x()), std::to_string(option.y()), "click", "1"}));
  ASSERT_TRUE(eventually([&] { return *view->state().insightsRange == domain::InsightsRange::thirtyDays; }));
  const std::string month = features::InsightsContent(*model, domain::InsightsRange::thirtyDays).chartSentence();
  EXPECT_TRUE(eventually([&] { return chartName() == month; })) << chartName();
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::app
