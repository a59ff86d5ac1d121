#pragma once
// A model on virtual time and a router whose window requests are written down, for the shell's
// controllers.

#include <VossaAppCore/Router.h>

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <memory>
#include <vector>

namespace vossa::app::shelltest {

struct ShellFixture {
  // Replaces the model's settings as a settings edit would.
  template <class Change>
  void changeSettings(Change change) {
    auto settings = *model->settings;
    change(settings);
    appcore::AppModelTestAccess::assign(model->settings, settings);
  }

  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model = kit.makeModel();
  appcore::modeltest::RecordingRouter router;
};

}  // namespace vossa::app::shelltest
