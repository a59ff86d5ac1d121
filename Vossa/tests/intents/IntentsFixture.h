#pragma once
// A started app model on virtual time with a router that writes down every window it is asked to
// open, the intent services over both (not registered until a test says so), and a workspace
// that records the links it opens.

#include <VossaIntents/ControlIntents.h>
#include <VossaIntents/IntentServices.h>

#include <Platform/FakeWorkspace.h>
#include <VossaAppCoreTestKit/AppModelKit.h>

#include <memory>
#include <optional>
#include <vector>

namespace vossa::app::intentstest {

struct IntentsFixture {
  // The kit's environment, or the given one (a seed's) on the kit's executor.
  explicit IntentsFixture(std::optional<appcore::AppEnvironment> env = std::nullopt) {
    IntentServices::resetShared();
    model = std::make_unique<appcore::AppModel>(env ? std::move(*env) : kit.environment(), kit.exec);
    services = std::make_shared<IntentServices>(*model, router);
    model->start(false);
    kit.exec.runUntilIdle();
    router.opened.clear();
  }
  ~IntentsFixture() { IntentServices::resetShared(); }

  void registerServices() { IntentServices::registerShared(services); }

  appcore::modeltest::AppModelKit kit;
  std::unique_ptr<appcore::AppModel> model;
  appcore::modeltest::RecordingRouter router;
  std::shared_ptr<IntentServices> services;
  std::vector<appcore::Router::Window>& windows = router.opened;
  platform::FakeWorkspace workspace;
  int foregroundRequests = 0;
  ControlIntentContext context{kit.exec, workspace, true, [this] { ++foregroundRequests; }};
};

}  // namespace vossa::app::intentstest
