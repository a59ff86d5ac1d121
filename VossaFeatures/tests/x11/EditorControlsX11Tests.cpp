// The editor controls in a real top-level window on the private X server, used as a person would:
// each swatch, day and remove button found by its accessible name and clicked with the pointer
// (xdotool); every click reaches the caller's value through its binding.

#include <VossaFeatures/EditorControls/ColourSwatches.h>
#include <VossaFeatures/EditorControls/DayToggles.h>
#include <VossaFeatures/EditorControls/ListChipsField.h>
#include <VossaFeatures/Phrasing.h>

#include "../support/SeededModel.h"

#include <DomainModel/AppList.h>
#include <DomainModel/Look.h>
#include <DomainModel/Weekday.h>
#include <Foundation/UUID.h>
#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Seed.h>
#include <VossaDesign/Component.h>

#include <x11/X11Testing.h>

#include <QAccessible>
#include <QApplication>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vossa::features {
namespace {
namespace VOSSA_FILE {

using namespace design::x11_testing;

// Clicks the middle of the element named `name` in the window.
bool clickNamed(QWidget& window, const QString& name) {
  QAccessibleInterface* element = findByName(QAccessible::queryAccessibleInterface(&window), name);
  if (element == nullptr) return false;
  const QPoint centre = element->rect().center();
  return xdotool({"mousemove", "--sync", std::to_string(centre.x()), std::to_string(centre.y())}) &&
         xdotool({"click", "1"});
}

TEST(EditorControlsX11, SwatchesDaysAndChipsTakeClicksThroughTheirBindings) {
  featuretest::SeededModel seeded(appcore::Seed::firm, "Europe/Berlin", 10, 0);
  appcore::AppModel& model = *seeded.model;
  ASSERT_GE(model.lists->size(), 2u);
  const domain::AppList first = (*model.lists)[0];
  const domain::AppList second = (*model.lists)[1];

  domain::IdentityColor colour = domain::IdentityColor::lavender;
  domain::WeekdaySet days = domain::Weekdays::weekdays();
  std::vector<UUID> lists{first.id, second.id};

  QWidget window;
  window.setWindowTitle(QStringLiteral("Editor controls"));
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(40, 40, 40, 40);
  column->addWidget(new ColourSwatches(
      {design::Binding<domain::IdentityColor>([&] { return colour; }, [&](const domain::IdentityColor& c) { colour = c; })},
      &window));
  column->addWidget(new DayToggles(
      {Phrasing(model),
       design::Binding<domain::WeekdaySet>([&] { return days; }, [&](const domain::WeekdaySet& d) { days = d; })},
      &window));
  column->addWidget(new ListChipsField(
      {&model, design::Binding<std::vector<UUID>>([&] { return lists; }, [&](const std::vector<UUID>& l) { lists = l; }),
       false, nullptr},
      &window));
  window.resize(640, 320);
  window.show();
  ASSERT_TRUE(activate(window));

  ASSERT_TRUE(clickNamed(window, QStringLiteral("Teal")));
  ASSERT_TRUE(eventually([&] { return colour == domain::IdentityColor::teal; }));

  ASSERT_TRUE(clickNamed(window, QStringLiteral("Saturday")));
  ASSERT_TRUE(eventually([&] { return days.contains(domain::Weekday::saturday); }));
  ASSERT_TRUE(clickNamed(window, QStringLiteral("Monday")));
  ASSERT_TRUE(eventually([&] { return !days.contains(domain::Weekday::monday); }));

  ASSERT_TRUE(clickNamed(window, QString::fromStdString("Remove " + first.name)));
  ASSERT_TRUE(eventually([&] { return lists == std::vector<UUID>{second.id}; }));
  // The chip is gone, so its remove button is no longer found.
  ASSERT_TRUE(eventually([&] {
    return findByName(QAccessible::queryAccessibleInterface(&window), QString::fromStdString("Remove " + first.name)) ==
           nullptr;
  }));
}

}  // namespace VOSSA_FILE
}  // namespace
}  // namespace vossa::features
