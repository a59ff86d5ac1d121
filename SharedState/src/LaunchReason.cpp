/*
 * Builds the arguments that mark a relaunch and reads a boolean default to recognise one.
 */
#include <SharedState/LaunchReason.h>

namespace vossa::shared::LaunchReason {

std::vector<std::string> relaunchArguments() { return {relaunchArgument, "YES"}; }

bool wasRelaunched(const UserDefaults& defaults) { return defaults.boolean(relaunchDefault); }

}  // namespace vossa::shared::LaunchReason
