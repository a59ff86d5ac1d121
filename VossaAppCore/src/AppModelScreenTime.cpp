// The app model's screen-time recording.
#include <VossaAppCore/AppModel.h>

namespace vossa::appcore {

// Advances the screen-time tally to now, taking the event when there is one; still to come.
void AppModel::recordScreenTime(const std::optional<domain::ScreenTimeEvent>& /*event*/) {}

// One fact from the activity sampler; still to come.
void AppModel::sampled(const blocking::ActivitySampler::Event& /*event*/) {}

}  // namespace vossa::appcore
