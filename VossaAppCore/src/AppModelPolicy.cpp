// The app model as the blocking service's policy.
#include <VossaAppCore/AppModel.h>

namespace vossa::appcore {

// The decisions are still to come: until then nothing is reported blocked.
std::optional<blocking::BlockDecision> AppModel::decision(const blocking::AppIdentity& /*app*/) {
  executor_.assertMainThread();
  return std::nullopt;
}

std::optional<blocking::BlockDecision> AppModel::decision(const std::string& /*host*/,
                                                          const blocking::KnownBrowser& /*browser*/) {
  executor_.assertMainThread();
  return std::nullopt;
}

void AppModel::didReach(const blocking::Reach& /*reach*/) { executor_.assertMainThread(); }

platform::AnyView AppModel::veilContent(const blocking::Reach& reach) {
  executor_.assertMainThread();
  return pauseContent ? pauseContent(reach) : platform::AnyView{};
}

platform::AnyView AppModel::restingContent(const blocking::AppIdentity& app, const blocking::BlockDecision& decision,
                                           blocking::BlockDecision::Resting situation) {
  executor_.assertMainThread();
  return restingContentFactory ? restingContentFactory(app, decision, situation) : platform::AnyView{};
}

}  // namespace vossa::appcore
