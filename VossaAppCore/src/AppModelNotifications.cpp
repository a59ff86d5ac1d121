// The app model's plan of local notifications.
#include <VossaAppCore/AppModel.h>

namespace vossa::appcore {

// Brings the scheduled notifications in line with the plan; still to come.
void AppModel::planNotifications() {}

}  // namespace vossa::appcore
