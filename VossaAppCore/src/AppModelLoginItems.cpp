// The app model's watch over the login items while a commitment holds.
#include <VossaAppCore/AppModel.h>

namespace vossa::appcore {

// One look at the login items during a pass; still to come.
void AppModel::lookAtLoginItems() {}

// The launch check on the previous run's keep-alive state; still to come.
void AppModel::noticeHowLastRunEnded(const std::optional<shared::KeepAliveState>& /*previous*/,
                                     bool /*relaunchedByAgent*/) {}

// Notes a bypass of the current hold once; still to come.
void AppModel::noteBypassUnlessNoted() {}

}  // namespace vossa::appcore
