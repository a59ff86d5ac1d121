/*
 * Works out the application's folder path afresh on each call, keeping no state.
 */
#include "DataFolder.h"

#include <Foundation/Files.h>
#include <Foundation/InfoDictionary.h>

#include <VossaIdentity.h>

namespace vossa::data {

std::string applicationDataFolder() {
  std::string bundleID = InfoDictionary::main().string("CFBundleIdentifier").value_or("");
  // A missing identifier became empty above, so this one test covers both; an empty one would name
  // no folder of the application's own.
  if (bundleID.empty()) bundleID = std::string(identity::appBundleID);
  return joinPath(applicationSupportDirectory(), bundleID);
}

}  // namespace vossa::data
