/*
 * Works out which application a piece of evidence points to and derives its identifier, name,
 * category and entry path. Evidence is tried in a fixed order, from explicit application ids
 * through desktop file hints and window classes to the executable's name. The id found is mapped
 * to a bundle identifier, and an installed entry, where there is one, supplies the rest.
 */
#include <Foundation/Text.h>
#include <Platform/AppAliases.h>
#include <Platform/AppNaming.h>

namespace vossa::platform {

namespace {
namespace VOSSA_FILE {

std::string baseName(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

struct Found {
  std::string linuxID;
  const InstalledApplication* entry = nullptr;
};

Found byID(std::string linuxID, const ApplicationDirectory& directory) {
  linuxID = withoutDesktopSuffix(std::move(linuxID));
  return {linuxID, directory.entry(linuxID)};
}

// An explicit id settles the search even when the directory has no entry for it; weaker evidence
// is not consulted then. A window class counts only when it leads to an installed entry.
std::optional<Found> find(const AppEvidence& e, const ApplicationDirectory& directory) {
  if (!e.flatpakAppID.empty()) return byID(e.flatpakAppID, directory);
  if (!e.gtkApplicationID.empty()) return byID(e.gtkApplicationID, directory);
  if (!e.kdeDesktopFile.empty()) {
    // Some toolkits write the entry's path here rather than its id.
    const bool isPath = e.kdeDesktopFile.find('/') != std::string::npos;
    return byID(isPath ? directory.entryIDForPath(e.kdeDesktopFile) : e.kdeDesktopFile, directory);
  }
  if (!e.bamfDesktopFileHint.empty()) return byID(directory.entryIDForPath(e.bamfDesktopFileHint), directory);
  const std::string* classes[] = {&e.windowClassName, &e.windowClassInstance};
  for (const auto* windowClass : classes) {
    if (const auto* app = directory.withStartupWMClass(*windowClass))
      return Found{withoutDesktopSuffix(app->entryID), app};
  }
  // A second pass, so a StartupWMClass match on either class beats an entry id match on both.
  for (const auto* windowClass : classes) {
    if (windowClass->empty()) continue;
    if (const auto* app = directory.entry(*windowClass)) return Found{withoutDesktopSuffix(app->entryID), app};
  }
  if (auto exe = baseName(e.executablePath); !exe.empty()) return byID(std::move(exe), directory);
  return std::nullopt;
}

}  // namespace VOSSA_FILE
}  // namespace

std::optional<AppNaming> nameApplication(const AppEvidence& evidence, const ApplicationDirectory& directory) {
  auto found = VOSSA_FILE::find(evidence, directory);
  // An id of just ".desktop" is empty once its suffix is gone, and is refused here.
  if (!found || found->linuxID.empty() || !text::isValidUTF8(found->linuxID)) return std::nullopt;
  AppNaming naming;
  naming.bundleID = appIdentifierForLinuxID(found->linuxID);
  if (found->entry) {
    naming.name = found->entry->name;
    naming.category = found->entry->category;
    naming.entryPath = found->entry->path;
  } else {
    naming.name = naming.bundleID;
  }
  return naming;
}

}  // namespace vossa::platform
