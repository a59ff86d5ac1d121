#pragma once
// The path rules that decide which application bundle may be committed and locked.

#include <optional>
#include <string>
#include <string_view>

namespace vossa::helper::AppLocation {

// An absolute, standard path ending in ".app" (no "//", "/./" or "/../", no zero byte).
bool isBundlePath(std::string_view path);

// A bundle path whose bundle is a directory (not a symbolic link) directly inside a folder
// named "Applications" (/Applications, /opt/Applications, ~/Applications, ...).
bool mayLock(std::string_view path);

// The bundle holding an executable at <bundle>.app/Contents/MacOS/<name>; absent otherwise.
std::optional<std::string> bundlePath(std::string_view executablePath);

}  // namespace vossa::helper::AppLocation
