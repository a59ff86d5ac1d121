// The app model's breathe-break reminder.
#include <VossaAppCore/AppModel.h>

namespace vossa::appcore {

// Feeds the tracker and reminds when due; still to come.
void AppModel::checkBreatheBreak() {}

}  // namespace vossa::appcore
