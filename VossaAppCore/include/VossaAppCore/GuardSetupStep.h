#pragma once
// The step of the guard-setup flow (setting up the privileged helper). The raw value is the
// case name; any other text gives no step.

#include <DomainModel/RawValue.h>
#include <VossaHelperCore/HelperDaemon.h>

namespace vossa::appcore {

enum class GuardSetupStep { explain, waiting, done, failed };

// Where the flow stands for a helper in this state: an enabled helper is done, one waiting for the
// user's approval is waiting, one not registered still has to be explained.
GuardSetupStep guardSetupStep(helper::HelperState state);

}  // namespace vossa::appcore

namespace vossa::domain {
template <>
struct RawValues<appcore::GuardSetupStep> {
  static constexpr std::string_view typeName = "GuardSetupStep";
  static constexpr std::array<std::pair<appcore::GuardSetupStep, std::string_view>, 4> table{{
      {appcore::GuardSetupStep::explain, "explain"},
      {appcore::GuardSetupStep::waiting, "waiting"},
      {appcore::GuardSetupStep::done, "done"},
      {appcore::GuardSetupStep::failed, "failed"},
  }};
};
}  // namespace vossa::domain
