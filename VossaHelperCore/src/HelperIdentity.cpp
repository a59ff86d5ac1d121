/*
 * Holds a checked pair of app bundle ID and team ID and derives the helper's names, state folder
 * and signing requirements from it. app takes the bundle ID as an argument and helper reads it
 * from the dictionary, but both end in make, which yields nothing unless both parts pass their
 * checks.
 */
#include <VossaHelperCore/HelperIdentity.h>

#include <Foundation/Files.h>
#include <Foundation/Hash.h>

namespace vossa::helper {

bool HelperIdentity::isValidBundleID(std::string_view s) {
  if (s.empty() || s.size() > 200) return false;
  if (s.front() == '.' || s.find("..") != std::string_view::npos) return false;
  for (char c : s) {
    // Explicit ASCII ranges keep the result independent of the locale, and they exclude quotes,
    // slashes and spaces, which would change the meaning of a requirement or a path.
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool HelperIdentity::isValidTeamID(std::string_view s) {
  // Exactly ten characters: "ABCDE12345" passes, "abcde12345" doesn't.
  if (s.size() != 10) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

std::optional<HelperIdentity> HelperIdentity::make(std::string_view appBundleID, std::string_view teamID) {
  if (!isValidBundleID(appBundleID) || !isValidTeamID(teamID)) return std::nullopt;
  return HelperIdentity(std::string(appBundleID), std::string(teamID));
}

std::optional<HelperIdentity> HelperIdentity::app(const std::optional<InfoDictionary>& info,
                                                  const std::optional<std::string>& bundleID) {
  // An empty dictionary counts as an absent one.
  if (!bundleID || !info || info->isEmpty()) return std::nullopt;
  auto team = info->string(teamKey);
  if (!team) return std::nullopt;
  return make(*bundleID, *team);
}

std::optional<HelperIdentity> HelperIdentity::helper(const std::optional<InfoDictionary>& info) {
  if (!info) return std::nullopt;
  auto appID = info->string(appBundleIDKey);
  auto team = info->string(teamKey);
  if (!appID || !team) return std::nullopt;
  return make(*appID, *team);
}

std::string HelperIdentity::helperBundleID() const { return appBundleID_ + ".helper"; }

std::string HelperIdentity::label() const { return helperBundleID(); }

std::string HelperIdentity::plistName() const { return appBundleID_ + ".helper" + ".plist"; }

std::string HelperIdentity::stateFolder() const { return joinPath(stateFolderRoot, helperBundleID()); }

// Both values go between the quotes unescaped, so they must already have passed the checks in
// make.
std::string HelperIdentity::requirement(std::string_view identifier, std::string_view teamID) {
  return "anchor apple generic and identifier \"" + std::string(identifier) +
         "\" and certificate leaf[subject.OU] = \"" + std::string(teamID) + "\"";
}

std::string HelperIdentity::appRequirement() const { return requirement(appBundleID_, teamID_); }

// App and helper share the team and differ only in the identifier's ".helper" ending.
std::string HelperIdentity::helperRequirement() const { return requirement(helperBundleID(), teamID_); }

}  // namespace vossa::helper

std::size_t std::hash<vossa::helper::HelperIdentity>::operator()(const vossa::helper::HelperIdentity& i) const noexcept {
  return vossa::hashValues(i.appBundleID(), i.teamID());
}
