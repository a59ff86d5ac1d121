/*
 * Reports a personal accent by the key's presence, whatever its value.
 */
#include <VossaDesign/Accessibility.h>

#include <Foundation/UserDefaults.h>

namespace vossa::design {

bool usesPersonalAccent(const UserDefaults& defaults) { return defaults.contains("AppleAccentColor"); }

}  // namespace vossa::design
