#pragma once
// Where the running program's bundle and its resources are.
//
// A program at <name>.app/Contents/MacOS/<program> belongs to the bundle <name>.app and finds its
// resources in Contents/Resources; any other program (a test, a tool in the build tree) is its own
// bundle, resources and all, in its own folder.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vossa {

struct BundlePlaces {
  std::string bundle;     // the bundle folder
  std::string resources;  // its resources folder
};

// The places of the bundle that holds the executable at `executable`; empty for an empty path.
BundlePlaces bundlePlacesOf(const std::string& executable);

// The running program's executable (/proc/self/exe); empty when it cannot be read.
std::string executablePath();

// The folders in which resource bundles are looked for, in order: the main bundle's resources,
// the resources of the bundle holding this code, and the main bundle folder itself. Only existing
// folders, each once.
std::vector<std::string> resourceFolderCandidates();

// The first "<folder>/<name>" among the folders that is a directory.
std::optional<std::string> findResourceBundle(std::string_view name, const std::vector<std::string>& folders);

bool isDirectory(const std::string& path);

// The icon file of the bundle at `bundle`: the name its dictionary gives (`CFBundleIconFile`, with
// or without an extension) in Contents/Resources, as it is, else with ".png", else with ".svg";
// only a regular file. None for a name with a "/", "." or "..", or without such a file.
std::optional<std::string> bundleIconFile(const std::string& bundle, const std::optional<std::string>& iconFileName);

}  // namespace vossa
