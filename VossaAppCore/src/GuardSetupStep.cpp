// The guard-setup step for a helper state.
#include <VossaAppCore/GuardSetupStep.h>

namespace vossa::appcore {

GuardSetupStep guardSetupStep(helper::HelperState state) {
  switch (state) {
    case helper::HelperState::enabled: return GuardSetupStep::done;
    case helper::HelperState::requiresApproval: return GuardSetupStep::waiting;
    case helper::HelperState::notRegistered: return GuardSetupStep::explain;
  }
  return GuardSetupStep::explain;
}

}  // namespace vossa::appcore
