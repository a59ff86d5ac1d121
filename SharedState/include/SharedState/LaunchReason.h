#pragma once
// The launch argument that marks a relaunch made by the keep-alive agent or the helper, so that
// the application can tell it from a launch the user made.

#include <Foundation/UserDefaults.h>

#include <string>
#include <vector>

namespace vossa::shared::LaunchReason {

// Passed, followed by "YES", by the agent and by the helper's reopen-as-user mode.
inline constexpr const char* relaunchArgument = "-vossaRelaunchedAfterQuit";
// The user default that the argument domain makes of it: the argument without its leading "-".
inline constexpr const char* relaunchDefault = "vossaRelaunchedAfterQuit";

// The two launch arguments of a relaunch: the relaunch argument and "YES".
std::vector<std::string> relaunchArguments();

// The relaunch flag: the boolean default "vossaRelaunchedAfterQuit", which the argument domain
// fills from "-vossaRelaunchedAfterQuit YES" on the command line; false without the argument.
bool wasRelaunched(const UserDefaults& defaults);

}  // namespace vossa::shared::LaunchReason
