#pragma once
// The application's own folder in the user's data folder, shared by the database and the secure
// store's stand-in file: <Application Support>/<bundle identifier>, the identifier being the running
// program's CFBundleIdentifier or, without one, the application's built-in identifier.

#include <string>

namespace vossa::data {

// The folder's path; nothing is created.
std::string applicationDataFolder();

}  // namespace vossa::data
