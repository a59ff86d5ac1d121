#pragma once
// A settings tab pictured for review: the pane's SettingsPaneView over a model, in a host of the
// given appearance and system text scale, at its own size, saved under review/ at 2 pixels a point.

#include <VossaFeatures/Settings/SettingsPaneView.h>

#include <ComponentTesting.h>

#include <VossaAppCore/AppModel.h>
#include <VossaAppCore/Router.h>
#include <VossaDesign/Environment.h>

#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

namespace vossa::features::settingstest {

inline void reviewPane(appcore::Router::SettingsPane pane, appcore::AppModel& model, appcore::Router& router,
                       bool dark, double scale, const char* file, UpdatesControl* updates = nullptr) {
  auto window = design::testing_support::host(dark);
  design::setVossaSystemTextScale(window.get(), scale);
  auto* view = new SettingsPaneView(pane, model, router, updates, window.get());
  view->show();
  QApplication::processEvents();
  view->resize(view->sizeHint());
  QApplication::processEvents();
  EXPECT_TRUE(design::testing_support::saveReview({design::testing_support::picture(*view, 2)}, QString::fromLatin1(file)));
}

}  // namespace vossa::features::settingstest
