// The app model's keep-alive record and the relaunch notice.
#include <VossaAppCore/AppModel.h>

namespace vossa::appcore {

// Writes the keep-alive state when due and keeps the helper in step with the plan; the record and
// its rewrite rules are still to come, so nothing is written yet.
void AppModel::writeKeepAlive(bool /*clean*/) { stepHelperSync(); }

// Tells the user why the application runs again after a refused quit; still to come.
void AppModel::announceRelaunch() {}

}  // namespace vossa::appcore
