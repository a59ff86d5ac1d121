#pragma once
// The kit's model with a real activity sampler over fake desktop sources (workspace, session
// events, input), on the kit's executor and clocks.

#include <VossaAppCoreTestKit/AppModelKit.h>

#include <Platform/FakeInput.h>
#include <Platform/FakeSessionEvents.h>
#include <Platform/FakeWorkspace.h>
#include <VossaBlocking/ActivitySampler.h>

#include <memory>

namespace vossa::appcore::modeltest {

struct SamplerKit {
  // A model over the kit's environment with the sampler (kit.makeModel() makes one without).
  std::unique_ptr<AppModel> makeModel() {
    AppEnvironment env = kit.environment();
    env.sampler = sampler;
    return std::make_unique<AppModel>(env, kit.exec);
  }

  AppModelKit kit;
  platform::FakeWorkspace workspace;
  platform::FakeSessionEvents session;
  platform::FakeInput input;
  std::shared_ptr<blocking::ActivitySampler> sampler = std::make_shared<blocking::ActivitySampler>(
      30, kit.exec, workspace, session, input, [this] { return kit.wall(); });
};

}  // namespace vossa::appcore::modeltest
