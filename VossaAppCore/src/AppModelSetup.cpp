// The app model's setup and settings operations.
#include <VossaAppCore/AppModel.h>

namespace vossa::appcore {

void AppModel::noteShortcutRegistrations(const ShortcutRegistrations& registrations) {
  executor_.assertMainThread();
  if (*shortcutRegistrations == registrations) return;
  shortcutRegistrations.value_.set(registrations);
  changed.emit();
}

}  // namespace vossa::appcore
